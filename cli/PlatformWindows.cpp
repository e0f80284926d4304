// The tool's system layer on Windows. File names and the command line are UTF-16 there; the
// tool works in UTF-8 and converts at this boundary. A console is written with WriteConsoleW,
// so that Chinese results show whatever the console's code page is; pipes and files get the
// UTF-8 bytes unchanged, as on Linux.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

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

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  const auto blank = [](char16_t unit) { return unit == u' ' || unit == u'\t'; };
  std::size_t at = 0;
  // The program name: up to the next quote when it begins with one (no escapes), otherwise up
  // to the first white space.
  if (at < line.size() && line[at] == u'"') {
    const std::size_t closing = line.find(u'"', at + 1);
    at = closing == std::u16string_view::npos ? line.size() : closing + 1;
  } else {
    while (at < line.size() && !blank(line[at])) ++at;
  }
  std::vector<std::u16string> arguments;
  for (;;) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at >= line.size()) break;
    std::u16string argument;
    // The quotes seen in the current group: 0 outside, 1 inside, 2 just after its closing one.
    int quotes = 0;
    while (at < line.size() && (quotes == 1 || !blank(line[at]))) {
      if (line[at] == u'\\') {
        std::size_t backslashes = 0;
        while (at < line.size() && line[at] == u'\\') ++backslashes, ++at;
        if (at < line.size() && line[at] == u'"') {
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument += u'"';
            ++at;
          }
        } else {
          argument.append(backslashes, u'\\');
        }
        continue;
      }
      if (line[at] == u'"') {
        // A run of quotes: each one moves the count on, and a third is a literal quote.
        while (at < line.size() && line[at] == u'"') {
          if (++quotes == 3) {
            argument += u'"';
            quotes = 0;
          }
          ++at;
        }
        if (quotes == 2) quotes = 0;
        continue;
      }
      argument += line[at++];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<std::string> CommandLineArguments(int, char**) {
  const wchar_t* line = GetCommandLineW();
  const std::wstring_view wide(line == nullptr ? L"" : line);
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitCommandLine(std::u16string(wide.begin(), wide.end()))) {
    arguments.push_back(ToUtf8(argument));
  }
  return arguments;
}

}  // namespace numbrel::cli
