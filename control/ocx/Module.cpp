// The file's object and lock counts and the entry points that hand out class objects and the
// type library.

#include "control/ocx/Module.h"

#include <atomic>
#include <type_traits>

#include <numbrel/numbrel-control.h>

#include "control/layer/Layer.h"
#include "control/ocx/ClassFactory.h"
#include "control/ocx/Exports.h"
#include "control/ocx/TypeLibrary.h"

namespace numbrel::control {
namespace {

// The counts belong to the loaded file itself, which DllCanUnloadNow reports on; they are the
// only state the file keeps outside its objects.
std::atomic<long> LiveObjects{0};
std::atomic<long> Locks{0};

static_assert(std::is_same_v<decltype(&DllRegisterServer), NbRegisterServerFn>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), NbUnregisterServerFn>);
static_assert(std::is_same_v<decltype(&DllGetClassObject), NbGetClassObjectFn>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), NbCanUnloadNowFn>);
static_assert(std::is_same_v<decltype(&DllGetTypeLib), NbGetTypeLibFn>);
static_assert(std::is_same_v<decltype(&DllFindResource), NbFindResourceFn>);

}  // namespace

void AddModuleObject() { LiveObjects.fetch_add(1, std::memory_order_relaxed); }
void ReleaseModuleObject() { LiveObjects.fetch_sub(1, std::memory_order_acq_rel); }

void LockModule(bool lock) {
  if (lock) {
    Locks.fetch_add(1, std::memory_order_relaxed);
  } else if (Locks.fetch_sub(1, std::memory_order_acq_rel) <= 0) {
    Locks.fetch_add(1, std::memory_order_relaxed);  // more unlocks than locks: ignore the extra
  }
}

bool ModuleInUse() {
  return LiveObjects.load(std::memory_order_acquire) != 0 || Locks.load(std::memory_order_acquire) != 0;
}

}  // namespace numbrel::control

NUMBREL_ENTRY NbStatus DllGetClassObject(const NbGuid* clsid, const NbGuid* iid, void** object) {
  if (object == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (clsid == nullptr || iid == nullptr) return NB_E_POINTER;
  if (!numbrel::layer::SameGuid(*clsid, NbClsidNumbrel)) return NB_E_CLASS_NOT_AVAILABLE;
  return numbrel::control::Guarded([&] { return numbrel::control::GetClassFactory(*iid, object); });
}

NUMBREL_ENTRY NbStatus DllCanUnloadNow() {
  return numbrel::control::ModuleInUse() ? NB_S_FALSE : NB_S_OK;
}

NUMBREL_ENTRY NbStatus DllGetTypeLib(NbTypeLib** lib) {
  if (lib == nullptr) return NB_E_POINTER;
  *lib = numbrel::control::NumbrelkitTypeLib();
  return NB_S_OK;
}
