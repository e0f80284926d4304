// A component file whose class objects answer success without the object they were to store,
// for the hosts' tests that every status is read together with its out-parameter. The class
// asked for picks the fault, by the first field of its GUID:
//   0xFA000001  DllGetClassObject returns NB_S_OK and stores nothing
//   0xFA000002  DllGetClassObject returns NB_S_FALSE and stores nothing
//   0xFA000003  the class object's CreateInstance returns NB_S_OK and stores nothing
//   0xFA000004  the new object answers NB_S_OK to every QueryInterface and to GetTypeInfo, and
//               stores nothing
// Every object is static and counts no references.

#include <numbrel/component.h>

namespace {

NbStatus QueryNothing(NbUnknown*, const NbGuid*, void** object) {
  *object = nullptr;
  return NB_S_OK;
}
uint32_t NoCount(NbUnknown*) { return 1; }

NbStatus NoTypeInfoCount(NbDispatch*, uint32_t* count) {
  *count = 0;
  return NB_S_OK;
}
NbStatus NoTypeInfo(NbDispatch*, uint32_t, uint32_t, NbTypeInfo** type) {
  *type = nullptr;
  return NB_S_OK;
}
NbStatus NoIds(NbDispatch*, const NbChar* const*, uint32_t, uint32_t, NbDispId*) { return NB_E_UNKNOWN_NAME; }
NbStatus NoInvoke(NbDispatch*, NbDispId, uint32_t, uint16_t, NbDispParams*, NbVariant*, uint32_t*) {
  return NB_E_MEMBER_NOT_FOUND;
}

const NbDispatchVtbl HollowVtbl = {{QueryNothing, NoCount, NoCount}, NoTypeInfoCount, NoTypeInfo, NoIds, NoInvoke};
NbDispatch Hollow = {&HollowVtbl};

NbStatus FactoryQuery(NbUnknown* self, const NbGuid*, void** object) {
  *object = self;
  return NB_S_OK;
}
NbStatus LockNothing(NbClassFactory*, int32_t) { return NB_S_OK; }

NbStatus CreateNothing(NbClassFactory*, NbUnknown*, const NbGuid*, void** object) {
  *object = nullptr;
  return NB_S_OK;
}
NbStatus CreateHollow(NbClassFactory*, NbUnknown*, const NbGuid*, void** object) {
  *object = &Hollow;
  return NB_S_OK;
}

const NbClassFactoryVtbl EmptyFactoryVtbl = {{FactoryQuery, NoCount, NoCount}, CreateNothing, LockNothing};
const NbClassFactoryVtbl HollowFactoryVtbl = {{FactoryQuery, NoCount, NoCount}, CreateHollow, LockNothing};
NbClassFactory EmptyFactory = {&EmptyFactoryVtbl};
NbClassFactory HollowFactory = {&HollowFactoryVtbl};

}  // namespace

extern "C" __attribute__((visibility("default"))) NbStatus DllGetClassObject(const NbGuid* clsid, const NbGuid*,
                                                                            void** object) {
  *object = nullptr;
  switch (clsid->Data1) {
    case 0xFA000001u: return NB_S_OK;
    case 0xFA000002u: return NB_S_FALSE;
    case 0xFA000003u: *object = &EmptyFactory; return NB_S_OK;
    case 0xFA000004u: *object = &HollowFactory; return NB_S_OK;
    default: return NB_E_CLASS_NOT_AVAILABLE;
  }
}
