#include "common/Unicode.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace numbrel {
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

// Returns true for the ASCII bytes a line of text holds: all but NUL.
constexpr bool IsAsciiText(unsigned char byte) { return byte - 1u < 0x7Fu; }

// Widens the count bytes at bytes to target one at a time; returns whether all are ASCII other
// than NUL.
bool WidenEachByte(const char* bytes, std::size_t count, char16_t* target) {
  bool text = true;
  for (std::size_t k = 0; k < count; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[k]);
    text = IsAsciiText(byte) && text;
    target[k] = byte;
  }
  return text;
}

// Narrows the count units at units to target one at a time; returns whether all are ASCII (the
// bytes of the others are garbled).
bool NarrowEachUnit(const char16_t* units, std::size_t count, char* target) {
  bool ascii = true;
  for (std::size_t k = 0; k < count; ++k) {
    ascii = units[k] < 0x80 && ascii;
    target[k] = static_cast<char>(units[k]);
  }
  return ascii;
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

// Returns true when the AsciiBlock units in block are all ASCII.
bool IsAsciiBlock(__m128i block) {
  const __m128i beyond = _mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80)));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) == 0xFFFF;
}

// Writes the AsciiBlock units at units to target as bytes when all are ASCII; returns whether
// it did.
bool NarrowWholeBlock(const char16_t* units, char* target) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  if (!IsAsciiBlock(block)) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(block, block));
  return true;
}

// Writes the 2 * AsciiBlock units at units to target as bytes when all are ASCII; returns
// whether it did.
bool NarrowWholeBlockPair(const char16_t* units, char* target) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + AsciiBlock));
  if (!IsAsciiBlock(_mm_or_si128(low, high))) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(low, high));
  return true;
}

// Widens the 2 * AsciiBlock bytes at bytes to target when all are ASCII other than NUL;
// returns whether it did.
bool WidenAsciiBlock(const char* bytes, char16_t* target) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i zero = _mm_setzero_si128();
  // As signed bytes, those from 1 to 0x7F are exactly the ones above zero.
  if (_mm_movemask_epi8(_mm_cmpgt_epi8(block, zero)) != 0xFFFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target + AsciiBlock),
                   _mm_unpackhi_epi8(block, zero));
  return true;
}

// Widens the 2 * AsciiBlock bytes at bytes to target, those behind the first that is NUL or
// beyond ASCII garbled; returns how many lead up to that byte (2 * AsciiBlock when none is).
std::size_t WidenLeadingAscii(const char* bytes, char16_t* target) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target + AsciiBlock), _mm_unpackhi_epi8(block, zero));
  const auto text = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(block, zero)));
  return static_cast<std::size_t>(std::countr_one(text));
}

// Widens the AsciiBlock bytes at bytes to target when all are ASCII other than NUL; returns
// whether it did.
bool WidenAsciiHalf(const char* bytes, char16_t* target) {
  const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  const __m128i zero = _mm_setzero_si128();
  if ((_mm_movemask_epi8(_mm_cmpgt_epi8(half, zero)) & 0xFF) != 0xFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(half, zero));
  return true;
}
#else
std::size_t LeadingAsciiInBlock(const char16_t* units) {
  std::size_t count = 0;
  while (count < AsciiBlock && units[count] < 0x80) ++count;
  return count;
}

bool NarrowWholeBlock(const char16_t* units, char* target) {
  return NarrowEachUnit(units, AsciiBlock, target);
}

bool NarrowWholeBlockPair(const char16_t* units, char* target) {
  return NarrowEachUnit(units, 2 * AsciiBlock, target);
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
  return WidenEachByte(bytes, 2 * AsciiBlock, target);
}

std::size_t WidenLeadingAscii(const char* bytes, char16_t* target) {
  std::size_t count = 0;
  while (count < 2 * AsciiBlock && IsAsciiText(static_cast<unsigned char>(bytes[count]))) {
    target[count] = static_cast<unsigned char>(bytes[count]);
    ++count;
  }
  return count;
}

bool WidenAsciiHalf(const char* bytes, char16_t* target) {
  return WidenEachByte(bytes, AsciiBlock, target);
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

// Writes the units of text from i on, one at a time, as UTF-8 at out; returns the end.
// Writes the code point that starts at text[i] (not ASCII) and moves i past it. Three bytes,
// the form of Chinese text, are written here; anything else by EncodeCodePoint.
inline char* EncodeOne(std::u16string_view text, std::size_t& i, char* out) {
  const char16_t unit = text[i];
  if (unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF)) {
    *out++ = static_cast<char>(0xE0 | (unit >> 12));
    *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    ++i;
    return out;
  }
  return EncodeCodePoint(NextCodePoint(text, i), out);
}

