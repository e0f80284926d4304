// The tool's system layer on Windows. File names and the command line are UTF-16 there; the
// tool works in UTF-8 and converts at this boundary. A console is written with WriteConsoleW,
// so that Chinese results show whatever the console's code page is; pipes and files get the
// UTF-8 bytes unchanged, as on Linux.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <string>

#include "cli/Platform.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = FromUtf8(utf8);
  return std::wstring(units.begin(), units.end());
}

// The part of a console's text that ends inside a UTF-8 sequence, kept for the next write.
std::string& PendingConsoleBytes(std::FILE* stream) {
  static std::string output;
  static std::string error;
  return stream == stderr ? error : output;
}

HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return nullptr;
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0 ? reinterpret_cast<HANDLE>(handle)
                                                                       : nullptr;
}

// The length of the longest front of text that ends on a character boundary: a last UTF-8
// sequence that is not complete yet is left over.
std::size_t CompleteLength(std::string_view text) {
  std::size_t start = text.size();
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) != 0x80) {
      start = text.size() - back;
      const int length = Utf8SequenceLength(byte);
      return length > static_cast<int>(back) ? start : text.size();
    }
  }
  return text.size();
}

bool WriteToConsole(HANDLE console, std::FILE* stream, std::string_view text) {
  std::string& pending = PendingConsoleBytes(stream);
  pending.append(text);
  const std::size_t complete = CompleteLength(pending);
  std::u16string units;
  if (!TryFromUtf8(std::string_view(pending).substr(0, complete), units)) {
    units = FromUtf8(std::string_view(pending).substr(0, complete));
  }
  pending.erase(0, complete);
  const auto* data = reinterpret_cast<const wchar_t*>(units.data());
  std::size_t left = units.size();
  while (left > 0) {
    const DWORD piece = static_cast<DWORD>(left < 8192 ? left : 8192);
    DWORD written = 0;
    if (WriteConsoleW(console, data, piece, &written, nullptr) == 0 || written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

ssize_t ReadBytes(int descriptor, char* buffer, std::size_t size) {
  const unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
  return _read(descriptor, buffer, count);
}

bool IsTerminal(int descriptor) {
  const intptr_t handle = _get_osfhandle(descriptor);
  DWORD mode = 0;
  return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

bool IsConsole(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

bool WriteText(std::FILE* stream, std::string_view text) {
  if (HANDLE console = ConsoleOf(stream); console != nullptr) {
    std::fflush(stream);
    return WriteToConsole(console, stream, text);
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::FILE* OpenForReading(const std::string& name) { return _wfopen(Wide(name).c_str(), L"rb"); }

int CheckReadableName(const std::string& name) {
  const std::wstring wide = Wide(name);
  struct _stat64 status {};
  if (_wstat64(wide.c_str(), &status) != 0) return errno;
  if ((status.st_mode & _S_IFMT) == _S_IFDIR) return EISDIR;
  if (_waccess(wide.c_str(), 4) != 0) return errno;
  return 0;
}

void PrepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view argument(wide[i]);
    const std::u16string units(argument.begin(), argument.end());
    arguments.push_back(ToUtf8(units));
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace numbrel::cli
