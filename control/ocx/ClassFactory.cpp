// The class object of Numbrel.

#include "control/ocx/ClassFactory.h"

#include <atomic>

#include "control/layer/Layer.h"
#include "control/ocx/Module.h"
#include "control/ocx/NumbrelObject.h"

namespace numbrel::control {
namespace {

// Hands out reference-counted class objects that create control instances through a table of
// functions. GetClassFactory makes one that holds a single reference and counts it among the
// module's live objects; the FactoryRelease that reaches zero deletes it and takes it off that
// count. Interface must stay the first member, because FactoryOf casts the interface pointer
// straight back to the whole object.
struct FactoryObject {
  NbClassFactory Interface;
  std::atomic<std::uint32_t> References{1};
};

FactoryObject& FactoryOf(NbUnknown* self) { return *reinterpret_cast<FactoryObject*>(self); }

std::uint32_t FactoryAddRef(NbUnknown* self) {
  return FactoryOf(self).References.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t FactoryRelease(NbUnknown* self) {
  FactoryObject& factory = FactoryOf(self);
  const std::uint32_t left = factory.References.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    delete &factory;
    ReleaseModuleObject();
  }
  return left;
}

NbStatus FactoryQueryInterface(NbUnknown* self, const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (!layer::SameGuid(*iid, NbIidUnknown) && !layer::SameGuid(*iid, NbIidClassFactory)) {
    return NB_E_NO_INTERFACE;
  }
  FactoryAddRef(self);
  *object = self;
  return NB_S_OK;
}

NbStatus CreateInstance(NbClassFactory*, NbUnknown* outer, const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return NB_E_NO_AGGREGATION;
  return Guarded([&] {
    NumbrelObject* instance = NumbrelObject::Create();
    const NbStatus status = instance->QueryInterface(iid, object);
    // QueryInterface has already added the caller's reference, so giving up this function's own
    // leaves a served instance alive.
    instance->Release();
    return status;
  });
}

NbStatus LockServer(NbClassFactory*, std::int32_t lock) {
  LockModule(lock != 0);
  return NB_S_OK;
}

const NbClassFactoryVtbl FactoryVtable = {
    {FactoryQueryInterface, FactoryAddRef, FactoryRelease},
    CreateInstance,
    LockServer,
};

}  // namespace

NbStatus GetClassFactory(const NbGuid& iid, void** object) {
  auto* factory = new FactoryObject{{&FactoryVtable}};
  // Counted only after the allocation, so a throwing new leaves the module count unchanged.
  AddModuleObject();
  const NbStatus status = FactoryQueryInterface(reinterpret_cast<NbUnknown*>(factory), &iid, object);
  // When the query refused iid, this drops the only reference, which deletes the factory and
  // undoes AddModuleObject.
  FactoryRelease(reinterpret_cast<NbUnknown*>(factory));
  return status;
}

}  // namespace numbrel::control
