// Non-blocking, bounded reading and atomic replacing of small text files.

#include "common/FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace numbrel::files {
namespace {

// The most links followed in a row, as the system does.
constexpr int MaxLinks = 40;

std::string ErrnoText(int error) { return std::strerror(error); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

std::string NotRegular(mode_t mode) { return std::string("not a regular file (") + KindOf(mode) + ")"; }

FileRead ReadFailure(int error, std::string reason) {
  FileRead failure;
  failure.Error = error;
  failure.Reason = std::move(reason);
  return failure;
}

// Reads fd to its end into text, refusing more than limit bytes (the file may grow meanwhile).
int ReadToEnd(int fd, std::size_t limit, std::string& text) {
  char chunk[65536];
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count == 0) return 0;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (text.size() + static_cast<std::size_t>(count) > limit) return EFBIG;
    text.append(chunk, static_cast<std::size_t>(count));
  }
}

std::string TooLarge(std::size_t limit) {
  return "larger than the limit of " + std::to_string(limit) + " bytes";
}

FileRead SystemFailure() {
  const int error = errno;
  return ReadFailure(error, ErrnoText(error));
}

// Checks that fd, opened without blocking, is a regular file of at most limit bytes, and makes
// it blocking again.
FileRead CheckRegular(int fd, std::size_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return SystemFailure();
  if (!S_ISREG(info.st_mode)) return ReadFailure(EINVAL, NotRegular(info.st_mode));
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return ReadFailure(EFBIG, TooLarge(limit));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return SystemFailure();
  return {};
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = ::write(fd, data.data(), data.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Gives the new file the old one's mode, owner and group where the system allows it.
bool TakeOverMetadata(int fd, const std::string& path, unsigned newMode) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) return ::fchmod(fd, static_cast<mode_t>(newMode)) == 0;
  // Only a privileged writer may give the file away, and anyone may keep a group they belong
  // to; where neither is allowed the new file stays the writer's, as a new file would be.
  static_cast<void>(::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                    ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Flushes the folder so that a rename inside it survives a crash.
void SyncFolder(const std::filesystem::path& folder) {
  const Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Get() >= 0) ::fsync(handle.Get());
}

FileWrite WriteFailure(const std::string& what, int error) { return {error, what + ": " + ErrnoText(error)}; }

FileWrite WriteTemporary(const std::string& path, std::string_view text, unsigned newMode, bool replace) {
  std::string temporary = path + std::string(TemporaryInfix) + "XXXXXX";
  // mkostemp creates the file exclusively (O_CREAT | O_EXCL) with a unique name.
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return WriteFailure("cannot create a temporary file beside it", errno);
  const bool written = WriteAll(file.Get(), text) && TakeOverMetadata(file.Get(), path, newMode) &&
                       ::fsync(file.Get()) == 0;
  const int writeError = errno;
  const bool closed = file.Close();
  const int closeError = errno;
  if (!written || !closed || !replace) {
    ::unlink(temporary.c_str());
    if (!written) return WriteFailure("cannot write the new file", writeError);
    if (!closed) return WriteFailure("cannot write the new file", closeError);
    return {};
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return WriteFailure("cannot replace the file", renameError);
  }
  SyncFolder(FolderOf(path));
  return {};
}

}  // namespace

int OpenRegularFile(const std::string& path, std::size_t limit, FileRead& failure) noexcept {
  try {
    // Opening a named pipe or a device without O_NONBLOCK could wait for ever.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
      failure = SystemFailure();
      return -1;
    }
    FileRead checked = CheckRegular(file.Get(), limit);
    if (checked.Error != 0) {
      failure = std::move(checked);
      return -1;
    }
    const int fd = file.Get();
    static_cast<void>(file.Release());
    return fd;
  } catch (const std::bad_alloc&) {
    failure = ReadFailure(ENOMEM, ErrnoText(ENOMEM));
    return -1;
  }
}

FileRead CheckRegularFile(const std::string& path) noexcept {
  FileRead result;
  const Descriptor file(OpenRegularFile(path, static_cast<std::size_t>(-1), result));
  return result;
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit) noexcept {
  try {
    FileRead result;
    const Descriptor file(OpenRegularFile(path, limit, result));
    if (file.Get() < 0) return result;
    struct stat info {};
    if (::fstat(file.Get(), &info) == 0) result.Text.reserve(static_cast<std::size_t>(info.st_size));
    if (const int error = ReadToEnd(file.Get(), limit, result.Text); error != 0) {
      return ReadFailure(error, error == EFBIG ? TooLarge(limit) : ErrnoText(error));
    }
    return result;
  } catch (const std::bad_alloc&) {
    return ReadFailure(ENOMEM, ErrnoText(ENOMEM));
  }
}

int LockExclusive(int fd, std::chrono::milliseconds limit) noexcept {
  // flock cannot wait with a time limit: it is tried without blocking, at growing intervals.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return ETIMEDOUT;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(2 * pause, std::chrono::milliseconds{50});
  }
}

std::string FollowLinks(const std::string& path) noexcept {
  try {
    std::filesystem::path current = path;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(current, error);
      if (error) return current.string();
      current = target.is_absolute() ? target : FolderOf(current) / target;
    }
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string NotRegularReason(const std::string& path) noexcept {
  try {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    return NotRegular(info.st_mode);
  } catch (const std::bad_alloc&) {
    return ErrnoText(ENOMEM);
  }
}

FileWrite WriteFileAtomically(const std::string& path, std::string_view text, unsigned newMode, bool replace) noexcept {
  try {
    return WriteTemporary(path, text, newMode, replace);
  } catch (const std::bad_alloc&) {
    return {ENOMEM, ErrnoText(ENOMEM)};
  }
}

}  // namespace numbrel::files
