#include "demo/win/Form1.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "demo/FormLayout.h"
#include "docs/UsageText.h"
#include "demo/win/DemoRules.h"
#include "demo/win/Form1Ids.h"
#include "demo/win/InputBox.h"
#include "common/LayoutText.h"
#include "demo/win/ProgramFiles.h"
#include "demo/win/WideText.h"
#include "demo/win/WindowFont.h"

namespace numbrel::demo::win {

namespace {

/// How long a first registration of the control file may take before the window comes up.
constexpr unsigned FirstRegistrationTimeoutMs = 30000;
/// How often a run lets the editor paint the output so far.
constexpr DWORD PaintIntervalMs = 100;

constexpr char16_t ControlName[] = u"Numbrel1";

const std::u16string LookUpTitle = u"查看单个变量的值";
const std::u16string LookUpPrompt = u"请输入要查看的变量名：";
const std::u16string BlankNameTitle = u"提醒";
const std::u16string BlankNameText = u"变量名不可为全为空格或是为空！";
const std::u16string UnusedVariableText = u"此变量尚未参与运算，故变量列表中没有此变量！";
const std::u16string MissingSampleTitle = u"Information";
const std::u16string MissingSampleText = u"找不到例程文件！";
const std::u16string RefusedSampleText = u"例程文件不是文本，未载入：";
const std::u16string MissingControlText = u"控件 Numbrel1 无法使用，不能计算表达式：";

/// Posted to the window once it is up when it has no control, so that it says why over it.
constexpr UINT ReportMissingControl = WM_APP + 1;

/// The window's frame: a fixed single border with a caption, the system menu and a minimize
/// button; no maximize button, no sizing border.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

/// A multi-line text box hands the Tab key to the window, which moves the focus on, and selects
/// its whole text on Ctrl+A.
LRESULT CALLBACK TextBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_USERDATA));
  if (message == WM_GETDLGCODE) {
    LRESULT code = CallWindowProcW(original, box, message, wParam, lParam);
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
      code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return code;
  }
  if (message == WM_KEYDOWN && wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    SendMessageW(box, EM_SETSEL, 0, -1);
    return 0;
  }
  if (message == WM_CHAR && wParam == 1) return 0;  // the Ctrl+A character itself
  return CallWindowProcW(original, box, message, wParam, lParam);
}

/// Writes a warning line to standard error, where a program started from a console or a
/// script shows it.
void Warn(const std::u16string& text) {
  const std::string line = ToUtf8(text) + "\n";
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE)
    WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

/// The output of one run of the evaluate-all command, written at the end of the editor as it
/// grows, with the caret behind it, so that a message box of the control comes up over the
/// last lines done. Now and then the editor is painted, without taking any user input. When
/// the run ends, the editor is left as after setting its whole text: caret at the start, no
/// undo.
class EditorOutput {
 public:
  explicit EditorOutput(HWND editor) : editor_(editor), sincePaint_(GetTickCount()) {
    SetWindowTextW(editor_, L"");
  }
  ~EditorOutput() {
    SendMessageW(editor_, EM_SETSEL, 0, 0);
    SendMessageW(editor_, EM_SCROLLCARET, 0, 0);
    SendMessageW(editor_, EM_EMPTYUNDOBUFFER, 0, 0);
  }
  EditorOutput(const EditorOutput&) = delete;
  EditorOutput& operator=(const EditorOutput&) = delete;

  void Append(std::u16string_view piece) {
    const std::u16string text(piece);
    const WPARAM end = static_cast<WPARAM>(GetWindowTextLengthW(editor_));
    SendMessageW(editor_, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(editor_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(text)));
    SendMessageW(editor_, EM_SCROLLCARET, 0, 0);
    if (GetTickCount() - sincePaint_ >= PaintIntervalMs) {
      UpdateWindow(editor_);
      sincePaint_ = GetTickCount();
    }
  }

 private:
  HWND editor_;
  DWORD sincePaint_;
};

}  // namespace

Form1::Form1(HINSTANCE instance, std::u16string applicationFolder)
    : instance_(instance), applicationFolder_(std::move(applicationFolder)) {}

Form1::~Form1() {
  numbrel1_.Release();
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

bool Form1::Open(int show) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = Form1ClassName;
  if (RegisterClassExW(&windowClass) == 0) return false;

  HDC screen = GetDC(nullptr);
  dpiX_ = GetDeviceCaps(screen, LOGPIXELSX);
  dpiY_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  RECT frame{0, 0, Pixels(ClientWidthTwips, true), Pixels(ClientHeightTwips, false)};
  AdjustWindowRectEx(&frame, FormStyle, FALSE, 0);
  const std::u16string caption(FormCaption);
  window_ = CreateWindowExW(0, Form1ClassName, Wide(caption), FormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance_, this);
  if (window_ == nullptr) return false;
  CreateFont();
  CreateControls();
  CreateNumbrel1();
  Load();
  ShowWindow(window_, show);
  UpdateWindow(window_);
  // The tab order makes the variable list the first control with the focus.
  SetFocus(Control(u"textVar"));
  // A window without its control says why, over the window, once it is up.
  if (!numbrel1_.IsCreated()) PostMessageW(window_, ReportMissingControl, 0, 0);
  return true;
}

