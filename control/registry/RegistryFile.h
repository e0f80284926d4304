#pragma once
// The class registry file: where it lives, reading it, and changing it safely.
//
// Readers need no lock: a writer never changes the file in place but writes a complete new
// file beside it and renames it over the old one, so a reader sees either version whole.
// Writers take an exclusive lock on "<file>.lock" for the whole read-change-write, so
// concurrent registrations never lose each other's entries; the lock goes with the process
// that holds it, so a crash leaves no stale lock.

#include <functional>
#include <string>

#include <numbrel/component.h>

#include "control/registry/Registry.h"

namespace numbrel::registry {

/// The environment variable that names the registry file.
inline constexpr const char* RegistryVariable = "NUMBREL_REGISTRY";

/// Returns the registry file's path: $NUMBREL_REGISTRY when set and not empty, else
/// $XDG_CONFIG_HOME/numbrel/registry when that is an absolute path, else
/// ~/.config/numbrel/registry; empty when there is no home folder either.
std::string DefaultRegistryPath();

struct RegistryLoad {
  NbStatus Status = NB_S_OK;
  Registry Value;
  /// When Status fails: the path, and what is wrong with it.
  std::string Error;
};

/// Reads the registry at path. A missing file is an empty registry; a malformed one gives
/// NB_E_REGISTRY_MALFORMED and is not used, an unreadable one NB_E_REGISTRY_IO.
RegistryLoad LoadRegistry(const std::string& path);

struct RegistryUpdate {
  NbStatus Status = NB_S_OK;
  std::string Error;
};

/// Applies change to the registry at path under the writers' lock and writes the result
/// atomically (temporary file, flushed to disk, renamed over the old one). A malformed file is
/// left untouched and reported; change is then not called. Creates missing folders.
RegistryUpdate UpdateRegistry(const std::string& path, const std::function<void(Registry&)>& change);

}  // namespace numbrel::registry
