#pragma once
// The layout of the demo window Form1: its client area and every control on it, in twips, and
// the conversion of twips into the screen's pixels.

#include <array>
#include <string_view>

namespace numbrel::demo {

/// The kinds of control that Form1 holds.
enum class ControlKind { Label, TextBox, Button };

/// The scroll bars of a text box.
enum class ScrollBars { None, Vertical, Both };

/// One control of Form1. Positions count from the top left corner of the client area; a label
/// sizes itself to its caption, so its Width and Height are the size it has in the window's
/// font at design time.
struct ControlPlacement {
  std::u16string_view Name;
  ControlKind Kind;
  std::u16string_view Caption;
  int Left;
  int Top;
  int Width;
  int Height;
  ScrollBars Bars;
  bool ReadOnly;
  int TabIndex;
};

inline constexpr std::u16string_view FormCaption = u"Numbrel 范例程式";
inline constexpr int ClientWidthTwips = 7620;
inline constexpr int ClientHeightTwips = 5685;

/// The caption of Label2: the heading, seventeen spaces and the credit line.
inline constexpr std::u16string_view UsageLabelCaption =
    u"使用说明：)                 制作：Numbrel 开发组 (3.05)";
static_assert(UsageLabelCaption.substr(6, 17) == u"                 " &&
                  UsageLabelCaption[23] != u' ',
              "seventeen spaces stand between the heading and the credit line");

/// The extent of the hosted control, in twips (invisible at run time; kept for its layout).
inline constexpr int ControlExtentTwips = 660;

/// Every control of Form1 except the hosted Numbrel1, in the order the window creates them.
/// The captions of Command2 and Command3 hold two ideographic spaces (U+3000).
// clang-format off
inline constexpr std::array<ControlPlacement, 12> FormControls = {{
    {u"Label1", ControlKind::Label, u"表达式编辑窗口：", 120, 180, 1440, 180, ScrollBars::None, false, 6},
    {u"Text1", ControlKind::TextBox, u"", 120, 360, 6015, 2055, ScrollBars::Both, false, 3},
    {u"Label4", ControlKind::Label, u"变量列表查看窗口：", 120, 2535, 1620, 180, ScrollBars::None, false, 4},
    {u"textVar", ControlKind::TextBox, u"", 120, 2775, 6015, 735, ScrollBars::Vertical, true, 0},
    {u"Label2", ControlKind::Label, UsageLabelCaption, 120, 3615, 5115, 195, ScrollBars::None, false, 5},
    {u"Text3", ControlKind::TextBox, u"", 120, 3840, 6015, 1695, ScrollBars::Both, true, 1},
    {u"Command1", ControlKind::Button, u"开始计算", 6240, 360, 1335, 375, ScrollBars::None, false, 2},
    {u"Command6", ControlKind::Button, u"简单例子", 6240, 1020, 1335, 375, ScrollBars::None, false, 10},
    {u"Command7", ControlKind::Button, u"复杂例子", 6240, 1440, 1335, 375, ScrollBars::None, false, 11},
    {u"Command4", ControlKind::Button, u"查看单个变量", 6240, 2760, 1335, 375, ScrollBars::None, false, 9},
    {u"Command2", ControlKind::Button, u"关\u3000\u3000于", 6240, 4680, 1335, 375, ScrollBars::None, false, 7},
    {u"Command3", ControlKind::Button, u"退\u3000\u3000出", 6240, 5160, 1335, 375, ScrollBars::None, false, 8},
}};
// clang-format on
static_assert(FormControls.size() == 12, "Form1 holds six labels and text boxes and six buttons");

/// Returns the number of pixels that twips cover on a screen of logicalDpi dots per inch:
/// 15 twips a pixel at 96 dots per inch, scaled in proportion, rounded to the nearest pixel.
int TwipsToPixels(int twips, double logicalDpi);

}  // namespace numbrel::demo
