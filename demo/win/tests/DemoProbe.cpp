// demo-probe: looks at a running NumbrelDemo window from outside, as the check under wine
// needs it. Every answer goes to standard output as UTF-8; the exit status is 0 on success,
// 1 when a check finds a difference and 2 when the window is not there.
//
//   demo-probe origin          the client area's top left corner on the screen and the
//                              screen's resolution: "X Y DPIX DPIY"
//   demo-probe frame           the window with its frame on the screen: "LEFT TOP WIDTH HEIGHT"
//   demo-probe text NAME       the text of the control NAME of the layout (WM_GETTEXT)
//   demo-probe focus           the name of the control of the layout that has the focus
//   demo-probe boxes           one line per dialog of the demo's process that is on the screen:
//                              "owned" or "unowned" (by the window), TAB, its caption, TAB, its
//                              texts joined by " | ", TAB, its window handle; a line break in a
//                              text shows as "\n"
//   demo-probe check-layout    compares the window with its layout: frame, client area, the
//                              place, size, kind, caption and settings of every control, the
//                              font, the tab order, the focus and the usage manual

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "demo/FormLayout.h"
#include "docs/UsageText.h"
#include "demo/win/DemoRules.h"
#include "demo/win/Form1Ids.h"
#include "demo/win/WideText.h"
#include "demo/win/WindowFont.h"

namespace {

using numbrel::demo::ControlKind;
using numbrel::demo::ControlPlacement;
using numbrel::demo::FormControls;
using numbrel::demo::ScrollBars;
using numbrel::demo::TwipsToPixels;
using namespace numbrel::demo::win;

void Print(const std::string& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Print(const std::u16string& text) { Print(numbrel::ToUtf8(text)); }

std::u16string TextOf(HWND window) {
  // WM_GETTEXT, which works across processes, as a test program reads another's controls.
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT got = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::u16string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return FromWide(name);
}

/// Returns the demo's window once it is on the screen.
HWND FindForm() {
  const std::u16string caption(numbrel::demo::FormCaption);
  HWND form = FindWindowW(Form1ClassName, Wide(caption));
  return form != nullptr && IsWindowVisible(form) ? form : nullptr;
}

struct Problems {
  int Count = 0;
  void Add(const std::u16string& what) {
    ++Count;
    Print(what + u"\n");
  }
};

std::u16string Number(long value) { return numbrel::FromUtf8(std::to_string(value)); }

void Expect(Problems& problems, const std::u16string& what, long seen, long wanted) {
  if (seen != wanted) problems.Add(what + u": " + Number(seen) + u", wanted " + Number(wanted));
}

void Expect(Problems& problems, const std::u16string& what, bool seen, bool wanted) {
  if (seen != wanted) problems.Add(what + (wanted ? u": missing" : u": present"));
}

int CheckLayout(HWND form) {
  Problems problems;
  HDC screen = GetDC(nullptr);
  const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const auto x = [dpiX](int twips) { return static_cast<long>(TwipsToPixels(twips, dpiX)); };
  const auto y = [dpiY](int twips) { return static_cast<long>(TwipsToPixels(twips, dpiY)); };

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE));
  Expect(problems, u"Form1 caption bar", (style & WS_CAPTION) == WS_CAPTION, true);
  Expect(problems, u"Form1 system menu", (style & WS_SYSMENU) != 0, true);
  Expect(problems, u"Form1 minimize button", (style & WS_MINIMIZEBOX) != 0, true);
  Expect(problems, u"Form1 maximize button", (style & WS_MAXIMIZEBOX) != 0, false);
  Expect(problems, u"Form1 sizing border", (style & WS_THICKFRAME) != 0, false);
  RECT client;
  GetClientRect(form, &client);
  Expect(problems, u"Form1 client width", client.right, x(numbrel::demo::ClientWidthTwips));
  Expect(problems, u"Form1 client height", client.bottom, y(numbrel::demo::ClientHeightTwips));
  RECT frame;
  GetWindowRect(form, &frame);
  const long offsetX = (frame.left + frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
  const long offsetY = (frame.top + frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
  if (std::abs(offsetX) > 1 || std::abs(offsetY) > 1)
    problems.Add(u"Form1 is not in the centre of the screen");

  // The font's handle belongs to the window's process: the labels are measured in a font made
  // here from the same face and size, so that a label in another font shows in its width.
  const std::u16string face = ChooseFontFace();
  HFONT font = CreateWindowFont(face, dpiY);
  HDC measure = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(measure, font);
  for (const ControlPlacement& placement : FormControls) {
    const std::u16string name(placement.Name);
    HWND control = GetDlgItem(form, ControlId(placement.Name));
    if (control == nullptr) {
      problems.Add(name + u": missing");
      continue;
    }
    RECT area;
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&area), 2);
    Expect(problems, name + u" left", area.left, x(placement.Left));
    Expect(problems, name + u" top", area.top, y(placement.Top));
    const auto controlStyle = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const std::u16string kind = ClassOf(control);
    switch (placement.Kind) {
      case ControlKind::Label: {
        if (kind != u"Static") problems.Add(name + u": a " + kind + u", not a label");
        // A label sizes itself to its caption: as wide as the caption in the window's font.
        SIZE extent{};
        const std::u16string caption(placement.Caption);
        GetTextExtentPoint32W(measure, Wide(caption), static_cast<int>(caption.size()), &extent);
        Expect(problems, name + u" width", area.right - area.left, extent.cx);
        Expect(problems, name + u" height", area.bottom - area.top, extent.cy);
        break;
      }
      case ControlKind::TextBox:
        if (kind != u"Edit") problems.Add(name + u": a " + kind + u", not a text box");
        Expect(problems, name + u" several lines", (controlStyle & ES_MULTILINE) != 0, true);
        Expect(problems, name + u" vertical scroll bar", (controlStyle & WS_VSCROLL) != 0, true);
        Expect(problems, name + u" horizontal scroll bar", (controlStyle & WS_HSCROLL) != 0,
               placement.Bars == ScrollBars::Both);
        Expect(problems, name + u" read-only", (controlStyle & ES_READONLY) != 0, placement.ReadOnly);
        Expect(problems, name + u" width", area.right - area.left, x(placement.Width));
        Expect(problems, name + u" height", area.bottom - area.top, y(placement.Height));
        break;
      case ControlKind::Button:
        if (kind != u"Button") problems.Add(name + u": a " + kind + u", not a button");
        Expect(problems, name + u" width", area.right - area.left, x(placement.Width));
        Expect(problems, name + u" height", area.bottom - area.top, y(placement.Height));
        break;
    }
    if (placement.Kind != ControlKind::TextBox && TextOf(control) != placement.Caption)
      problems.Add(name + u": caption «" + TextOf(control) + u"»");
  }
  SelectObject(measure, previous);
  DeleteDC(measure);
  DeleteObject(font);
  Print(u"font " + face + u"\n");

