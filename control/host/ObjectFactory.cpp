// Creating objects through the class registry: the class name in UTF-8, as the registry's
// creation takes it.

#include "control/host/ObjectFactory.h"

#include <new>

#include "common/Unicode.h"

namespace numbrel::host {

Outcome FindClass(std::u16string_view classId, const std::string& registryPath, ClassRegistration& found) {
  try {
    return registry::FindClass(ToUtf8(classId), registryPath, found);
  } catch (const std::bad_alloc&) {
    return Outcome::OutOfMemory();
  }
}

Outcome CreateObject(std::u16string_view classId, const NbGuid& iid, void** object, const std::string& registryPath) {
  if (object != nullptr) *object = nullptr;  // a failed conversion leaves no stale pointer
  try {
    return registry::CreateObject(ToUtf8(classId), iid, object, registryPath);
  } catch (const std::bad_alloc&) {
    return Outcome::OutOfMemory();
  }
}

}  // namespace numbrel::host