int Form1::Run() {
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

int Form1::Pixels(int twips, bool horizontal) const {
  return TwipsToPixels(twips, horizontal ? dpiX_ : dpiY_);
}

HWND Form1::Control(std::u16string_view name) const { return GetDlgItem(window_, ControlId(name)); }

void Form1::CreateFont() {
  face_ = ChooseFontFace();
  font_ = CreateWindowFont(face_, dpiY_);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void Form1::CreateControls() {
  // Created in the order of their tab indexes: the dialog keys move the focus in that order.
  std::vector<std::size_t> order(FormControls.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
    return FormControls[a].TabIndex < FormControls[b].TabIndex;
  });
  HDC measure = GetDC(window_);
  HGDIOBJ previous = SelectObject(measure, font_);
  for (const std::size_t index : order) {
    const ControlPlacement& placement = FormControls[index];
    const std::u16string caption(placement.Caption);
    const wchar_t* className = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD extended = 0;
    switch (placement.Kind) {
      case ControlKind::Label:
        className = L"STATIC";
        style |= SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS;
        break;
      case ControlKind::TextBox:
        className = L"EDIT";
        extended = WS_EX_CLIENTEDGE;
        style |= WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_VSCROLL;
        if (placement.Bars == ScrollBars::Both) style |= WS_HSCROLL | ES_AUTOHSCROLL;
        if (placement.ReadOnly) style |= ES_READONLY;
        break;
      case ControlKind::Button: style |= WS_TABSTOP | BS_PUSHBUTTON; break;
    }
    int width = Pixels(placement.Width, true);
    int height = Pixels(placement.Height, false);
    if (placement.Kind == ControlKind::Label) {
      // A label sizes itself to its caption.
      SIZE extent{};
      GetTextExtentPoint32W(measure, Wide(caption), static_cast<int>(caption.size()), &extent);
      width = extent.cx;
      height = extent.cy;
    }
    HWND control = CreateWindowExW(
        extended, className, Wide(caption), style, Pixels(placement.Left, true),
        Pixels(placement.Top, false), width, height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + static_cast<int>(index))),
        instance_, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // A label's line may reach down into the text box below it (a face with a large line
    // height): it lies under its neighbours, which keep their borders.
    if (placement.Kind == ControlKind::Label)
      SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (placement.Kind == ControlKind::TextBox) {
      // No limit but memory on what a text box holds.
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
      SetWindowLongPtrW(control, GWLP_USERDATA, GetWindowLongPtrW(control, GWLP_WNDPROC));
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextBoxProc));
    }
  }
  SelectObject(measure, previous);
  ReleaseDC(window_, measure);
  const std::u16string usage = ToCrLfText(FromUtf8(manual::DemoUsageText()));
  SetWindowTextW(Control(u"Text3"), Wide(usage));
}

void Form1::CreateNumbrel1() {
  const std::u16string layoutPath = PathBesideProgram(applicationFolder_, LayoutFileName);
  std::string bytes;
  std::u16string problem = ReadWholeFile(layoutPath, layout::MaxLayoutSize, bytes);
  layout::LayoutRead read;
  if (problem.empty()) {
    read = layout::ParseLayout(bytes);
    if (!read.Ok()) problem = FromUtf8(read.Error);
  }
  const layout::LayoutObject* saved = problem.empty() ? read.Find(ControlName) : nullptr;
  if (problem.empty() && saved == nullptr) problem = u"the layout holds no object Numbrel1";
  if (problem.empty() && !IsNumbrelClass(saved->ClassName))
    problem = u"the layout's Numbrel1 is of class " + saved->ClassName + u", not " + std::u16string(NumbrelProgId);
  if (!problem.empty()) {
    controlProblem_ = layoutPath + u": " + problem;
    Warn(u"Numbrel1 is not available: " + controlProblem_);
    return;
  }
  // A machine that has never registered the control gets the control file beside the program
  // registered before the window needs it; every start registers it again in Load.
  const std::u16string controlFile = PathBesideProgram(applicationFolder_, ControlFileName);
  const bool registeredNow = !ControlHost::IsClassRegistered(saved->ClassName);
  if (registeredNow) RegisterAndWait(controlFile, FirstRegistrationTimeoutMs);
  std::u16string error = numbrel1_.Create(*saved, window_);
  if (!error.empty() && !registeredNow) {
    // The registry may name a control file that is gone: register ours and try once more.
    RegisterAndWait(controlFile, FirstRegistrationTimeoutMs);
    error = numbrel1_.Create(*saved, window_);
  }
  if (!error.empty()) {
    controlProblem_ = error;
    Warn(u"Numbrel1 is not available: " + controlProblem_);
  }
}

