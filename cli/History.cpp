#include "cli/History.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Unicode.h"
#if !defined(_WIN32)
#include "common/FileAccess.h"
#endif

namespace numbrel::cli {
namespace {

// The infix of the history's temporary files: "history.tmp.XXXXXX".
constexpr std::string_view TemporaryInfix = ".tmp.";

// The file system's name of a path the tool holds in UTF-8 (Windows) or as bytes (elsewhere).
std::filesystem::path FileSystemPath(const std::string& path) {
#if defined(_WIN32)
  const std::u16string units = FromUtf8(path);
  return std::filesystem::path(std::wstring(units.begin(), units.end()));
#else
  return std::filesystem::path(path);
#endif
}

std::string LockWaitText(std::chrono::milliseconds lockWait) {
  return std::to_string(lockWait.count() / 1000) + " s";
}

#if defined(_WIN32)

// Holds an exclusive lock on a lock file for as long as it lives; a lock another process keeps
// is waited for at most lockWait.
class FileLock {
 public:
  FileLock(const std::string& path, std::chrono::milliseconds lockWait)
      : handle_(CreateFileW(FileSystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) {
      problem_ = "cannot open the lock file " + path;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    for (;;) {
      OVERLAPPED whole{};
      if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                     &whole) != 0) {
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        problem_ = "another session has held the lock " + path + " for " + LockWaitText(lockWait);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~FileLock() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  const std::string& Problem() const { return problem_; }

 private:
  HANDLE handle_;
  std::string problem_;
};

// Windows has no named pipes or devices among file names, nor links that need following here.
std::string Target(const std::string& path) { return path; }

std::string NotRegularReason(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return {};
  return "not a regular file";
}

// Reads the file at target into text; 0, ENOENT, or another errno with reason filled in.
int ReadText(const std::string& target, std::string& text, std::string& reason) {
  const std::filesystem::path file = FileSystemPath(target);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return ENOENT;
  if (const std::string kind = NotRegularReason(target); !kind.empty()) {
    reason = kind;
    return EINVAL;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error && size > MaxHistoryBytes) {
    reason = "larger than the limit of " + std::to_string(MaxHistoryBytes) + " bytes";
    return EFBIG;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    reason = "cannot be opened";
    return EACCES;
  }
  text.assign(std::istreambuf_iterator<char>(in), {});
  if (text.size() > MaxHistoryBytes) {
    reason = "larger than the limit of " + std::to_string(MaxHistoryBytes) + " bytes";
    return EFBIG;
  }
  return 0;
}

// Writes text to a new file beside target and puts it in target's place; empty, or why not.
std::string ReplaceText(const std::string& target, const std::string& text) {
  const std::filesystem::path file = FileSystemPath(target);
  std::filesystem::path temporary = file;
  temporary += L".tmp." + std::to_wstring(GetCurrentProcessId());
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    written = static_cast<bool>(out);
  }
  if (!written || MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return "cannot write the new file";
  }
  return {};
}

#else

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
      problem_ = "another session has held the lock " + path + " for " + LockWaitText(lockWait);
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

// Writing goes through symbolic links to their target, which is what is replaced; empty when
// the links loop.
std::string Target(const std::string& path) { return files::FollowLinks(path); }

std::string NotRegularReason(const std::string& path) { return files::NotRegularReason(path); }

int ReadText(const std::string& target, std::string& text, std::string& reason) {
  files::FileRead file = files::ReadRegularFile(target, MaxHistoryBytes);
  reason = std::move(file.Reason);
  text = std::move(file.Text);
  return file.Error;
}

std::string ReplaceText(const std::string& target, const std::string& text) {
  const files::FileWrite written = files::WriteFileAtomically(target, text, 0600);
  return written.Error == 0 ? std::string() : written.Reason;
}

#endif

// Returns the entries of a history file's text: its lines that are entries, the newest
// HistoryLimit of them.
std::vector<std::string> EntriesOf(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
#if defined(_WIN32)
    if (line.ends_with('\r')) line.remove_suffix(1);
#endif
    if (line.empty() || line.find('\0') != std::string_view::npos || !IsValidUtf8(line)) continue;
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
  std::string text;
  std::string reason;
  const int error = ReadText(target, text, reason);
  if (error == ENOENT) return load;
  if (error != 0) {
    load.Problem = "cannot read the history " + path + ": " + reason;
    return load;
  }
  load.Entries = EntriesOf(text);
  return load;
}

// Removes the temporary files that a writer which died under the lock left beside target.
void RemoveLeftovers(const std::string& target) {
  const std::filesystem::path file = FileSystemPath(target);
  const std::string prefix = file.filename().string() + std::string(TemporaryInfix);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace

#if defined(_WIN32)
std::string HistoryPath() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || local[0] == L'\0') return "";
  const std::wstring_view folder(local);
  return ToUtf8(std::u16string(folder.begin(), folder.end())) + "\\numbrel\\history";
}
#else
std::string HistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/numbrel/history";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/numbrel/history";
}
#endif

HistoryLoad LoadHistory(const std::string& path) {
  if (path.empty()) return {};
  return LoadFrom(Target(path), path);
}

std::string AppendHistory(const std::string& path, const std::vector<std::string>& entries,
                          std::chrono::milliseconds lockWait) {
  if (entries.empty()) return {};
  if (path.empty()) return "no place for the history: its base folder is not set";
  const std::string target = Target(path);
  if (target.empty()) return "the history " + path + " is a loop of symbolic links";
  const std::filesystem::path folder = FileSystemPath(target).parent_path();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return "cannot make the folder " + folder.string() + ": " + made.message();
  if (const std::string reason = NotRegularReason(target); !reason.empty()) {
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
  if (const std::string failed = ReplaceText(target, text); !failed.empty()) {
    return "cannot write the history " + path + ": " + failed;
  }
  return {};
}

}  // namespace numbrel::cli
