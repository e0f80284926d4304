// The class registry file: location, lock-free reading, locked atomic writing.

#include "control/registry/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace numbrel::registry {
namespace {

constexpr const char* TemporaryInfix = ".tmp.";

// Owns a file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, reporting whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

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

// Reads all of path into text; the errno of the failure otherwise (ENOENT: no such file).
int ReadWholeFile(const std::string& path, std::string& text) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return errno;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EISDIR;
  char chunk[8192];
  for (;;) {
    const ssize_t count = ::read(file.Get(), chunk, sizeof chunk);
    if (count == 0) return 0;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    text.append(chunk, static_cast<std::size_t>(count));
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = ::write(fd, data.data(), data.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Flushes the folder so that a rename inside it survives a crash.
void SyncFolder(const std::filesystem::path& folder) {
  Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Get() >= 0) ::fsync(handle.Get());
}

std::filesystem::path FolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Under the writers' lock every temporary file is a leftover of a writer that died.
void RemoveLeftovers(const std::string& path) {
  const std::string prefix = std::filesystem::path(path).filename().string() + TemporaryInfix;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path), error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

RegistryUpdate Failure(const std::string& path, const std::string& what, int error) {
  return {NB_E_REGISTRY_IO, path + ": " + what + ": " + ErrnoText(error)};
}

RegistryUpdate WriteAtomically(const std::string& path, const std::string& text) {
  std::string temporary = path + TemporaryInfix + "XXXXXX";
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return Failure(path, "cannot create a temporary file", errno);
  const bool written = WriteAll(file.Get(), text) && ::fchmod(file.Get(), 0644) == 0 &&
                       ::fsync(file.Get()) == 0;
  const int writeError = errno;
  if (!file.Close() || !written) {
    ::unlink(temporary.c_str());
    return Failure(path, "cannot write the new registry", writeError);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return Failure(path, "cannot replace the registry", renameError);
  }
  SyncFolder(FolderOf(path));
  return {};
}

// Takes the writers' lock; the descriptor holds it until it closes.
int LockWriters(const std::string& path, RegistryUpdate& failure) {
  const std::string lockPath = path + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure = Failure(lockPath, "cannot open the lock file", errno);
    return -1;
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    failure = Failure(lockPath, "cannot lock", errno);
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
  if (!config.empty() && config.front() == '/') return config + "/numbrel/registry";
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/.config/numbrel/registry";
}

RegistryLoad LoadRegistry(const std::string& path) {
  RegistryLoad result;
  if (path.empty()) {
    result.Status = NB_E_REGISTRY_IO;
    result.Error = "no location for the class registry (set NUMBREL_REGISTRY or HOME)";
    return result;
  }
  std::string text;
  const int error = ReadWholeFile(path, text);
  if (error == ENOENT) return result;
  if (error != 0) {
    result.Status = NB_E_REGISTRY_IO;
    result.Error = path + ": " + ErrnoText(error);
    return result;
  }
  RegistryParse parse = ParseRegistry(text);
  if (!parse.Ok) {
    result.Status = NB_E_REGISTRY_MALFORMED;
    result.Error = path + ": " + parse.Error;
    return result;
  }
  result.Value = std::move(parse.Value);
  return result;
}

RegistryUpdate UpdateRegistry(const std::string& path, const std::function<void(Registry&)>& change) {
  if (path.empty()) return {NB_E_REGISTRY_IO, "no location for the class registry (set NUMBREL_REGISTRY or HOME)"};
  std::error_code folderError;
  std::filesystem::create_directories(FolderOf(path), folderError);
  if (folderError) return {NB_E_REGISTRY_IO, path + ": cannot create its folder: " + folderError.message()};
  RegistryUpdate failure;
  const Descriptor lock(LockWriters(path, failure));
  if (lock.Get() < 0) return failure;
  RemoveLeftovers(path);
  RegistryLoad current = LoadRegistry(path);
  if (NB_FAILED(current.Status)) return {current.Status, current.Error};
  change(current.Value);
  return WriteAtomically(path, FormatRegistry(current.Value));
}

}  // namespace numbrel::registry
