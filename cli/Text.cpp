#include "cli/Text.h"

#include "engine/Conversions.h"

namespace numbrel::cli {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads the code point at text[i], a surrogate pair as one and a lone surrogate as U+FFFD;
// advances i past it.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char32_t c = text[i++];
  if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i])) {
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return IsHighSurrogate(c) || IsLowSurrogate(c) ? Replacement : c;
}

void AppendCodePoint(char32_t c, std::string& out) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    out += unit(c);
  } else if (c < 0x800) {
    const char units[] = {unit(0xC0 | (c >> 6)), unit(0x80 | (c & 0x3F))};
    out.append(units, 2);
  } else if (c < 0x10000) {
    const char units[] = {unit(0xE0 | (c >> 12)), unit(0x80 | ((c >> 6) & 0x3F)),
                          unit(0x80 | (c & 0x3F))};
    out.append(units, 3);
  } else {
    const char units[] = {unit(0xF0 | (c >> 18)), unit(0x80 | ((c >> 12) & 0x3F)),
                          unit(0x80 | ((c >> 6) & 0x3F)), unit(0x80 | (c & 0x3F))};
    out.append(units, 4);
  }
}

// Appends the leading ASCII run of text to out in one step; returns its length.
std::size_t AppendAsciiRun(std::u16string_view text, std::string& out) {
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  const std::size_t start = out.size();
  out.resize(start + ascii);
  char* target = out.data() + start;
  for (std::size_t i = 0; i < ascii; ++i) target[i] = static_cast<char>(text[i]);
  return ascii;
}

}  // namespace

void AppendUtf8(std::u16string_view text, std::string& out) {
  std::size_t i = AppendAsciiRun(text, out);
  while (i < text.size()) {
    AppendCodePoint(NextCodePoint(text, i), out);
    i += AppendAsciiRun(text.substr(i), out);
  }
}

std::u16string_view TrimSpaces(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

std::string ToDisplayText(std::u16string_view text) {
  std::string utf8 = ToUtf8(text);
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    shown += utf8[i];
  }
  return shown;
}

bool IsValidUtf8(std::string_view text) {
  std::u16string decoded;
  return TryFromUtf8(text, decoded);
}

}  // namespace numbrel::cli
