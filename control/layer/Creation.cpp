// Creating objects through the class registry, for hosts that bind the C functions: faces of
// the registry's creation (control/registry/ObjectCreation.h) that keep its statuses and drop
// its messages.

#include <new>

#include <numbrel/component.h>

#include "control/layer/Layer.h"
#include "control/registry/ObjectCreation.h"

extern "C" {

NbStatus NbClsidFromProgId(const char* progId, NbGuid* clsid) {
  if (progId == nullptr || clsid == nullptr) return NB_E_POINTER;
  return numbrel::registry::FindProgId(progId, {}, *clsid).Status;
}

NbStatus NbCreateInstance(const NbGuid* clsid, const NbGuid* iid, void** object) {
  if (object == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (clsid == nullptr || iid == nullptr) return NB_E_POINTER;
  try {
    return numbrel::registry::CreateObject(numbrel::layer::GuidText(*clsid), *iid, object).Status;
  } catch (const std::bad_alloc&) {
    return NB_E_OUT_OF_MEMORY;
  } catch (...) {
    return NB_E_UNEXPECTED;
  }
}

}  // extern "C"
