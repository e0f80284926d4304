#include "demo/win/ProgramFiles.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "common/Unicode.h"
#include "demo/win/DemoRules.h"
#include "demo/win/WideText.h"

namespace numbrel::demo::win {

namespace {

/// Decodes bytes in code page into UTF-16; the empty text when it cannot.
std::u16string Decode(UINT codePage, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::u16string text(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), units);
  return text;
}

/// Starts the registration tool on controlFile; the process's handle goes to process when it
/// is asked for, else it is closed.
bool StartTool(const std::u16string& controlFile, HANDLE* process) {
  std::u16string commandLine = RegistrationCommandLine(RegistrationToolPath(), controlFile);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  // Minimized, and with the focus.
  startup.wShowWindow = SW_SHOWMINIMIZED;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &startup, &started))
    return false;
  CloseHandle(started.hThread);
  if (process != nullptr) {
    *process = started.hProcess;
  } else {
    CloseHandle(started.hProcess);
  }
  return true;
}

}  // namespace

std::u16string ApplicationFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return u".";
    if (length < path.size()) {
      std::u16string folder = FromWide(path.data(), length);
      const std::size_t slash = folder.find_last_of(u"\\/");
      if (slash == std::u16string::npos) return u".";
      folder.resize(slash);
      // A drive root keeps its backslash.
      if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
      return folder;
    }
    if (path.size() >= 32768) return u".";
    path.resize(path.size() * 2);
  }
}

std::u16string ReadWholeFile(const std::u16string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return u"the file is missing";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return u"it is a folder, not a file";
  HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return u"the file cannot be opened";
  std::u16string problem;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    problem = u"it is not an ordinary file";
  } else if (!GetFileSizeEx(file, &size)) {
    problem = u"the file's size cannot be read";
  } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
    problem = u"the file is larger than " + std::u16string(u"16 MiB");
  } else {
    try {
      bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      problem = u"the file does not fit in memory";
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD read = 0;
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      if (!ReadFile(file, bytes.data() + done, piece, &read, nullptr) || read == 0) break;
      done += read;
    }
    if (problem.empty() && done != bytes.size()) problem = u"the file cannot be read";
  }
  CloseHandle(file);
  if (!problem.empty()) bytes.clear();
  return problem;
}

bool IsListedFile(const std::u16string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(path), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  constexpr DWORD notNormal = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & notNormal) == 0;
}

SampleRead ReadSample(const std::u16string& path) {
  SampleRead read;
  if (!IsListedFile(path)) return read;
  read.Result = SampleRead::Outcome::Refused;
  std::string bytes;
  read.Problem = ReadWholeFile(path, MaxSampleSize, bytes);
  if (!read.Problem.empty()) return read;
  std::string_view text = bytes;
  const SampleEncoding encoding = SampleEncodingOf(text);
  std::string problem;
  if (encoding == SampleEncoding::CodePage) {
    const std::string invalid = "bytes not valid in code page " + std::to_string(GetACP());
    problem = NotTextReason(
        text,
        [](std::string_view line) {
          return line.empty() || line.size() > static_cast<std::size_t>(INT_MAX) ||
                 MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, line.data(),
                                     static_cast<int>(line.size()), nullptr, 0) > 0;
        },
        invalid);
  } else {
    if (encoding == SampleEncoding::Utf8WithMark) text.remove_prefix(3);
    problem = NotTextReason(text, [](std::string_view line) { return IsValidUtf8(line); }, "malformed UTF-8");
  }
  if (!problem.empty()) {
    read.Problem = FromUtf8(problem);
    return read;
  }
  read.Result = SampleRead::Outcome::Read;
  read.Lines = ToSampleLines(encoding == SampleEncoding::CodePage ? Decode(CP_ACP, text) : FromUtf8(text));
  return read;
}

std::u16string RegistrationToolPath() {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  std::u16string path;
  if (length > 0 && length < MAX_PATH) {
    path = FromWide(system, length);
    path += u'\\';
  }
  return path + u"regsvr32.exe";
}

bool StartRegistration(const std::u16string& controlFile) { return StartTool(controlFile, nullptr); }

bool RegisterAndWait(const std::u16string& controlFile, unsigned timeoutMs) {
  HANDLE process = nullptr;
  if (!StartTool(controlFile, &process)) return false;
  const bool finished = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  DWORD exitCode = 1;
  if (finished) GetExitCodeProcess(process, &exitCode);
  if (!finished) TerminateProcess(process, 1);
  CloseHandle(process);
  return finished && exitCode == 0;
}

}  // namespace numbrel::demo::win
