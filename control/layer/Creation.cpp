// Creating objects through the class registry, for hosts that bind the C functions. The C++
// host library's object factory does the work; this file turns its outcomes into statuses and
// keeps every exception inside.

#include <new>
#include <string>

#include "common/Unicode.h"
#include "control/host/ObjectFactory.h"
#include "control/layer/Layer.h"
#include "control/registry/RegistryFile.h"

extern "C" {

NbStatus NbClsidFromProgId(const char* progId, NbGuid* clsid) {
  if (progId == nullptr || clsid == nullptr) return NB_E_POINTER;
  try {
    namespace registry = numbrel::registry;
    const registry::RegistryLoad entries = registry::LoadRegistry(registry::DefaultRegistryPath());
    if (NB_FAILED(entries.Status)) return entries.Status;
    const registry::RegistrySection* section = entries.Value.Find(registry::ProgIdKind, progId);
    if (section == nullptr) return NB_E_CLASS_NOT_REGISTERED;
    // The registry reader accepts a programmatic identifier only with a well-formed class.
    return numbrel::layer::ParseGuid(*section->Find("class"), *clsid) ? NB_S_OK : NB_E_REGISTRY_MALFORMED;
  } catch (const std::bad_alloc&) {
    return NB_E_OUT_OF_MEMORY;
  } catch (...) {
    return NB_E_UNEXPECTED;
  }
}

NbStatus NbCreateInstance(const NbGuid* clsid, const NbGuid* iid, void** object) {
  if (object == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (clsid == nullptr || iid == nullptr) return NB_E_POINTER;
  try {
    const std::u16string classId = numbrel::FromUtf8(numbrel::layer::GuidText(*clsid));
    return numbrel::host::CreateObject(classId, *iid, object).Status;
  } catch (const std::bad_alloc&) {
    return NB_E_OUT_OF_MEMORY;
  } catch (...) {
    return NB_E_UNEXPECTED;
  }
}

}  // extern "C"
