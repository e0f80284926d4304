/*
 * Finds, loads and extends the history file. AppendHistory reads the stored entries, adds the new
 * ones, drops the oldest beyond HistoryLimit and has ReplaceFile swap in the result. It holds the
 * lock from before the read until after the swap, so that two sessions cannot both start from the
 * same old content and lose entries.
 */
#include "cli/History.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace numbrel::cli {
namespace {

// Holds an exclusive lock on a lock file for as long as it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX) != 0) {
      ::close(descriptor_);
      // Makes Held() report the failure and keeps the destructor from closing the descriptor
      // again.
      descriptor_ = -1;
    }
  }
  ~FileLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return descriptor_ >= 0; }

 private:
  int descriptor_;
};

bool WriteAll(int descriptor, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than offered, so each round continues after those already
    // written.
    const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
    if (count < 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// Writes lines to a new file beside path and puts it in path's place.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  // The same folder means the same file system, which rename needs to replace the target in one
  // step; mkstemp fills in the X's in place.
  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // fsync comes before the rename, so that path is not switched to data that has yet to reach the
  // disk.
  const bool written = ::fchmod(descriptor, 0600) == 0 && WriteAll(descriptor, text) &&
                       ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string HistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/numbrel/history";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/numbrel/history";
}

std::vector<std::string> LoadHistory(const std::string& path) {
  std::vector<std::string> entries;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) entries.push_back(std::move(line));
  }
  return entries;
}

bool AppendHistory(const std::string& path, const std::vector<std::string>& entries) {
  // Without entries this succeeds and writes nothing; an empty path is a failure.
  if (path.empty() || entries.empty()) return !path.empty();
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // The lock has a file of its own because the history file is replaced: a lock on that would stay
  // with the old file.
  const FileLock lock(path + ".lock");
  if (!lock.Held()) return false;
  std::vector<std::string> all = LoadHistory(path);
  all.insert(all.end(), entries.begin(), entries.end());
  if (all.size() > HistoryLimit) {
    // With 998 stored and 5 new entries, the first 3 of 1003 go.
    all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(HistoryLimit));
  }
  return ReplaceFile(path, all);
}

}  // namespace numbrel::cli
