#pragma once
// The font of the demo window: a Song (Ming) face at 9 points, whose line height is the 180
// twips the labels of the layout are drawn for.

#include <windows.h>

#include <string>

namespace numbrel::demo::win {

inline constexpr int FontPointSize = 9;

/// Returns the face of the window's font: SimSun, the Song face of Chinese Windows, or where
/// that is missing (wine without Windows fonts) the first Song or CJK face the system has.
std::u16string ChooseFontFace();

/// Creates the window's font in face for a screen of dpiY dots per inch.
HFONT CreateWindowFont(const std::u16string& face, int dpiY);

}  // namespace numbrel::demo::win
