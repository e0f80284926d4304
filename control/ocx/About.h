#pragma once
// The about command: the product page, opened by the desktop's opener.

namespace numbrel::control {

/// The environment variable that overrides the product page's address.
inline constexpr const char* AboutAddressVariable = "NUMBREL_ABOUT_URL";
/// The environment variable that names another opener program (tests use it).
inline constexpr const char* OpenerVariable = "NUMBREL_OPENER";
inline constexpr const char* DefaultAboutAddress = "https://www.example.org/numbrel/";
inline constexpr const char* DefaultOpener = "xdg-open";

/// Starts the opener, found through PATH unless its name holds a "/", as a process of its
/// own in a session of its own, with the address as its single argument and no shell between.
/// Returns without waiting for it and leaves no child process behind; reports nothing, also
/// when the opener cannot be started.
void OpenProductPage();

}  // namespace numbrel::control
