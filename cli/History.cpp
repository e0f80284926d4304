#include "cli/History.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/FileAccess.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Holds an exclusive lock on a lock file for as long as it lives. The lock file is opened
// without blocking and must be a regular file, so that a named pipe in its place is refused at
// once; a lock another process keeps is waited for at most lockWait.
class FileLock {
 public:
  FileLock(const std::string& path, std::chrono::milliseconds lockWait)
      : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)) {
    if (descriptor_.Get() < 0) {
      problem_ = "cannot open the lock file " + path + ": " + ErrnoText(errno);
      return;
    }
    struct stat info {};
    if (::fstat(descriptor_.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      problem_ = "the lock file " + path + " is not a regular file";
      return;
    }
    if (const int error = files::LockExclusive(descriptor_.Get(), lockWait); error == ETIMEDOUT) {
      problem_ = "another session has held the lock " + path + " for " +
                 std::to_string(lockWait.count() / 1000) + " s";
    } else if (error != 0) {
      problem_ = "cannot lock " + path + ": " + ErrnoText(error);
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  /// Empty when the lock is held.
  const std::string& Problem() const { return problem_; }

 private:
  files::Descriptor descriptor_;
  std::string problem_;
};

// Returns the entries of a history file's text: its lines that are entries, the newest
// HistoryLimit of them.
std::vector<std::string> EntriesOf(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::u16string decoded;
    if (line.empty() || line.find('\0') != std::string_view::npos || !TryFromUtf8(line, decoded)) continue;
    entries.emplace_back(line);
  }
  if (entries.size() > HistoryLimit) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(HistoryLimit));
  }
  return entries;
}

HistoryLoad LoadFrom(const std::string& target, const std::string& path) {
  HistoryLoad load;
  if (target.empty()) {
    load.Problem = "the history " + path + " is a loop of symbolic links";
    return load;
  }
  const files::FileRead file = files::ReadRegularFile(target, MaxHistoryBytes);
  if (file.Error == ENOENT) return load;
  if (file.Error != 0) {
    load.Problem = "cannot read the history " + path + ": " + file.Reason;
    return load;
  }
  load.Entries = EntriesOf(file.Text);
  return load;
}

// Removes the temporary files that a writer which died under the lock left beside target.
void RemoveLeftovers(const std::string& target) {
  const std::filesystem::path file(target);
  const std::string prefix = file.filename().string() + std::string(files::TemporaryInfix);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace

std::string HistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/numbrel/history";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/numbrel/history";
}

HistoryLoad LoadHistory(const std::string& path) {
  if (path.empty()) return {};
  return LoadFrom(files::FollowLinks(path), path);
}

std::string AppendHistory(const std::string& path, const std::vector<std::string>& entries,
                          std::chrono::milliseconds lockWait) {
  if (entries.empty()) return {};
  if (path.empty()) return "no place for the history: neither XDG_STATE_HOME nor HOME is set";
  // Writing goes through symbolic links to their target, which is what is replaced.
  const std::string target = files::FollowLinks(path);
  if (target.empty()) return "the history " + path + " is a loop of symbolic links";
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return "cannot make the folder " + folder.string() + ": " + made.message();
  if (const std::string reason = files::NotRegularReason(target); !reason.empty()) {
    return "cannot write the history " + path + ": " + reason;
  }
  const FileLock lock(target + ".lock", lockWait);
  if (!lock.Problem().empty()) return lock.Problem();
  RemoveLeftovers(target);
  HistoryLoad all = LoadFrom(target, path);
  if (!all.Problem.empty()) return all.Problem;
  all.Entries.insert(all.Entries.end(), entries.begin(), entries.end());
  if (all.Entries.size() > HistoryLimit) {
    all.Entries.erase(all.Entries.begin(), all.Entries.end() - static_cast<std::ptrdiff_t>(HistoryLimit));
  }
  std::string text;
  for (const std::string& entry : all.Entries) text.append(entry).append("\n");
  const files::FileWrite written = files::WriteFileAtomically(target, text, 0600);
  if (written.Error != 0) return "cannot write the history " + path + ": " + written.Reason;
  return {};
}

}  // namespace numbrel::cli
