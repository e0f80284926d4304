// Creating objects through the class registry.

#include "control/registry/ObjectCreation.h"

#include <memory>
#include <new>

#include <dlfcn.h>

#include "common/FileAccess.h"
#include "control/layer/Layer.h"
#include "control/registry/RegistryFile.h"

namespace numbrel::registry {
namespace {

// Turns a programmatic identifier or class GUID into a loaded module, its class object and a new
// instance. Each look-up reads the registry again, resolves the name to a GUID, and takes the
// component file from that GUID's class section; creation then opens the file, asks its entry
// point for the class object and has that make the instance. The steps report through Outcome, and
// the first failure is returned unchanged. The functions outside the unnamed namespace turn
// std::bad_alloc from the inner ones into an Outcome. Modules are not closed here, because the
// code of living objects lies in them.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string PathOrDefault(const std::string& registryPath) {
  return registryPath.empty() ? DefaultRegistryPath() : registryPath;
}

// The one look-up of a programmatic identifier in the registry read from path: its class, or
// NB_E_CLASS_NOT_REGISTERED. clsid is written only on success.
Outcome ResolveProgId(const Registry& entries, std::string_view progId, const std::string& path, NbGuid& clsid) {
  const RegistrySection* section = entries.Find(ProgIdKind, progId);
  if (section == nullptr) {
    return {NB_E_CLASS_NOT_REGISTERED, "the class " + Quoted(progId) + " is not registered in " + path};
  }
  // The registry reader accepts a programmatic identifier only with a well-formed class.
  if (!layer::ParseGuid(*section->Find("class"), clsid)) {
    return {NB_E_REGISTRY_MALFORMED, "the class of " + Quoted(progId) + " in " + path + " is no class GUID"};
  }
  return {};
}

Outcome LookUpProgId(std::string_view progId, const std::string& registryPath, NbGuid& clsid) {
  const std::string path = PathOrDefault(registryPath);
  const RegistryLoad entries = LoadRegistry(path);
  if (NB_FAILED(entries.Status)) return {entries.Status, entries.Error};
  return ResolveProgId(entries.Value, progId, path, clsid);
}

// Fills found step by step, so a failure can leave it partly written: Clsid is already set when
// the class section turns out to be absent.
Outcome LookUpClass(std::string_view classId, const std::string& registryPath, ClassRegistration& found) {
  const std::string path = PathOrDefault(registryPath);
  const RegistryLoad entries = LoadRegistry(path);
  if (NB_FAILED(entries.Status)) return {entries.Status, entries.Error};
  // The GUID form is tried first. Text that does not parse as one is looked up as a programmatic
  // identifier, so a mistyped GUID is reported as a class that is not registered.
  if (!layer::ParseGuid(classId, found.Clsid)) {
    if (Outcome resolved = ResolveProgId(entries.Value, classId, path, found.Clsid); !resolved) return resolved;
  }
  // The key is built again from the parsed GUID, so both kinds of name lead to the same section
  // look-up.
  const std::string key = ClassKey(found.Clsid);
  const RegistrySection* section = entries.Value.Find(ClassKind, key);
  if (section == nullptr) {
    return {NB_E_CLASS_NOT_REGISTERED, "the class " + key + " of " + Quoted(classId) + " is not registered in " + path};
  }
  // Dereferenced without a check because the parser refuses a class section that lacks "file";
  // "threading" is optional and needs the test below.
  found.File = *section->Find("file");
  const std::string* threading = section->Find("threading");
  found.ThreadingModel = threading != nullptr ? *threading : std::string();
  return {};
}

// Gives a class object back when creation is done with it.
struct ReleaseFactory {
  // std::unique_ptr calls this only for a non-null pointer, so a holder that received nothing
  // releases nothing.
  void operator()(NbClassFactory* factory) const {
    factory->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(factory));
  }
};
using HeldFactory = std::unique_ptr<NbClassFactory, ReleaseFactory>;