  // The tab order: the controls that take the focus, by their tab indexes.
  std::vector<const ControlPlacement*> order;
  for (const ControlPlacement& placement : FormControls) {
    if (placement.Kind != ControlKind::Label) order.push_back(&placement);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](auto* a, auto* b) { return a->TabIndex < b->TabIndex; });
  HWND stop = GetNextDlgTabItem(form, nullptr, FALSE);
  for (const ControlPlacement* placement : order) {
    if (stop != GetDlgItem(form, ControlId(placement->Name))) {
      problems.Add(u"tab order: " + std::u16string(placement->Name) + u" is not next");
      break;
    }
    stop = GetNextDlgTabItem(form, stop, FALSE);
  }
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
  if (thread.hwndFocus != GetDlgItem(form, ControlId(u"textVar")))
    problems.Add(u"the focus is not on textVar");
  if (TextOf(GetDlgItem(form, ControlId(u"Text3"))) != ToCrLfText(numbrel::FromUtf8(numbrel::manual::DemoUsageText())))
    problems.Add(u"Text3 does not hold the usage manual");
  return problems.Count == 0 ? 0 : 1;
}

struct BoxSearch {
  HWND Form;
  DWORD Process;
  std::u16string Lines;
};

/// Returns text on one line: CR LF, CR and LF each become "\n".
std::u16string OneLine(std::u16string_view text) {
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      line += u"\\n";
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

BOOL CALLBACK NoteChildText(HWND child, LPARAM parts) {
  if (ClassOf(child) == u"Static") {
    const std::u16string text = OneLine(TextOf(child));
    if (!text.empty()) {
      auto& joined = *reinterpret_cast<std::u16string*>(parts);
      if (!joined.empty()) joined += u" | ";
      joined += text;
    }
  }
  return TRUE;
}

BOOL CALLBACK NoteBox(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<BoxSearch*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.Process || !IsWindowVisible(window) || ClassOf(window) != u"#32770")
    return TRUE;
  std::u16string texts;
  EnumChildWindows(window, NoteChildText, reinterpret_cast<LPARAM>(&texts));
  search.Lines += GetWindow(window, GW_OWNER) == search.Form ? u"owned\t" : u"unowned\t";
  search.Lines += OneLine(TextOf(window)) + u"\t" + texts + u"\t" +
                  Number(static_cast<long>(reinterpret_cast<INT_PTR>(window))) + u"\n";
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Print(std::string("usage: demo-probe origin|frame|text NAME|boxes|check-layout\n"));
    return 2;
  }
  const std::string command = argv[1];
  HWND form = FindForm();
  if (form == nullptr) {
    Print(std::string("no window\n"));
    return 2;
  }
  if (command == "origin") {
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    HDC screen = GetDC(nullptr);
    Print(std::to_string(origin.x) + ' ' + std::to_string(origin.y) + ' ' +
          std::to_string(GetDeviceCaps(screen, LOGPIXELSX)) + ' ' +
          std::to_string(GetDeviceCaps(screen, LOGPIXELSY)) + '\n');
    ReleaseDC(nullptr, screen);
    return 0;
  }
  if (command == "frame") {
    RECT frame;
    GetWindowRect(form, &frame);
    Print(std::to_string(frame.left) + ' ' + std::to_string(frame.top) + ' ' +
          std::to_string(frame.right - frame.left) + ' ' + std::to_string(frame.bottom - frame.top) + '\n');
    return 0;
  }
  if (command == "text" && argc == 3) {
    HWND control = GetDlgItem(form, ControlId(numbrel::FromUtf8(argv[2])));
    if (control == nullptr) return 2;
    Print(TextOf(control));
    return 0;
  }
  if (command == "focus") {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
    const int id = thread.hwndFocus != nullptr ? GetDlgCtrlID(thread.hwndFocus) : 0;
    const int index = id - FirstControlId;
    if (GetParent(thread.hwndFocus) != form || index < 0 || index >= static_cast<int>(FormControls.size())) {
      Print(std::string("none\n"));
      return 0;
    }
    Print(std::u16string(FormControls[static_cast<std::size_t>(index)].Name) + u"\n");
    return 0;
  }
  if (command == "boxes") {
    BoxSearch search{form, 0, {}};
    GetWindowThreadProcessId(form, &search.Process);
    EnumWindows(NoteBox, reinterpret_cast<LPARAM>(&search));
    Print(search.Lines);
    return 0;
  }
  if (command == "check-layout") return CheckLayout(form);
  Print(std::string("unknown command\n"));
  return 2;
}
