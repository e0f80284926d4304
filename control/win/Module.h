#pragma once
// What keeps the control file loaded (the objects it has handed out and the locks on it), its
// module handle, and the guard that turns exceptions into statuses.

#include <windows.h>

#include <new>
#include <string>

namespace numbrel::control::win {

/// The module handle of Numbrel.ocx.
HINSTANCE ModuleHandle();
/// Returns the full path of Numbrel.ocx (empty when it cannot be found).
std::wstring ModulePath();

/// Counts one more live object of the file (instances, class objects, connection points).
void AddModuleObject();
/// Counts one live object less.
void ReleaseModuleObject();
/// Takes (lock true) or gives back (lock false) a lock on the file.
void LockModule(bool lock);

/// Runs body, which returns an HRESULT, and turns every exception into one: std::bad_alloc
/// into E_OUTOFMEMORY, anything else into E_UNEXPECTED.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace numbrel::control::win
