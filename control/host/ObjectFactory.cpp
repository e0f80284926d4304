// Creating objects through the class registry.

#include "control/host/ObjectFactory.h"

#include <new>

#include <dlfcn.h>

#include "common/FileAccess.h"
#include "common/Unicode.h"
#include "control/layer/Layer.h"
#include "control/registry/RegistryFile.h"

namespace numbrel::host {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Resolves a programmatic identifier to its class GUID.
Outcome ResolveProgId(const registry::Registry& entries, const std::string& progId, const std::string& path,
                      NbGuid& clsid) {
  const registry::RegistrySection* section = entries.Find(registry::ProgIdKind, progId);
  if (section == nullptr) {
    return {NB_E_CLASS_NOT_REGISTERED, "the class " + Quoted(progId) + " is not registered in " + path};
  }
  layer::ParseGuid(*section->Find("class"), clsid);
  return {};
}

Outcome LoadClassObject(const ClassRegistration& found, InterfacePtr<NbClassFactory>& factory) {
  void* module = nullptr;
  if (Outcome loaded = LoadComponentFile(found.File, module); !loaded) return loaded;
  void* entry = ::dlsym(module, NB_ENTRY_GET_CLASS_OBJECT);
  if (entry == nullptr) {
    return {NB_E_MODULE_ENTRY, found.File + " has no entry point " NB_ENTRY_GET_CLASS_OBJECT};
  }
  const auto getClassObject = reinterpret_cast<NbGetClassObjectFn>(entry);
  const NbStatus status = getClassObject(&found.Clsid, &NbIidClassFactory, factory.Receive());
  return Outcome::OfReceived(status, factory.Get(), std::string(NB_ENTRY_GET_CLASS_OBJECT) + " of " + found.File);
}

Outcome OutOfMemory() { return {NB_E_OUT_OF_MEMORY, "out of memory"}; }

Outcome LookUpClass(std::u16string_view classId, const std::string& registryPath, ClassRegistration& found) {
  const std::string path = registryPath.empty() ? registry::DefaultRegistryPath() : registryPath;
  const std::string name = ToUtf8(classId);
  registry::RegistryLoad entries = registry::LoadRegistry(path);
  if (NB_FAILED(entries.Status)) return {entries.Status, entries.Error};
  if (!layer::ParseGuid(name, found.Clsid)) {
    if (Outcome resolved = ResolveProgId(entries.Value, name, path, found.Clsid); !resolved) return resolved;
  }
  const std::string key = registry::ClassKey(found.Clsid);
  const registry::RegistrySection* section = entries.Value.Find(registry::ClassKind, key);
  if (section == nullptr) {
    return {NB_E_CLASS_NOT_REGISTERED, "the class " + key + " of " + Quoted(name) + " is not registered in " + path};
  }
  found.File = *section->Find("file");
  const std::string* threading = section->Find("threading");
  found.ThreadingModel = threading != nullptr ? *threading : std::string();
  return {};
}

Outcome Create(std::u16string_view classId, const NbGuid& iid, void** object, const std::string& registryPath) {
  ClassRegistration found;
  if (Outcome located = LookUpClass(classId, registryPath, found); !located) return located;
  InterfacePtr<NbClassFactory> factory;
  if (Outcome loaded = LoadClassObject(found, factory); !loaded) return loaded;
  const NbStatus status = factory->Vtbl->CreateInstance(factory.Get(), nullptr, &iid, object);
  return Outcome::OfReceived(status, *object, "creating an instance of " + ToUtf8(classId));
}

Outcome LoadModule(const std::string& path, void*& module, std::string_view shown) {
  module = nullptr;
  const std::string name(shown.empty() ? std::string_view(path) : shown);
  // The dynamic loader opens the file blocking: a named pipe would hold it until a writer came.
  if (const files::FileRead checked = files::CheckRegularFile(path); checked.Error != 0) {
    return {NB_E_MODULE_LOAD, "cannot load " + name + ": " + checked.Reason};
  }
  module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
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
    return OutOfMemory();
  }
}

Outcome FindClass(std::u16string_view classId, const std::string& registryPath, ClassRegistration& found) {
  try {
    return LookUpClass(classId, registryPath, found);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

Outcome CreateObject(std::u16string_view classId, const NbGuid& iid, void** object, const std::string& registryPath) {
  if (object == nullptr) return {NB_E_POINTER, "CreateObject needs a place for the object"};
  *object = nullptr;
  try {
    return Create(classId, iid, object, registryPath);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace numbrel::host
