// The about command: finds the product page and hands it to the shell.

#include "control/win/About.h"

#include <shellapi.h>

#include <vector>

#include "control/core/AboutAddress.h"
#include "control/win/Module.h"

namespace numbrel::control::win {
namespace {

// Compares ASCII ranges directly, so the result does not depend on the locale.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The path in the 8-bit code page that ShellExecuteA reads, or empty when a character of it
// has no form there (the short form of the path is tried then).
std::string InCodePage(const std::wstring& path) {
  const auto convert = [](const std::wstring& wide) -> std::string {
    if (wide.empty()) return {};
    BOOL lost = FALSE;
    // The length of -1 makes the size include the final null, which is cut off below: ten
    // single-byte characters give 11. WC_NO_BEST_FIT_CHARS reports a character without an exact
    // form as lost instead of replacing it with a similar one.
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lost);
    if (size <= 0 || lost) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, text.data(), size, nullptr, &lost);
    text.resize(static_cast<std::size_t>(size - 1));
    return lost ? std::string() : text;
  };
  std::string text = convert(path);
  if (!text.empty()) return text;
  std::wstring shortPath(MAX_PATH, L'\0');
  const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length written, so the buffer holds no
  // usable path.
  if (length == 0 || length >= MAX_PATH) return {};
  shortPath.resize(length);
  return convert(shortPath);
}

}  // namespace

// Control characters rule out every form of address. "C:\a" passes, but "C:\" alone is too short;
// a server path needs a third character other than a backslash.
bool IsOpenableAddress(std::string_view address) {
  if (HasControlCharacter(address)) return false;
  if (IsOpenableUrl(address)) return true;
  const bool drivePath = address.size() > 3 && IsLetter(address[0]) && address[1] == ':' && address[2] == '\\';
  const bool serverPath = address.size() > 2 && address[0] == '\\' && address[1] == '\\' && address[2] != '\\';
  return drivePath || serverPath;
}

std::string ProductPage() {
  const DWORD size = ::GetEnvironmentVariableA(AboutAddressVariable, nullptr, 0);
  // The size includes the final null, so 1 means an empty value, which is treated like an unset
  // one.
  if (size > 1) {
    std::string address(size, '\0');
    const DWORD length = ::GetEnvironmentVariableA(AboutAddressVariable, address.data(), size);
    // The second call returns the length without the null; a value that grew in between gives at
    // least size and is passed over.
    if (length > 0 && length < size) {
      address.resize(length);
      return address;
    }
  }
  std::wstring path = ModulePath();
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) {
    path.resize(slash + 1);
    path += ManualBesideControl;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A folder with the manual's name does not count.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      std::string page = InCodePage(path);
      if (!page.empty()) return page;
    }
  }
  return DefaultAboutAddress;
}

void OpenProductPage(HWND window) {
  const std::string address = ProductPage();
  // The check applies whichever source the address came from, and a refused one opens nothing.
  if (!IsOpenableAddress(address)) return;
  ::ShellExecuteA(window, "open", address.c_str(), "", "", SW_SHOW);
}

}  // namespace numbrel::control::win
