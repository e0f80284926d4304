#pragma once
// The interactive session's history file, shared by every session of one user.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace numbrel::cli {

/// The most entries the history file keeps: the newest.
inline constexpr std::size_t HistoryLimit = 1000;

/// The largest history file that is read: 16 MiB, room for the newest HistoryLimit entries of
/// very long lines. A larger file is not read, and not replaced.
inline constexpr std::size_t MaxHistoryBytes = std::size_t{16} << 20;

/// How long a save waits at most for another session to let go of the history's lock.
inline constexpr std::chrono::milliseconds HistoryLockWait{10000};

/// Returns the history file's path: $XDG_STATE_HOME/numbrel/history, where XDG_STATE_HOME
/// defaults to ~/.local/state (relative values are ignored, as the base directory rules say);
/// the empty text when neither that nor HOME is set. On Windows it is
/// %LOCALAPPDATA%\numbrel\history, in UTF-8 (empty when LOCALAPPDATA is not set).
std::string HistoryPath();

struct HistoryLoad {
  /// The entries, oldest first: the newest HistoryLimit lines of the file that are not empty,
  /// hold no NUL byte and are valid UTF-8 (no typed line is otherwise).
  std::vector<std::string> Entries;
  /// Empty when the file was read or does not exist; otherwise why it could not be read (it
  /// is not a regular file, is larger than MaxHistoryBytes, may not be read), naming it. Such a
  /// file is never replaced.
  std::string Problem;
};

/// Reads the history file at path, following symbolic links. Never blocks: a named pipe or a
/// device in its place is refused at once (on Windows, anything but a regular file is refused).
HistoryLoad LoadHistory(const std::string& path);

/// Appends entries to the history file at path, keeping its newest HistoryLimit entries. The
/// file is rewritten under a lock (the link target's path + ".lock"), waiting at most lockWait
/// for another session to let go, into a temporary file that then replaces the link's target,
/// so that sessions that end at once each add their entries and none sees a half-written file.
/// A file that cannot be read is left as it is. Makes the folders as needed. Returns the empty
/// text when the entries were saved (or there were none), otherwise why not, naming the file.
std::string AppendHistory(const std::string& path, const std::vector<std::string>& entries,
                          std::chrono::milliseconds lockWait = HistoryLockWait);

}  // namespace numbrel::cli
