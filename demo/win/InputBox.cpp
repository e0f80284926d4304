#include "demo/win/InputBox.h"

#include <cstdint>
#include <vector>

#include "demo/win/WideText.h"

namespace numbrel::demo::win {

namespace {

constexpr WORD PromptId = 100;
constexpr WORD AnswerId = 101;
constexpr WORD ButtonClass = 0x0080;
constexpr WORD EditClass = 0x0081;
constexpr WORD StaticClass = 0x0082;

constexpr char16_t OkCaption[] = u"确定";
constexpr char16_t CancelCaption[] = u"取消";

/// An in-memory dialog template, built word by word.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short width, short height, const std::u16string& title,
                 const std::u16string& face, int pointSize) {
    Align();
    Double(style | DS_SETFONT);
    Double(0);  // extended style
    countAt_ = words_.size();
    Word(0);  // number of items, counted as they come
    Word(0);
    Word(0);
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Text(title);
    Word(static_cast<WORD>(pointSize));
    Text(face);
  }

  void Item(DWORD style, short x, short y, short width, short height, WORD id, WORD windowClass,
            const std::u16string& text) {
    Align();
    Double(style | WS_CHILD | WS_VISIBLE);
    Double(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(id);
    Word(0xFFFF);
    Word(windowClass);
    Text(text);
    Word(0);  // no creation data
    ++words_[countAt_];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD word) { words_.push_back(word); }
  void Double(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::u16string& text) {
    for (char16_t unit : text) Word(static_cast<WORD>(unit));
    Word(0);
  }
  /// Items start on a double word; the buffer itself does (it holds words, allocated by new).
  void Align() {
    if (words_.size() % 2 != 0) Word(0);
  }

  std::vector<WORD> words_;
  std::size_t countAt_ = 0;
};

struct Exchange {
  std::u16string Answer;
};

INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // Centred over the window that asks.
      RECT box;
      RECT over;
      GetWindowRect(dialog, &box);
      HWND owner = GetWindow(dialog, GW_OWNER);
      if (owner == nullptr || !GetWindowRect(owner, &over)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
      const int width = box.right - box.left;
      const int height = box.bottom - box.top;
      SetWindowPos(dialog, nullptr, over.left + (over.right - over.left - width) / 2,
                   over.top + (over.bottom - over.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetFocus(GetDlgItem(dialog, AnswerId));
      return FALSE;
    }
    case WM_COMMAND: {
      auto* exchange = reinterpret_cast<Exchange*>(GetWindowLongPtrW(dialog, DWLP_USER));
      const WORD id = LOWORD(wParam);
      if (id == IDOK) {
        HWND field = GetDlgItem(dialog, AnswerId);
        const int length = GetWindowTextLengthW(field);
        std::u16string answer(static_cast<std::size_t>(length) + 1, u'\0');
        const int got = GetWindowTextW(field, reinterpret_cast<wchar_t*>(answer.data()), length + 1);
        answer.resize(static_cast<std::size_t>(got > 0 ? got : 0));
        exchange->Answer = std::move(answer);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        exchange->Answer.clear();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

std::u16string InputBox(HWND owner, const std::u16string& prompt, const std::u16string& title,
                        const std::u16string& face, int pointSize) {
  // Laid out in dialog units of the font: the prompt over the text field, the buttons below it
  // on the right.
  DialogTemplate layout(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 230, 66, title, face,
                        pointSize);
  layout.Item(SS_LEFT | SS_NOPREFIX, 8, 8, 214, 10, PromptId, StaticClass, prompt);
  layout.Item(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 21, 214, 13, AnswerId, EditClass, u"");
  layout.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, 116, 44, 50, 15, IDOK, ButtonClass, OkCaption);
  layout.Item(WS_TABSTOP | BS_PUSHBUTTON, 172, 44, 50, 15, IDCANCEL, ButtonClass, CancelCaption);
  Exchange exchange;
  const INT_PTR ended = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Get(), owner,
                                                InputProc, reinterpret_cast<LPARAM>(&exchange));
  return ended == IDOK ? exchange.Answer : std::u16string();
}

}  // namespace numbrel::demo::win
