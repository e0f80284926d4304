// The conversions of --encoding on Windows, through the system's code pages: the name given
// picks a code page (GBK is 936), and MultiByteToWideChar and WideCharToMultiByte convert one
// character at a time, so that a character cut at the end of a piece, a byte sequence that is
// no character and a character the code page lacks are told apart as iconv tells them.

#include <windows.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/Encoding.h"
#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

constexpr unsigned Gb18030 = 54936;

struct NamedCodePage {
  std::string_view Name;
  unsigned CodePage;
};

// The usual names of the code pages that sheets come in; any code page is also reached as
// "CPnnn", "WINDOWS-nnn" or "IBMnnn".
constexpr std::array<NamedCodePage, 22> NamedCodePages{{
    {"GBK", 936},          {"GB2312", 936},        {"EUC-CN", 936},     {"GB18030", Gb18030},
    {"BIG5", 950},         {"BIG-5", 950},          {"SHIFT_JIS", 932},  {"SHIFT-JIS", 932},
    {"SJIS", 932},         {"WINDOWS-31J", 932},    {"EUC-KR", 949},     {"UHC", 949},
    {"ASCII", 20127},      {"US-ASCII", 20127},     {"KOI8-R", 20866},   {"KOI8-U", 21866},
    {"LATIN1", 28591},     {"LATIN-1", 28591},      {"ISO-8859-1", 28591}, {"ISO_8859-1", 28591},
    {"TIS-620", 874},      {"EUC-JP", 20932},
}};

bool ParseNumber(std::string_view digits, unsigned& value) {
  if (digits.empty() || digits.size() > 5) return false;
  value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The code page that name stands for, 0 when none.
unsigned CodePageNamed(std::string_view name) {
  for (const NamedCodePage& named : NamedCodePages) {
    if (EqualsIgnoringCase(name, named.Name)) return named.CodePage;
  }
  unsigned value = 0;
  for (const std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
    if (StartsWithIgnoringCase(name, prefix) && ParseNumber(name.substr(prefix.size()), value) &&
        value >= 1 && value <= 16) {
      return 28590 + value;
    }
  }
  for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM"}) {
    if (StartsWithIgnoringCase(name, prefix) && ParseNumber(name.substr(prefix.size()), value)) {
      return value;
    }
  }
  return 0;
}

// The code pages whose characters are one or two bytes, found by their lead byte, and GB18030,
// whose four-byte forms have a digit as their second byte. Stateful code pages (ISO-2022) and
// the Unicode ones are left out: UTF-8 needs no conversion, and the others are no byte code.
bool IsUsableCodePage(unsigned codePage) {
  if (codePage == 0 || codePage == CP_UTF7 || codePage == CP_UTF8 || codePage == 1200 ||
      codePage == 1201 || codePage == 12000 || codePage == 12001 || codePage == 65000) {
    return false;
  }
  if (!IsValidCodePage(codePage)) return false;
  if (codePage == Gb18030) return true;
  CPINFO info{};
  return GetCPInfo(codePage, &info) != 0 && info.MaxCharSize <= 2;
}

// The length of the character that starts at bytes, as far as its first bytes tell; it may
// reach past the bytes held.
std::size_t CharacterLength(unsigned codePage, const unsigned char* bytes, std::size_t held) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  if (codePage == Gb18030) {
    if (lead < 0x81 || lead > 0xFE) return 1;
    if (held < 2) return 2;
    return bytes[1] >= 0x30 && bytes[1] <= 0x39 ? 4 : 2;
  }
  return IsDBCSLeadByteEx(codePage, lead) ? 2 : 1;
}

// True when the code page spells the ASCII characters as ASCII does, so that they need no call.
bool KeepsAscii(unsigned codePage) {
  std::array<char, 128> bytes{};
  std::array<wchar_t, 128> wide{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  if (MultiByteToWideChar(codePage, 0, bytes.data(), 128, wide.data(), 128) != 128) return false;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] != static_cast<wchar_t>(i)) return false;
  }
  return true;
}

int ToUtf8(unsigned codePage, const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
  const bool asciiKept = KeepsAscii(codePage);
  while (inLeft > 0) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    if (asciiKept && bytes[0] < 0x80) {
      if (outLeft == 0) return E2BIG;
      *out++ = *in++;
      --inLeft;
      --outLeft;
      continue;
    }
    const std::size_t length = CharacterLength(codePage, bytes, inLeft);
    if (length > inLeft) return EINVAL;
    std::array<wchar_t, 4> wide{};
    const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, static_cast<int>(length),
                                          wide.data(), static_cast<int>(wide.size()));
    if (units <= 0) return EILSEQ;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(wide.data()),
                                   static_cast<std::size_t>(units));
    std::array<char, 16> encoded{};
    const std::size_t size = static_cast<std::size_t>(EncodeUtf8(text, encoded.data()) - encoded.data());
    if (size > outLeft) return E2BIG;
    for (std::size_t i = 0; i < size; ++i) *out++ = encoded[i];
    outLeft -= size;
    in += length;
    inLeft -= length;
  }
  return 0;
}

int FromUtf8(unsigned codePage, const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
  const bool asciiKept = KeepsAscii(codePage);
  while (inLeft > 0) {
    const auto lead = static_cast<unsigned char>(in[0]);
    if (asciiKept && lead < 0x80) {
      if (outLeft == 0) return E2BIG;
      *out++ = *in++;
      --inLeft;
      --outLeft;
      continue;
    }
    const int length = Utf8SequenceLength(lead);
    if (length == 0) return EILSEQ;
    if (static_cast<std::size_t>(length) > inLeft) return EINVAL;
    std::u16string units;
    if (!TryFromUtf8(std::string_view(in, static_cast<std::size_t>(length)), units)) return EILSEQ;
    // GB18030 holds every character and takes no flags; the others must not put a look-alike
    // in place of a character they lack.
    BOOL usedDefault = FALSE;
    const bool complete = codePage == Gb18030;
    std::array<char, 16> encoded{};
    const int size = WideCharToMultiByte(
        codePage, complete ? 0 : WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(units.data()),
        static_cast<int>(units.size()), encoded.data(), static_cast<int>(encoded.size()), nullptr,
        complete ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault) return EILSEQ;
    if (static_cast<std::size_t>(size) > outLeft) return E2BIG;
    for (int i = 0; i < size; ++i) *out++ = encoded[static_cast<std::size_t>(i)];
    outLeft -= static_cast<std::size_t>(size);
    in += length;
    inLeft -= static_cast<std::size_t>(length);
  }
  return 0;
}

}  // namespace

bool IsKnownEncoding(const std::string& name) { return IsUsableCodePage(CodePageNamed(name)); }

std::string_view KnownEncodingsHint() {
  return "a Windows code page: GBK, GB18030, BIG5, SHIFT_JIS, EUC-KR, ISO-8859-n, CPnnn";
}

Conversion::Conversion(const std::string& to, const std::string& from) {
  const bool toUtf8 = IsUtf8Name(to);
  const unsigned codePage = CodePageNamed(toUtf8 ? from : to);
  if ((toUtf8 || IsUtf8Name(from)) && IsUsableCodePage(codePage)) {
    codePage_ = codePage;
    toUtf8_ = toUtf8;
  }
}

int Conversion::Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
  return toUtf8_ ? ToUtf8(codePage_, in, inLeft, out, outLeft)
                 : FromUtf8(codePage_, in, inLeft, out, outLeft);
}

}  // namespace numbrel::cli