void Form1::Load() {
  StartRegistration(PathBesideProgram(applicationFolder_, ControlFileName));
  PlaceInScreenCentre();
}

void Form1::PlaceInScreenCentre() {
  RECT frame;
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(window_, nullptr, (screenWidth - width) / 2, (screenHeight - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Form1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return form->Handle(message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) Command(LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const HWND control = reinterpret_cast<HWND>(lParam);
      wchar_t className[16] = {};
      GetClassNameW(control, className, 16);
      if (lstrcmpiW(className, L"Edit") == 0) {
        // A read-only text box keeps the colours of one the user can type into.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      // A label lets the window show through.
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      // The focus goes back where it was when the window comes back from a message box.
      if (LOWORD(wParam) == WA_INACTIVE) {
        focus_ = GetFocus();
      } else if (focus_ != nullptr && IsChild(window_, focus_)) {
        SetFocus(focus_);
        return 0;
      }
      break;
    case ReportMissingControl: RequireControl(); return 0;
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY:
      numbrel1_.Release();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: window_ = nullptr; break;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Form1::Command(int id) {
  if (id == ControlId(u"Command1")) {
    EvaluateAllLines();
  } else if (id == ControlId(u"Command4")) {
    LookUpOneVariable();
  } else if (id == ControlId(u"Command2")) {
    if (RequireControl()) numbrel1_.ShowAbout();
  } else if (id == ControlId(u"Command3")) {
    EndProgram();
  } else if (id == ControlId(u"Command6")) {
    PutSample(SimpleSampleName);
  } else if (id == ControlId(u"Command7")) {
    PutSample(ComplexSampleName);
  }
}

bool Form1::RequireControl() {
  if (numbrel1_.IsCreated()) return true;
  const std::u16string caption(FormCaption);
  const std::u16string text = MissingControlText + u"\n" + controlProblem_;
  MessageBoxW(window_, Wide(text), Wide(caption), MB_OK | MB_ICONWARNING);
  return false;
}

void Form1::EvaluateAllLines() {
  // Without the control no line gets a result: the lines stay as they are.
  if (!RequireControl()) return;
  numbrel1_.ClearVarList();
  HWND editor = Control(u"Text1");
  const std::u16string text = WindowText(editor);
  {
    EditorOutput output(editor);
    RunSheet(
        text, [this](std::u16string& line) { return numbrel1_.GetExpressionValue(line); },
        [&output](std::u16string_view piece) { output.Append(piece); });
  }
  const std::u16string variables = numbrel1_.VarsList();
  SetWindowTextW(Control(u"textVar"), Wide(variables));
}

void Form1::LookUpOneVariable() {
  if (!RequireControl()) return;
  const std::u16string answer = InputBox(window_, LookUpPrompt, LookUpTitle, face_, FontPointSize);
  if (TrimSpaces(answer).empty()) {
    ShowInformation(BlankNameTitle, BlankNameText);
    return;
  }
  std::u16string value = numbrel1_.GetVariableValue(answer);
  if (value.empty()) value = UnusedVariableText;
  ShowInformation(LookUpTitle, u"变量" + answer + u"的值为：" + value);
}

void Form1::EndProgram() {
  // The program ends at once, without closing the window: no further window events run.
  numbrel1_.Release();
  OleUninitialize();
  ExitProcess(0);
}

bool Form1::LoadSample(std::u16string_view fileN, std::u16string& text) {
  const SampleRead read = ReadSample(SamplePath(applicationFolder_, fileN));
  switch (read.Result) {
    case SampleRead::Outcome::Read: text = read.Lines; return true;
    case SampleRead::Outcome::Missing: ShowInformation(MissingSampleTitle, MissingSampleText); break;
    case SampleRead::Outcome::Refused:
      ShowInformation(MissingSampleTitle,
                      RefusedSampleText + std::u16string(TrimSpaces(fileN)) + u"\n" + read.Problem);
      break;
  }
  text.clear();
  return false;
}

void Form1::PutSample(std::u16string_view fileN) {
  // A missing sample leaves the editor's text as it was.
  std::u16string text;
  if (LoadSample(fileN, text)) SetWindowTextW(Control(u"Text1"), Wide(text));
}

void Form1::ShowInformation(const std::u16string& title, const std::u16string& text) {
  MessageBoxW(window_, Wide(text), Wide(title), MB_OK | MB_ICONINFORMATION);
}

}  // namespace numbrel::demo::win
