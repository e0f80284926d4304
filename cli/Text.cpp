#include "cli/Text.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

// ASCII is copied four units at a time: one 64-bit word tests them and packs their low bytes.
constexpr std::size_t AsciiBlock = 4;
constexpr std::uint64_t BeyondAscii = 0xFF80'FF80'FF80'FF80;

// Copies the four units at units to target as bytes when all four are ASCII; returns whether
// it did.
bool CopyAsciiBlock(const char16_t* units, char* target) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t word = 0;
  std::memcpy(&word, units, sizeof word);
  if ((word & BeyondAscii) != 0) return false;
  const auto packed = static_cast<std::uint32_t>((word & 0xFF) | ((word >> 8) & 0xFF00) |
                                                 ((word >> 16) & 0xFF0000) |
                                                 ((word >> 24) & 0xFF000000));
  std::memcpy(target, &packed, sizeof packed);
  return true;
}

// Writes c as UTF-8 at target; returns the end of what it wrote.
char* EncodeCodePoint(char32_t c, char* target) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    *target++ = unit(c);
  } else if (c < 0x800) {
    *target++ = unit(0xC0 | (c >> 6));
    *target++ = unit(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *target++ = unit(0xE0 | (c >> 12));
    *target++ = unit(0x80 | ((c >> 6) & 0x3F));
    *target++ = unit(0x80 | (c & 0x3F));
  } else {
    *target++ = unit(0xF0 | (c >> 18));
    *target++ = unit(0x80 | ((c >> 12) & 0x3F));
    *target++ = unit(0x80 | ((c >> 6) & 0x3F));
    *target++ = unit(0x80 | (c & 0x3F));
  }
  return target;
}

}  // namespace

void AppendUtf8(std::u16string_view text, std::string& out) {
  // No UTF-16 unit takes more than three bytes (a surrogate pair takes four for its two), so
  // room for three per unit is written into directly and the rest cut off afterwards.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* const begin = out.data() + start;
  char* target = begin;
  for (std::size_t i = 0; i < text.size();) {
    if (i + AsciiBlock <= text.size() && CopyAsciiBlock(text.data() + i, target)) {
      target += AsciiBlock;
      i += AsciiBlock;
    } else if (text[i] < 0x80) {
      *target++ = static_cast<char>(text[i++]);
    } else {
      target = EncodeCodePoint(NextCodePoint(text, i), target);
    }
  }
  out.resize(start + static_cast<std::size_t>(target - begin));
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
