#pragma once
// Copying, widening and narrowing of the short texts a sheet line is made of (the line, its
// result), done in place without a call: a text is taken in pieces of a fixed size, the last of
// which reaches back over what the others took, so that no loop runs over its characters one
// at a time. Longer lines go to the library's block-wise functions.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/Unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace numbrel::cli {

/// The longest text these functions take in pieces themselves.
inline constexpr std::size_t ShortTextSize = 64;

/// Copies count bytes from from to to (which do not overlap).
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from, std::size_t count) {
  const auto copyTwo = [&](auto piece) {
    constexpr std::size_t Size = sizeof(piece);
    std::memcpy(&piece, from, Size);
    std::memcpy(to, &piece, Size);
    std::memcpy(&piece, from + count - Size, Size);
    std::memcpy(to + count - Size, &piece, Size);
  };
  if (count < 4) {
    // Up to three bytes, one at a time.
    if (count == 0) return;
    to[0] = from[0];
    if (count == 1) return;
    to[1] = from[1];
    if (count == 3) to[2] = from[2];
  } else if (count < 8) {
    copyTwo(std::uint32_t{});
  } else if (count <= 16) {
    copyTwo(std::uint64_t{});
  } else if (count <= ShortTextSize) {
    // Pieces of sixteen, the last reaching back over bytes already copied.
    for (std::size_t i = 0; i + 16 < count; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else {
    std::memcpy(to, from, count);
  }
}

#if defined(__SSE2__)
namespace detail {

// Widens the Size bytes at bytes (4, 8 or 16) to units; returns whether all are ASCII other
// than NUL.
template <std::size_t Size>
[[gnu::always_inline]] inline bool WidenPiece(const char* bytes, char16_t* units) {
  __m128i piece;
  if constexpr (Size == 16) {
    piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  } else if constexpr (Size == 8) {
    piece = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  } else {
    std::int32_t four = 0;
    std::memcpy(&four, bytes, 4);
    piece = _mm_cvtsi32_si128(four);
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi8(piece, zero);
  if constexpr (Size == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units), wide);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 8), _mm_unpackhi_epi8(piece, zero));
  } else if constexpr (Size == 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units), wide);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(units), wide);
  }
  // As signed bytes, those from 1 to 0x7F are exactly the ones above zero.
  constexpr int All = (1 << Size) - 1;
  return (_mm_movemask_epi8(_mm_cmpgt_epi8(piece, zero)) & All) == All;
}

// Narrows the Size units at units (4 or 8) to bytes; returns whether all are ASCII.
template <std::size_t Size>
[[gnu::always_inline]] inline bool NarrowPiece(const char16_t* units, char* bytes) {
  __m128i piece;
  if constexpr (Size == 8) {
    piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  } else {
    piece = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units));
  }
  const __m128i narrow = _mm_packus_epi16(piece, piece);
  if constexpr (Size == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), narrow);
  } else {
    const auto four = static_cast<std::int32_t>(_mm_cvtsi128_si32(narrow));
    std::memcpy(bytes, &four, 4);
  }
  const __m128i beyond = _mm_and_si128(piece, _mm_set1_epi16(static_cast<short>(0xFF80)));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace detail
#endif

/// Writes bytes, when all are ASCII other than NUL, as UTF-16 units at units, which has room
/// for them; returns false, having written an unspecified part, when a byte is NUL or beyond
/// ASCII. As WidenAsciiText, in place for a short text.
[[gnu::always_inline]] inline bool WidenAscii(std::string_view bytes, char16_t* units) {
  const std::size_t count = bytes.size();
  const char* const from = bytes.data();
  if (count >= 4) {
#if defined(__SSE2__)
    if (count < 8) {
      return detail::WidenPiece<4>(from, units) & detail::WidenPiece<4>(from + count - 4, units + count - 4);
    }
    if (count <= 16) {
      return detail::WidenPiece<8>(from, units) & detail::WidenPiece<8>(from + count - 8, units + count - 8);
    }
    if (count <= ShortTextSize) {
      // Pieces of sixteen, the last reaching back over bytes already widened.
      bool text = true;
      for (std::size_t i = 0; i + 16 < count; i += 16) text &= detail::WidenPiece<16>(from + i, units + i);
      return text & detail::WidenPiece<16>(from + count - 16, units + count - 16);
    }
#endif
    return WidenAsciiText(bytes, units);
  }
  // Up to three bytes, one at a time. As an unsigned byte less one, NUL and all beyond ASCII
  // are at or above 0x7F.
  const auto widen = [&](std::size_t k) {
    const auto byte = static_cast<unsigned char>(from[k]);
    units[k] = byte;
    return byte - 1u < 0x7Fu;
  };
  if (count == 0) return true;
  if (count == 1) return widen(0);
  if (count == 2) return widen(0) & widen(1);
  return widen(0) & widen(1) & widen(2);
}

/// Writes text as bytes at bytes when all its units are ASCII; returns false, having written
/// an unspecified part, when one is not.
[[gnu::always_inline]] inline bool NarrowAscii(std::u16string_view text, char* bytes) {
  const std::size_t count = text.size();
  const char16_t* const from = text.data();
  if (count < 4) {
    // Up to three units, one at a time.
    const auto narrow = [&](std::size_t k) {
      bytes[k] = static_cast<char>(from[k]);
      return from[k];
    };
    if (count == 0) return true;
    if (count == 1) return narrow(0) < 0x80;
    if (count == 2) return (narrow(0) | narrow(1)) < 0x80;
    return (narrow(0) | narrow(1) | narrow(2)) < 0x80;
  }
#if defined(__SSE2__)
  if (count < 8) {
    return detail::NarrowPiece<4>(from, bytes) & detail::NarrowPiece<4>(from + count - 4, bytes + count - 4);
  }
  // Pieces of eight, the last reaching back over units already narrowed; a text beyond ASCII
  // is given up at its first piece that is.
  for (std::size_t i = 0; i + 8 < count; i += 8) {
    if (!detail::NarrowPiece<8>(from + i, bytes + i)) return false;
  }
  return detail::NarrowPiece<8>(from + count - 8, bytes + count - 8);
#else
  bool ascii = true;
  for (std::size_t k = 0; k < count; ++k) {
    ascii = from[k] < 0x80 && ascii;
    bytes[k] = static_cast<char>(from[k]);
  }
  return ascii;
#endif
}

}  // namespace numbrel::cli
