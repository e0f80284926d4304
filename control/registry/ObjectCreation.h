#pragma once
// Creating objects through the class registry: a programmatic identifier or class GUID, the
// registered component file, its class object, a new instance. The runtime's C functions
// (NbClsidFromProgId, NbCreateInstance) and the host library's object factory are faces of
// these functions. Class names are UTF-8, as the registry holds them.

#include <string>
#include <string_view>

#include <numbrel/component.h>

#include "control/layer/Outcome.h"

namespace numbrel::registry {

using layer::Outcome;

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

/// Finds the class of the programmatic identifier progId (letter case ignored) in the registry
/// at registryPath (empty: the default location) and stores it in clsid, which is left as it
/// was on failure: NB_E_CLASS_NOT_REGISTERED when the registry lacks it, or the registry's own
/// failure. Never throws.
Outcome FindProgId(std::string_view progId, const std::string& registryPath, NbGuid& clsid);

/// Finds classId, a programmatic identifier (letter case ignored) or a braced class GUID, in
/// the registry at registryPath (empty: the default location), with the file that serves it.
/// Never throws: a lack of memory gives NB_E_OUT_OF_MEMORY.
Outcome FindClass(std::string_view classId, const std::string& registryPath, ClassRegistration& found);

/// Creates an object of classId (as FindClass takes it) and stores its interface iid in object,
/// null on failure. The component file is loaded on first use and stays loaded until the process
/// ends. Never throws.
Outcome CreateObject(std::string_view classId, const NbGuid& iid, void** object, const std::string& registryPath = {});

}  // namespace numbrel::registry
