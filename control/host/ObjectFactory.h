#pragma once
// Creating objects through the class registry: programmatic identifier or class GUID, the
// registered component file, its class object, a new instance.

#include <string>
#include <string_view>

#include <numbrel/component.h>

#include "control/host/Interfaces.h"
#include "control/host/Outcome.h"

namespace numbrel::host {

/// What the registry holds for one class.
struct ClassRegistration {
  NbGuid Clsid{};
  std::string File;
  std::string ThreadingModel;
};

/// Loads the component file at path (a path, not a name for the library search) and returns its
/// module handle in module. A file that is not a regular file (a folder, a named pipe, a device)
/// is refused at once, before the dynamic loader would wait on it, with NB_E_MODULE_LOAD and
/// the reason; so is a file the loader cannot map. The message names the file as shown (path
/// when empty). Every loader of component files goes through here. Never throws.
Outcome LoadComponentFile(const std::string& path, void*& module, std::string_view shown = {});

/// Finds classId, a programmatic identifier (letter case ignored) or a braced class GUID, in
/// the registry at registryPath (empty: the default location). Never throws: a lack of memory
/// gives NB_E_OUT_OF_MEMORY.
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
