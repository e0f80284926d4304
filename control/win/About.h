#pragma once
// The about command on Windows: the product page, opened by the shell.

#include <windows.h>

#include <string>
#include <string_view>

namespace numbrel::control::win {

/// The environment variable that overrides the product page's address.
inline constexpr const char* AboutAddressVariable = "NUMBREL_ABOUT_URL";
/// The address opened when no manual page lies beside the control file.
inline constexpr const char* DefaultAboutAddress = "https://www.example.org/numbrel/";
/// Where the HTML manual lies, relative to the folder of Numbrel.ocx.
inline constexpr const wchar_t* ManualBesideControl = L"doc\\numbrel.html";

/// Returns whether the shell may be given address: an http, https or file URL, or an absolute
/// path (with a drive letter or a server name), without control characters. Nothing that the
/// shell would take for a program to start.
bool IsOpenableAddress(std::string_view address);

/// The product page: $NUMBREL_ABOUT_URL when set, else the manual beside the control file when
/// it exists, else DefaultAboutAddress.
std::string ProductPage();

/// Asks the shell to open the product page (ShellExecuteA, "open", show command 5), owned by
/// window; does nothing when the address is not openable, and reports nothing.
void OpenProductPage(HWND window);

}  // namespace numbrel::control::win
