// The module of Numbrel.ocx: DllMain, the counts that DllCanUnloadNow reads, the class object
// and DllGetClassObject.

#include "control/win/Module.h"

#include <ole2.h>

#include "control/win/NumbrelControl.h"

namespace numbrel::control::win {
namespace {

HINSTANCE module = nullptr;
LONG liveObjects = 0;
LONG locks = 0;

// The class object of Numbrel. It is a constant: it counts as a live object of the file only
// while someone holds it.
class ClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    // References go to the count of the whole file, as the factory is a static object that is
    // never deleted. The fixed results 2 and 1 merely tell callers that it is still alive.
    AddModuleObject();
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ReleaseModuleObject();
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Create passes exceptions on, so they are turned into a status here, at the COM boundary.
    return Guarded([&] { return NumbrelControl::Create(iid, object); });
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    LockModule(lock != FALSE);
    return S_OK;
  }
};

ClassFactory factory;

}  // namespace

HINSTANCE ModuleHandle() { return module; }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // When the buffer is too small, GetModuleFileNameW cuts the path and returns the buffer's full
    // size. A smaller result therefore proves that the path is whole; otherwise the buffer
    // doubles, from 260 to 520 characters and so on.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void AddModuleObject() { ::InterlockedIncrement(&liveObjects); }
void ReleaseModuleObject() { ::InterlockedDecrement(&liveObjects); }
void LockModule(bool lock) {
  if (lock) {
    ::InterlockedIncrement(&locks);
  } else {
    ::InterlockedDecrement(&locks);
  }
}

}  // namespace numbrel::control::win

using namespace numbrel::control::win;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // ModulePath and ModuleHandle depend on this value, so it is stored as soon as the file is
    // attached. Thread notices are switched off because nothing here reacts to them.
    numbrel::control::win::module = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_Numbrel)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
  // Exchanging 0 for 0 changes nothing and serves as an atomic read. Both counts must be zero,
  // since a lock keeps the file loaded even with no object alive.
  return ::InterlockedCompareExchange(&liveObjects, 0, 0) == 0 && ::InterlockedCompareExchange(&locks, 0, 0) == 0
             ? S_OK
             : S_FALSE;
}