Outcome LoadClassObject(const ClassRegistration& found, HeldFactory& factory) {
  void* module = nullptr;
  if (Outcome loaded = LoadComponentFile(found.File, module); !loaded) return loaded;
  void* entry = ::dlsym(module, NB_ENTRY_GET_CLASS_OBJECT);
  if (entry == nullptr) {
    return {NB_E_MODULE_ENTRY, found.File + " has no entry point " NB_ENTRY_GET_CLASS_OBJECT};
  }
  const auto getClassObject = reinterpret_cast<NbGetClassObjectFn>(entry);
  // Starts as null so that an entry point that fails without writing its result leaves no stray
  // pointer to hold.
  void* received = nullptr;
  const NbStatus status = getClassObject(&found.Clsid, &NbIidClassFactory, &received);
  // Held before the status is judged: a class object delivered together with a failing status is
  // still released.
  factory.reset(static_cast<NbClassFactory*>(received));
  return Outcome::OfReceived(status, received, std::string(NB_ENTRY_GET_CLASS_OBJECT) + " of " + found.File);
}

Outcome Create(std::string_view classId, const NbGuid& iid, void** object, const std::string& registryPath) {
  ClassRegistration found;
  if (Outcome located = LookUpClass(classId, registryPath, found); !located) return located;
  HeldFactory factory;
  if (Outcome loaded = LoadClassObject(found, factory); !loaded) return loaded;
  // Named before the call, so that nothing can fail between a new object and its return.
  const std::string what = "creating an instance of " + std::string(classId);
  // The factory is needed only for this call; its holder gives it back when the function returns,
  // on success and failure alike.
  const NbStatus status = factory->Vtbl->CreateInstance(factory.get(), nullptr, &iid, object);
  return Outcome::OfReceived(status, *object, what);
}

Outcome LoadModule(const std::string& path, void*& module, std::string_view shown) {
  module = nullptr;
  const std::string name(shown.empty() ? std::string_view(path) : shown);
  // The dynamic loader opens the file blocking: a named pipe would hold it until a writer came.
  if (const files::FileRead checked = files::CheckRegularFile(path); checked.Error != 0) {
    return {NB_E_MODULE_LOAD, "cannot load " + name + ": " + checked.Reason};
  }
  // RTLD_NOW makes an unresolved symbol fail here, with a reason, and not at a later call into the
  // component. RTLD_LOCAL keeps its symbols from serving modules loaded afterwards.
  module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // dlerror clears its message as it returns it, so it is called once and the result kept.
    const char* reason = ::dlerror();
    return {NB_E_MODULE_LOAD, "cannot load " + name + ": " + (reason != nullptr ? reason : "unknown reason")};
  }
  return {};
}

}  // namespace

Outcome LoadComponentFile(const std::string& path, void*& module, std::string_view shown) {
  try {
    return LoadModule(path, module, shown);
  } catch (const std::bad_alloc&) {
    module = nullptr;
    return Outcome::OutOfMemory();
  }
}

Outcome FindProgId(std::string_view progId, const std::string& registryPath, NbGuid& clsid) {
  try {
    // The look-up works on a local copy, which keeps the caller's clsid unchanged on failure.
    NbGuid resolved{};
    Outcome outcome = LookUpProgId(progId, registryPath, resolved);
    if (outcome) clsid = resolved;
    return outcome;
  } catch (const std::bad_alloc&) {
    return Outcome::OutOfMemory();
  }
}

Outcome FindClass(std::string_view classId, const std::string& registryPath, ClassRegistration& found) {
  try {
    return LookUpClass(classId, registryPath, found);
  } catch (const std::bad_alloc&) {
    return Outcome::OutOfMemory();
  }
}

Outcome CreateObject(std::string_view classId, const NbGuid& iid, void** object, const std::string& registryPath) {
  // Tested before the place is cleared, since clearing writes through the pointer.
  if (object == nullptr) return {NB_E_POINTER, "CreateObject needs a place for the object"};
  *object = nullptr;
  try {
    return Create(classId, iid, object, registryPath);
  } catch (const std::bad_alloc&) {
    return Outcome::OutOfMemory();
  }
}

}  // namespace numbrel::registry
