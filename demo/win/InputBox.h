#pragma once
// The input box of the demo window: a small modal dialog with a prompt, a title, a text field,
// OK and Cancel.

#include <windows.h>

#include <string>

namespace numbrel::demo::win {

/// Shows the input box over owner, in the font face at pointSize points, and returns what was
/// typed when OK is pressed; Cancel, Escape and the close box give the empty text.
std::u16string InputBox(HWND owner, const std::u16string& prompt, const std::u16string& title,
                        const std::u16string& face, int pointSize);

}  // namespace numbrel::demo::win
