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
/// NB_E_REGISTRY_MALFORMED and is not used; an unreadable one, one that is not a regular file
/// and one larger than MaxFileSize (FileAccess.h) give NB_E_REGISTRY_IO with the reason, and a
/// lack of memory NB_E_OUT_OF_MEMORY. Never blocks on a named pipe or a device; never throws.
RegistryLoad LoadRegistry(const std::string& path);

struct RegistryUpdate {
  NbStatus Status = NB_S_OK;
  std::string Error;
};

/// Applies change to the registry at path under the writers' lock and writes the result
/// atomically (temporary file, flushed to disk, renamed over the old one), keeping the file's
/// comments, mode and group. A symbolic link is written through to its target, under the
/// target's lock. A malformed file, or one that is not a regular file, is left untouched and
/// reported; change is then not called. Creates missing folders. Every failure message names
/// the file and carries the system's reason.
RegistryUpdate UpdateRegistry(const std::string& path, const std::function<void(Registry&)>& change);

/// Takes every step of an update that changes nothing, but writes only a temporary file and
/// removes it again; returns the failure an update would meet now, with its reason.
RegistryUpdate ProbeRegistryUpdate(const std::string& path);

}  // namespace numbrel::registry
