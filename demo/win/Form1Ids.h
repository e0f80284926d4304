#pragma once
// What the Windows demo window shows of itself to the programs that look at it from outside
// (its tests): its window class, and the control identifier of each control of the layout.

#include <cstddef>
#include <string_view>

#include "demo/FormLayout.h"

namespace numbrel::demo::win {

/// The window class of Form1.
inline constexpr wchar_t Form1ClassName[] = L"NumbrelDemoForm1";

/// The first control identifier: FormControls[i] has FirstControlId + i. Identifiers below it
/// stay free for the dialog keys (1 is OK, 2 is Cancel).
inline constexpr int FirstControlId = 101;

/// Returns the control identifier of the control named name, or 0.
constexpr int ControlId(std::u16string_view name) {
  for (std::size_t i = 0; i < FormControls.size(); ++i) {
    if (FormControls[i].Name == name) return FirstControlId + static_cast<int>(i);
  }
  return 0;
}

}  // namespace numbrel::demo::win
