#pragma once
// Creating objects through the class registry, for C++ hosts: the registry's creation
// (control/registry/ObjectCreation.h), which the runtime's C functions use as well, with class
// names in UTF-16 and owning interface pointers.

#include <string>
#include <string_view>

#include <numbrel/component.h>

#include "control/host/Interfaces.h"
#include "control/host/Outcome.h"
#include "control/registry/ObjectCreation.h"

namespace numbrel::host {

using registry::ClassRegistration;
using registry::LoadComponentFile;

/// Finds classId, a programmatic identifier (letter case ignored) or a braced class GUID, in
/// the registry at registryPath (empty: the default location). Never throws.
Outcome FindClass(std::u16string_view classId, const std::string& registryPath, ClassRegistration& found);

/// Creates an object of classId and stores its interface iid in object. The component file is
/// loaded on first use and stays loaded until the process ends. Never throws.
Outcome CreateObject(std::u16string_view classId, const NbGuid& iid, void** object,
                     const std::string& registryPath = {});

template <class T>
Outcome CreateObject(std::u16string_view classId, const NbGuid& iid, InterfacePtr<T>& object,
                     const std::string& registryPath = {}) {
  return CreateObject(classId, iid, object.Receive(), registryPath);
}

}  // namespace numbrel::host
