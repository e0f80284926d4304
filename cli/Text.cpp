#include "cli/Text.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ASCII is converted a block of AsciiBlock units at a time: with SSE2 one 128-bit register
// tests and narrows or widens them, elsewhere a loop the compiler may unroll.
constexpr std::size_t AsciiBlock = 8;

#if defined(__SSE2__)
// Returns how many of the AsciiBlock units in block lead up to the first beyond ASCII.
std::size_t LeadingAsciiIn(__m128i block) {
  const __m128i beyond = _mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80)));
  const auto ascii =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())));
  return static_cast<std::size_t>(std::countr_one(ascii)) / 2;
}

// Writes the AsciiBlock units at units to target as bytes, those behind the first unit beyond
// ASCII garbled; returns how many units lead up to that unit (AsciiBlock when all are ASCII).
std::size_t NarrowAsciiBlock(const char16_t* units, char* target) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(block, block));
  return LeadingAsciiIn(block);
}

// Returns how many of the AsciiBlock units at units lead up to the first beyond ASCII.
std::size_t LeadingAsciiInBlock(const char16_t* units) {
  return LeadingAsciiIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)));
}

// Widens the 2 * AsciiBlock bytes at bytes to target when all are ASCII; returns whether it
// did.
bool WidenAsciiBlock(const char* bytes, char16_t* target) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  if (_mm_movemask_epi8(block) != 0) return false;
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target + AsciiBlock),
                   _mm_unpackhi_epi8(block, zero));
  return true;
}
#else
std::size_t LeadingAsciiInBlock(const char16_t* units) {
  std::size_t count = 0;
  while (count < AsciiBlock && units[count] < 0x80) ++count;
  return count;
}

std::size_t NarrowAsciiBlock(const char16_t* units, char* target) {
  std::size_t count = 0;
  while (count < AsciiBlock && units[count] < 0x80) {
    target[count] = static_cast<char>(units[count]);
    ++count;
  }
  return count;
}

bool WidenAsciiBlock(const char* bytes, char16_t* target) {
  unsigned bits = 0;
  for (std::size_t k = 0; k < 2 * AsciiBlock; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[k]);
    bits |= byte;
    target[k] = byte;
  }
  return bits < 0x80;
}
#endif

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

// Appends text, a piece of at most a few thousand units, to out as UTF-8.
void AppendUtf8Piece(std::u16string_view text, std::string& out) {
  // No UTF-16 unit takes more than three bytes (a surrogate pair takes four for its two), so
  // room for three per unit is written into directly and the rest cut off afterwards.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* const begin = out.data() + start;
  char* target = begin;
  for (std::size_t i = 0; i < text.size();) {
    // Room for three bytes a unit leaves room for the whole block at any unit before its last.
    if (i + AsciiBlock <= text.size()) {
      const std::size_t ascii = NarrowAsciiBlock(text.data() + i, target);
      target += ascii;
      i += ascii;
      if (ascii == AsciiBlock) continue;
    }
    if (text[i] < 0x80) {
      *target++ = static_cast<char>(text[i++]);
    } else {
      target = EncodeCodePoint(NextCodePoint(text, i), target);
    }
  }
  out.resize(start + static_cast<std::size_t>(target - begin));
}

}  // namespace

void AppendUtf8(std::u16string_view text, std::string& out) {
  // A long text goes in pieces, so that the room set aside for the worst case stays small; a
  // piece never ends between the two halves of a surrogate pair.
  constexpr std::size_t PieceSize = 4096;
  while (text.size() > PieceSize) {
    const std::size_t piece = IsHighSurrogate(text[PieceSize - 1]) ? PieceSize + 1 : PieceSize;
    AppendUtf8Piece(text.substr(0, piece), out);
    text.remove_prefix(piece);
  }
  AppendUtf8Piece(text, out);
}

std::size_t LeadingAscii(std::u16string_view text) {
  std::size_t i = 0;
  while (i + AsciiBlock <= text.size()) {
    const std::size_t ascii = LeadingAsciiInBlock(text.data() + i);
    i += ascii;
    if (ascii != AsciiBlock) return i;
  }
  while (i < text.size() && text[i] < 0x80) ++i;
  return i;
}

bool WidenAscii(std::string_view bytes, char16_t* out) {
  std::size_t i = 0;
  for (; i + 2 * AsciiBlock <= bytes.size(); i += 2 * AsciiBlock) {
    if (!WidenAsciiBlock(bytes.data() + i, out + i)) return false;
  }
  unsigned bits = 0;
  for (; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    bits |= byte;
    out[i] = byte;
  }
  return bits < 0x80;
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
