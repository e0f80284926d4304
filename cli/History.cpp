#include "cli/History.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

// The file system's name of a path the tool holds in UTF-8 (Windows) or as bytes (elsewhere).
std::filesystem::path FileSystemPath(const std::string& path) {
#if defined(_WIN32)
  const std::u16string units = FromUtf8(path);
  return std::filesystem::path(std::wstring(units.begin(), units.end()));
#else
  return std::filesystem::path(path);
#endif
}

#if defined(_WIN32)
// Holds an exclusive lock on a lock file for as long as it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : handle_(CreateFileW(FileSystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    OVERLAPPED whole{};
    if (handle_ != INVALID_HANDLE_VALUE &&
        LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
  }
  ~FileLock() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Writes lines to a new file beside path and puts it in path's place.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  const std::filesystem::path target = FileSystemPath(path);
  std::filesystem::path temporary = target;
  temporary += L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    out.flush();
    written = static_cast<bool>(out);
  }
  if (!written || MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}
#else

// Holds an exclusive lock on a lock file for as long as it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX) != 0) {
      ::close(descriptor_);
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
    const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
    if (count < 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// Writes lines to a new file beside path and puts it in path's place.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const bool written = ::fchmod(descriptor, 0600) == 0 && WriteAll(descriptor, text) &&
                       ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

#endif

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

std::vector<std::string> LoadHistory(const std::string& path) {
  std::vector<std::string> entries;
  std::ifstream in(FileSystemPath(path), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) entries.push_back(std::move(line));
  }
  return entries;
}

bool AppendHistory(const std::string& path, const std::vector<std::string>& entries) {
  if (path.empty() || entries.empty()) return !path.empty();
  std::error_code ignored;
  std::filesystem::create_directories(FileSystemPath(path).parent_path(), ignored);
  const FileLock lock(path + ".lock");
  if (!lock.Held()) return false;
  std::vector<std::string> all = LoadHistory(path);
  all.insert(all.end(), entries.begin(), entries.end());
  if (all.size() > HistoryLimit) {
    all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(HistoryLimit));
  }
  return ReplaceFile(path, all);
}

}  // namespace numbrel::cli
