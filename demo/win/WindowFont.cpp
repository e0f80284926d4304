#include "demo/win/WindowFont.h"

#include "demo/win/WideText.h"

namespace numbrel::demo::win {

namespace {

constexpr const wchar_t* FontFaces[] = {L"SimSun", L"宋体", L"NSimSun", L"AR PL UMing CN",
                                        L"Noto Serif CJK SC", L"Noto Sans CJK SC"};

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

std::u16string ChooseFontFace() {
  HDC screen = GetDC(nullptr);
  std::u16string chosen = FromWide(FontFaces[0]);
  for (const wchar_t* face : FontFaces) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      chosen = FromWide(face);
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  return chosen;
}

HFONT CreateWindowFont(const std::u16string& face, int dpiY) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(FontPointSize, dpiY, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, Wide(face), LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

}  // namespace numbrel::demo::win