char* EncodeEachUnit(std::u16string_view text, std::size_t i, char* out) {
  while (i < text.size()) {
    if (text[i] < 0x80) {
      *out++ = static_cast<char>(text[i++]);
    } else {
      out = EncodeOne(text, i, out);
    }
  }
  return out;
}

// Writes text as bytes at out when all its units are ASCII; returns whether it did. A block
// that ends with the text takes the units behind the last whole block, reaching back over units
// already written.
bool NarrowAllAscii(std::u16string_view text, char* out) {
  const std::size_t size = text.size();
  if (size < AsciiBlock) return NarrowEachUnit(text.data(), size, out);
  std::size_t i = 0;
  for (; i + 2 * AsciiBlock <= size; i += 2 * AsciiBlock) {
    if (!NarrowWholeBlockPair(text.data() + i, out + i)) return false;
  }
  if (i + AsciiBlock <= size) {
    if (!NarrowWholeBlock(text.data() + i, out + i)) return false;
    i += AsciiBlock;
  }
  const std::size_t last = size - AsciiBlock;
  return i == size || NarrowWholeBlock(text.data() + last, out + last);
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when it is malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// Decodes text; a malformed sequence makes it fail, or becomes U+FFFD when replace is set.
// A text's UTF-16 units are at most its bytes: the room is made once, written through, and
// cut to what was written.
bool DecodeAll(std::string_view text, std::u16string& out, bool replace) {
  out.resize(text.size());
  char16_t* const first = out.data();
  char16_t* to = first;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // A run of ASCII goes a block at a time (the block's room is there: a unit a byte).
      if (i + 2 * AsciiBlock <= text.size()) {
        if (const std::size_t ascii = WidenLeadingAscii(text.data() + i, to); ascii != 0) {
          to += ascii;
          i += ascii;
          continue;
        }
      }
      *to++ = static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // Three bytes, the form of Chinese text, read here; anything else by DecodeUtf8.
    if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      const char32_t three = (char32_t{b} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (char32_t{b2} & 0x3F);
      if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && three >= 0x800 && (three < 0xD800 || three > 0xDFFF)) {
        *to++ = static_cast<char16_t>(three);
        i += 3;
        continue;
      }
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0) {
      if (!replace) {
        out.resize(static_cast<std::size_t>(to - first));
        return false;
      }
      *to++ = u'\uFFFD';
      ++i;
      continue;
    }
    if (c < 0x10000) {
      *to++ = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    i += length;
  }
  out.resize(static_cast<std::size_t>(to - first));
  return true;
}

// Returns true when text holds a surrogate that is not part of a pair.
bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = LeadingAscii(text); i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace

char* EncodeUtf8(std::u16string_view text, char* out) {
  // Nearly every text is ASCII: it goes whole in blocks. Any other is encoded from its start.
  if (NarrowAllAscii(text, out)) return out + text.size();
  std::size_t i = 0;
  while (i + AsciiBlock <= text.size()) {
    // Three bytes a unit leave room for a whole block at any unit before a block's last.
    const std::size_t ascii = NarrowAsciiBlock(text.data() + i, out);
    out += ascii;
    i += ascii;
    if (ascii < AsciiBlock) out = EncodeOne(text, i, out);
  }
  return EncodeEachUnit(text, i, out);
}

std::size_t Utf8PieceSize(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  return IsHighSurrogate(text[limit - 1]) ? limit + 1 : limit;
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

bool WidenAsciiText(std::string_view bytes, char16_t* out) {
  constexpr std::size_t Block = 2 * AsciiBlock;
  const std::size_t size = bytes.size();
  if (size < AsciiBlock) return WidenEachByte(bytes.data(), size, out);
  // Bytes behind the last whole block go in a block (or half) that overlaps it.
  if (size < Block) {
    const std::size_t last = size - AsciiBlock;
    return WidenAsciiHalf(bytes.data(), out) && WidenAsciiHalf(bytes.data() + last, out + last);
  }
  std::size_t i = 0;
  for (; i + Block <= size; i += Block) {
    if (!WidenAsciiBlock(bytes.data() + i, out + i)) return false;
  }
  return i == size || WidenAsciiBlock(bytes.data() + size - Block, out + size - Block);
}

std::string ToUtf8(std::u16string_view text) {
  // Room for the worst case beyond the leading ASCII, which is nearly all of an expression.
  const std::size_t ascii = LeadingAscii(text);
  std::string out(ascii + MaxUtf8Size(text.size() - ascii), '\0');
  out.resize(static_cast<std::size_t>(EncodeUtf8(text, out.data()) - out.data()));
  return out;
}

bool TryToUtf8(std::u16string_view text, std::string& out) {
  if (HasLoneSurrogate(text)) return false;
  out = ToUtf8(text);
  return true;
}

bool TryFromUtf8(std::string_view text, std::u16string& out) { return DecodeAll(text, out, false); }

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  DecodeAll(text, out, true);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace numbrel
