#pragma once
// The about command: the product page, opened by the desktop's opener.

#include <string>
#include <string_view>

namespace numbrel::control {

/// The environment variable that overrides the product page's address.
inline constexpr const char* AboutAddressVariable = "NUMBREL_ABOUT_URL";
/// The environment variable that names another opener program (tests use it).
inline constexpr const char* OpenerVariable = "NUMBREL_OPENER";
/// The address opened when no manual page is found beside the control file.
inline constexpr const char* DefaultAboutAddress = "https://www.example.org/numbrel/";
inline constexpr const char* DefaultOpener = "xdg-open";

/// Where the HTML manual lies, relative to the folder of the control file: installed (the
/// build computes the path from the install folders), and in the build folder. The first one
/// that exists is the product page.
inline constexpr const char* InstalledManual = NUMBREL_INSTALLED_MANUAL;
inline constexpr const char* BuildTreeManual = "doc/numbrel.html";

/// Returns whether address is one the opener may be given: an absolute URL of the scheme
/// http, https or file (letter case ignored) without control characters. Such an address
/// starts with a letter, so no opener can take it for an option.
bool IsOpenableAddress(std::string_view address);

/// Returns the product page: the file URL of the first manual page that exists, else
/// DefaultAboutAddress.
std::string DefaultProductPage();

/// Starts the opener, found through PATH unless its name holds a "/", as a process of its
/// own in a session of its own, with the address ($NUMBREL_ABOUT_URL, else
/// DefaultProductPage()) as its single argument and no shell between; starts nothing when the
/// address is not openable. Returns without waiting for the opener and leaves no child process
/// behind; reports nothing, also when the opener cannot be started.
void OpenProductPage();

}  // namespace numbrel::control
