#include "engine/Normalize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Lexical.h"

namespace numbrel {
namespace {

// The characters that are replaced, and paired with them by position, their replacements.
constexpr std::u16string_view FullWidthChars =
    u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"
    u"０１２３４５６７８９"
    u"～！＠＃＄％＾＆＊（）＿＋｜－＝＼＜＞？，。．／：；＇’‘“”｛｝［］　";
constexpr std::u16string_view HalfWidthChars =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    u"abcdefghijklmnopqrstuvwxyz"
    u"0123456789"
    u"~!@#$%^&*()_+|-=\\<>?,../:;'''\"\"{}[] ";
static_assert(FullWidthChars.size() == 98, "98 characters are replaced");
static_assert(HalfWidthChars.size() == FullWidthChars.size(), "one replacement per character");

// Most of the table lies in the full-width forms block U+FF00 to U+FF5F; a direct lookup serves
// those, and a short search the six others (quotes, ideographic full stop and space).
constexpr char16_t BlockFirst = u'\uFF00';
constexpr std::size_t BlockSize = 0x60;
constexpr std::size_t OutsideBlockCount = 6;

constexpr std::size_t BlockIndex(char16_t c) { return static_cast<std::size_t>(c - BlockFirst); }
constexpr bool IsInBlock(char16_t c) { return c >= BlockFirst && BlockIndex(c) < BlockSize; }

struct Replacement {
  char16_t From = 0;
  char16_t To = 0;
};

struct ReplacementTables {
  std::array<char16_t, BlockSize> Block{};  // 0: the character stays
  std::array<Replacement, OutsideBlockCount> Outside{};
  std::size_t OutsideUsed = 0;
  bool Consistent = true;  // every replacement is ASCII and no ASCII character is replaced
};

constexpr ReplacementTables BuildTables() {
  ReplacementTables tables;
  for (std::size_t i = 0; i < FullWidthChars.size(); ++i) {
    const char16_t from = FullWidthChars[i];
    const char16_t to = HalfWidthChars[i];
    tables.Consistent = tables.Consistent && from > u'\x7F' && to >= u' ' && to < u'\x7F';
    if (IsInBlock(from)) {
      tables.Block[BlockIndex(from)] = to;
    } else if (tables.OutsideUsed < OutsideBlockCount) {
      tables.Outside[tables.OutsideUsed++] = {from, to};
    } else {
      tables.Consistent = false;
    }
  }
  return tables;
}

constexpr ReplacementTables Tables = BuildTables();
static_assert(Tables.Consistent && Tables.OutsideUsed == OutsideBlockCount,
              "ASCII replacements only, and six characters outside the full-width block");

// The range of the six characters outside the block (U+2018 to U+3002): the Chinese text of a
// comment lies beyond it and is passed over at once.
constexpr char16_t OutsideFirst = [] {
  char16_t first = Tables.Outside[0].From;
  for (const Replacement& replacement : Tables.Outside) first = std::min(first, replacement.From);
  return first;
}();
constexpr char16_t OutsideLast = [] {
  char16_t last = Tables.Outside[0].From;
  for (const Replacement& replacement : Tables.Outside) last = std::max(last, replacement.From);
  return last;
}();
static_assert(OutsideFirst == u'\u2018' && OutsideLast < BlockFirst);

// Returns the replacement of c, or c itself.
constexpr char16_t HalfWidth(char16_t c) {
  if (IsInBlock(c)) {
    const char16_t to = Tables.Block[BlockIndex(c)];
    return to != 0 ? to : c;
  }
  if (c < OutsideFirst || c > OutsideLast) return c;
  for (const Replacement& replacement : Tables.Outside) {
    if (replacement.From == c) return replacement.To;
  }
  return c;
}

static_assert(HalfWidth(u'Ｚ') == u'Z' && HalfWidth(u'。') == u'.' && HalfWidth(u'　') == u' ' &&
              HalfWidth(u'＂') == u'＂' && HalfWidth(u'a') == u'a');

}  // namespace

void NormalizeCharacters(std::u16string& text) {
  // Every replacement is ASCII and no ASCII character is replaced, so one pass over the text
  // gives what replacing the table's characters one after another would.
  char16_t* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] >= u'\u2018') data[i] = HalfWidth(data[i]);
  }
}

}  // namespace numbrel

namespace numbrel {

namespace {

constexpr std::size_t npos = std::u16string::npos;

// Normalizes data[i] and notes it in found, as NormalizeLine does for each character.
void NormalizeAt(char16_t* data, std::size_t i, NormalizedLine& found) {
  char16_t c = data[i];
  if (c >= u'\u2018') data[i] = c = HalfWidth(c);
  if (c == u' ') return;
  if (found.FirstNonSpace == npos) found.FirstNonSpace = i;
  if (c == CommentMark && found.FirstApostrophe == npos) found.FirstApostrophe = i;
}

// Lines are scanned a block of ScanBlock characters at a time: a block without a character
// from U+2018 on, nearly every block of a sheet, changes nowhere and only its first non-space and
// first "'" count. With SSE2 two registers test a block; elsewhere blocks take the
// character-by-character way.
constexpr std::size_t ScanBlock = 16;

#if defined(__SSE2__)
// When none of the ScanBlock characters from data[at] on is replaced, notes them in found and
// returns true; otherwise returns false and leaves found alone.
bool ScanUnchangedBlock(const char16_t* data, std::size_t at, NormalizedLine& found) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 8));
  // Unsigned saturation leaves zero exactly for the characters up to U+2017.
  const __m128i limit = _mm_set1_epi16(0x2017);
  const __m128i beyond = _mm_or_si128(_mm_subs_epu16(low, limit), _mm_subs_epu16(high, limit));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) return false;
  // The characters equal to c, two bits each, the first character lowest.
  const auto mask = [&](char16_t c) {
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    const auto lowBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(low, wanted)));
    const auto highBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(high, wanted)));
    return lowBits | highBits << 16;
  };
  if (found.FirstNonSpace == npos) {
    const std::uint32_t spaces = mask(u' ');
    if (spaces != 0xFFFFFFFF) {
      found.FirstNonSpace = at + static_cast<std::size_t>(std::countr_one(spaces)) / 2;
    }
  }
  if (found.FirstApostrophe == npos) {
    const std::uint32_t apostrophes = mask(CommentMark);
    if (apostrophes != 0) {
      found.FirstApostrophe = at + static_cast<std::size_t>(std::countr_zero(apostrophes)) / 2;
    }
  }
  return true;
}
#else
bool ScanUnchangedBlock(const char16_t*, std::size_t, NormalizedLine&) { return false; }
#endif

}  // namespace

NormalizedLine NormalizeLine(std::u16string& text) {
  NormalizedLine found{npos, npos};
  char16_t* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    // The last block of a line of at least one block ends with the line, overlapping the block
    // before: its characters are normalized already (which changes them no more) and what they
    // hold is noted already.
    const std::size_t at = i + ScanBlock <= size || size < ScanBlock ? i : size - ScanBlock;
    if (at + ScanBlock <= size && ScanUnchangedBlock(data, at, found)) {
      i = at + ScanBlock;
      continue;
    }
    for (const std::size_t end = std::min(size, i + ScanBlock); i < end; ++i) {
      NormalizeAt(data, i, found);
    }
  }
  return found;
}

}  // namespace numbrel
