// The class registry file: location, lock-free reading, locked atomic writing.

#include "control/registry/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control/registry/FileAccess.h"

namespace numbrel::registry {
namespace {

// Turns a path into a loaded registry, and a change into a rewritten file. Reading takes no lock
// and maps each failure to a status and a message that starts with the path, if there is one.
// Updating and probing share one route: PrepareUpdate resolves the links, takes the lock and loads
// the current contents, then RunUpdate applies the change and hands the formatted text to
// WriteFileAtomically. The load must come after the lock, or two writers could start from the same
// contents and one entry would be lost.
std::string ErrnoText(int error) { return std::strerror(error); }

constexpr const char* NoLocation = "no location for the class registry (set NUMBREL_REGISTRY or HOME)";

// An unset variable and one set to nothing both give an empty string, so callers test only for
// emptiness.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// HOME wins over the user database. The database entry points into buffer, so the folder is copied
// into home before buffer goes out of scope.
std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    home = found->pw_dir;
  }
  return home;
}

// A bare name has no parent: "registry" gives ".", while "/a/registry" gives "/a".
std::filesystem::path FolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Under the writers' lock every temporary file is a leftover of a writer that died.
void RemoveLeftovers(const std::string& path) {
  const std::string prefix = std::filesystem::path(path).filename().string() + std::string(TemporaryInfix);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path), error)) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // Other files in the folder, the lock file included, stay.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

RegistryUpdate Failure(const std::string& path, const std::string& what, int error) {
  return {NB_E_REGISTRY_IO, path + ": " + what + ": " + ErrnoText(error)};
}

// Takes the writers' lock; the descriptor holds it until it closes. The lock file is opened
// without blocking, so that a named pipe planted in its place is refused at once, and a lock
// another process keeps is waited for at most files::LockWaitLimit.
int LockWriters(const std::string& path, RegistryUpdate& failure) {
  const std::string lockPath = path + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure = Failure(lockPath, "cannot open the lock file", errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    failure = {NB_E_REGISTRY_IO, lockPath + ": the lock file is not a regular file"};
    ::close(fd);
    return -1;
  }
  // A writer that keeps the lock for ever (stopped, or holding it on purpose) is waited for only
  // so long.
  if (const int error = files::LockExclusive(fd, files::LockWaitLimit); error != 0) {
    failure = error == ETIMEDOUT
                  ? RegistryUpdate{NB_E_REGISTRY_IO, lockPath + ": another process has held the lock for " +
                                                         std::to_string(files::LockWaitLimit.count() / 1000) + " s"}
                  : Failure(lockPath, "cannot lock", error);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string DefaultRegistryPath() {
  const std::string named = EnvironmentValue(RegistryVariable);
  if (!named.empty()) return named;
  const std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over: "/a" gives "/a/numbrel/registry", but "a" falls
  // through to the home folder.
  if (!config.empty() && config.front() == '/') return config + "/numbrel/registry";
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/.config/numbrel/registry";
}

RegistryLoad LoadRegistry(const std::string& path) {
  RegistryLoad result;
  if (path.empty()) {
    result.Status = NB_E_REGISTRY_IO;
    result.Error = NoLocation;
    return result;
  }
  FileRead file = ReadRegularFile(path);
  // A missing file leaves the result as constructed, a success with no sections, so a first
  // registration can build on it.
  if (file.Error == ENOENT) return result;
  if (file.Error != 0) {
    result.Status = file.Error == ENOMEM ? NB_E_OUT_OF_MEMORY : NB_E_REGISTRY_IO;
    result.Error = path + ": " + file.Reason;
    return result;
  }
  try {
    RegistryParse parse = ParseRegistry(file.Text);
    if (!parse.Ok) {
      result.Status = NB_E_REGISTRY_MALFORMED;
      result.Error = path + ": " + parse.Error;
      return result;
    }
    result.Value = std::move(parse.Value);
  } catch (const std::bad_alloc&) {
    result.Status = NB_E_OUT_OF_MEMORY;
    result.Error = path + ": " + ErrnoText(ENOMEM);
  }
  return result;
}

namespace {

// Steps of an update up to the change: the links followed, the target's kind checked before
// anything is made beside it, its folder made, the lock taken, the registry read. Stores the
// target in target and the lock in lock.
RegistryUpdate PrepareUpdate(const std::string& path, std::string& target, int& lock, RegistryLoad& current) {
  if (path.empty()) return {NB_E_REGISTRY_IO, NoLocation};
  target = FollowLinks(path);
  if (target.empty()) return Failure(path, "cannot follow its links", ELOOP);
  if (const std::string reason = NotRegularReason(target); !reason.empty()) {
    return {NB_E_REGISTRY_IO, target + ": " + reason};
  }
  std::error_code folderError;
  std::filesystem::create_directories(FolderOf(target), folderError);
  if (folderError) return Failure(target, "cannot create its folder", folderError.value());
  RegistryUpdate failure;
  lock = LockWriters(target, failure);
  if (lock < 0) return failure;
  // Only safe once the lock is held; earlier, this could delete the temporary file of a writer
  // still at work.
  RemoveLeftovers(target);
  current = LoadRegistry(target);
  // Stopping here keeps a malformed or unreadable registry from being overwritten with the empty
  // one in current.
  if (NB_FAILED(current.Status)) return {current.Status, current.Error};
  return {};
}

RegistryUpdate RunUpdate(const std::string& path, const std::function<void(Registry&)>& change, bool replace) {
  std::string target;
  int lockFd = -1;
  RegistryLoad current;
  RegistryUpdate prepared = PrepareUpdate(path, target, lockFd, current);
  // Takes over the descriptor before the status is checked, because PrepareUpdate can fail after
  // locking, for instance on a malformed file. The lock then lasts until this function returns,
  // past the write.
  const Descriptor lock(lockFd);
  if (NB_FAILED(prepared.Status)) return prepared;
  // A probe passes an empty function, and calling that would throw.
  if (change) change(current.Value);
  const FileWrite written = WriteFileAtomically(target, FormatRegistry(current.Value), 0644, replace);
  if (written.Error != 0) {
    return {written.Error == ENOMEM ? NB_E_OUT_OF_MEMORY : NB_E_REGISTRY_IO, target + ": " + written.Reason};
  }
  return {};
}

}  // namespace

RegistryUpdate UpdateRegistry(const std::string& path, const std::function<void(Registry&)>& change) {
  return RunUpdate(path, change, true);
}

RegistryUpdate ProbeRegistryUpdate(const std::string& path) { return RunUpdate(path, {}, false); }

}  // namespace numbrel::registry
