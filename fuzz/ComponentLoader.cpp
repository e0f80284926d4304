/*
 * Opens the control library with dlopen, looks up its class-object entry by name, and asks that
 * entry for a class factory, which then makes the instance. The entry pointer is kept in a
 * function-local static, so a failed lookup is kept too: later calls return null at once, without
 * another message.
 */
#include "fuzz/ComponentLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <numbrel/numbrel-control.h>

namespace numbrel::fuzz {
namespace {

NbGetClassObjectFn LoadClassObjectEntry() {
  ::setenv("NUMBREL_OPENER", "numbrel-fuzz-no-such-opener", 1);
  void* module = ::dlopen(NUMBREL_FUZZ_CONTROL_FILE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", NUMBREL_FUZZ_CONTROL_FILE, ::dlerror());
    return nullptr;
  }
  void* entry = ::dlsym(module, NB_ENTRY_GET_CLASS_OBJECT);
  if (entry == nullptr) std::fprintf(stderr, "%s has no %s\n", NUMBREL_FUZZ_CONTROL_FILE, NB_ENTRY_GET_CLASS_OBJECT);
  // A missing entry passes through here as a null function pointer, which CreateNumbrel tests
  // before calling.
  return reinterpret_cast<NbGetClassObjectFn>(entry);
}

}  // namespace

NbDispatch* CreateNumbrel() {
  // The file is loaded once for the whole process, as a host keeps it.
  static const NbGetClassObjectFn getClassObject = LoadClassObjectEntry();
  if (getClassObject == nullptr) return nullptr;
  NbClassFactory* factory = nullptr;
  if (NB_FAILED(getClassObject(&NbClsidNumbrel, &NbIidClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
  NbDispatch* dispatch = nullptr;
  const NbStatus status =
      factory->Vtbl->CreateInstance(factory, nullptr, &NbIidDispatch, reinterpret_cast<void**>(&dispatch));
  // The factory goes back whether or not creation succeeded, before the status is looked at.
  factory->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(factory));
  return NB_SUCCEEDED(status) ? dispatch : nullptr;
}

void ReleaseInterface(void* face) {
  auto* unknown = static_cast<NbUnknown*>(face);
  unknown->Vtbl->Release(unknown);
}

}  // namespace numbrel::fuzz
