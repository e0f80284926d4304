#pragma once
// What registering the control file enters into the class registry.

#include <string>

#include "control/registry/Registry.h"

namespace numbrel::control {

/// Enters the class Numbrel served by file, its programmatic identifier and its type library,
/// replacing earlier entries of the same keys.
void EnterRegistration(registry::Registry& registry, const std::string& file);
/// Removes exactly the entries that EnterRegistration makes.
void RemoveRegistration(registry::Registry& registry);

}  // namespace numbrel::control
