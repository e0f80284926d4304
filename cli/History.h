#pragma once
// The interactive session's history file, shared by every session of one user.

#include <string>
#include <vector>

namespace numbrel::cli {

/// The most entries the history file keeps: the newest.
inline constexpr std::size_t HistoryLimit = 1000;

/// Returns the history file's path: $XDG_STATE_HOME/numbrel/history, where XDG_STATE_HOME
/// defaults to ~/.local/state (relative values are ignored, as the base directory rules say);
/// the empty text when neither that nor HOME is set. On Windows it is
/// %LOCALAPPDATA%\numbrel\history, in UTF-8 (empty when LOCALAPPDATA is not set).
std::string HistoryPath();

/// Returns the entries of the history file at path, oldest first; none when it cannot be read.
std::vector<std::string> LoadHistory(const std::string& path);

/// Appends entries to the history file at path, keeping its newest HistoryLimit entries. The
/// file is rewritten under a lock (path + ".lock") into a temporary file that then replaces it,
/// so that sessions that end at once each add their entries and none sees a half-written
/// file. Makes the folders as needed; returns false when the file cannot be written.
bool AppendHistory(const std::string& path, const std::vector<std::string>& entries);

}  // namespace numbrel::cli
