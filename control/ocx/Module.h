#pragma once
// What keeps the control file loaded: the objects it has handed out and the locks on it.

#include <exception>
#include <new>

#include <numbrel/component.h>

namespace numbrel::control {

/// Counts one more live object of the file (instances, class objects, type descriptions).
void AddModuleObject();
/// Counts one live object less.
void ReleaseModuleObject();
/// Takes (lock true) or gives back (lock false) a lock on the file.
void LockModule(bool lock);
/// Returns whether any object or lock remains.
bool ModuleInUse();

/// Runs body, which returns a status, and turns every exception into a status:
/// std::bad_alloc into NB_E_OUT_OF_MEMORY, anything else into NB_E_UNEXPECTED.
template <class Body>
NbStatus Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return NB_E_OUT_OF_MEMORY;
  } catch (...) {
    return NB_E_UNEXPECTED;
  }
}

}  // namespace numbrel::control
