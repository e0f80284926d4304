#pragma once
// Opening, reading and replacing files named from outside (the class registry, saved layouts,
// the tool's history, component files) so that a hostile file can neither block, nor exhaust
// memory, nor be half written. Every file a program of this project opens by a name it did not
// just create goes through here.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <unistd.h>

namespace numbrel::files {

/// The largest registry, layout or history file that is read: 16 MiB, far above any real one (a
/// registry of 100,000 classes takes about 12 MiB).
inline constexpr std::size_t MaxFileSize = std::size_t{16} << 20;

/// Owns a file descriptor (-1 for none) and closes it when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  /// Gives up the descriptor without closing it and returns it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  /// Closes now and returns whether the close succeeded (where a delayed write error shows).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

struct FileRead {
  /// 0, or the errno of the failure: ENOENT for a missing file, EINVAL for one that is not a
  /// regular file, EFBIG for one larger than the limit, ENOMEM when the text finds no memory.
  int Error = 0;
  /// When Error is not 0: what is wrong with the file, with the system's reason.
  std::string Reason;
  std::string Text;
};

/// Opens the existing file at path for reading and returns its descriptor, or -1 with failure
/// filled in. Anything but a regular file is refused at once without blocking (the open does not
/// wait for a named pipe's writer, nor take a terminal), and so is a file larger than limit. The
/// descriptor is blocking once returned. Never throws.
int OpenRegularFile(const std::string& path, std::size_t limit, FileRead& failure) noexcept;

/// Checks, without blocking, that path names a regular file that can be opened for reading:
/// for a file another part of the system opens by its name, such as a component file that the
/// dynamic loader maps. Error is 0 when it is one. Never throws.
FileRead CheckRegularFile(const std::string& path) noexcept;

/// Reads the file at path whole. Anything but a regular file (a folder, a named pipe, a device,
/// a socket) is refused at once without blocking, and so is a file larger than limit. Never
/// throws.
FileRead ReadRegularFile(const std::string& path, std::size_t limit = MaxFileSize) noexcept;

/// Returns path with every symbolic link of its last component followed, so that writing the
/// result writes through the links to their target; path itself when it is no link. A target
/// that does not exist yet is still returned. Never throws; empty when the links loop.
std::string FollowLinks(const std::string& path) noexcept;

/// Returns the reason why the existing file at path cannot be replaced by a regular file (it
/// is a folder, a named pipe or a device: "not a regular file (a folder)"), or empty when it is
/// a regular file or does not exist. Never blocks.
std::string NotRegularReason(const std::string& path) noexcept;

struct FileWrite {
  /// 0, or the errno of the failure.
  int Error = 0;
  /// When Error is not 0: which step failed, with the system's reason.
  std::string Reason;
};

/// Replaces the file at path by one holding text, atomically: a new file of a unique name is
/// created beside it (exclusively, so nothing planted there is followed), written, flushed to
/// disk, given the old file's mode and group (newMode for a new file) and renamed over path,
/// and then the folder is flushed. A reader sees the old or the new file whole; on failure path
/// is untouched and no temporary file is left. With replace false every step but the rename is
/// done, so that a caller learns whether and why a write would fail. Never throws.
FileWrite WriteFileAtomically(const std::string& path, std::string_view text, unsigned newMode = 0644,
                              bool replace = true) noexcept;

/// How long a program waits for a lock another process holds before it gives up and says so.
inline constexpr std::chrono::milliseconds LockWaitLimit{10000};

/// Takes an exclusive lock (flock) on fd, waiting at most limit for another holder to let go.
/// Returns 0, ETIMEDOUT when the wait ran out, or the errno of the failure.
int LockExclusive(int fd, std::chrono::milliseconds limit = LockWaitLimit) noexcept;

/// The infix of the temporary files of WriteFileAtomically: "<file>.tmp.XXXXXX".
inline constexpr std::string_view TemporaryInfix = ".tmp.";

}  // namespace numbrel::files
