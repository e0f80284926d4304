/*
 * Next reads a lead byte, collects the continuation bytes it calls for and lets TryFromUtf8 judge
 * the whole sequence, while pending_ holds at most one byte that was read too far.
 */
#include "cli/TypedInput.h"

#include <string>

#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

bool IsContinuation(int byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

int TypedInput::Byte() {
  if (pending_ != -2) {
    const int byte = pending_;
    pending_ = -2;
    return byte;
  }
  return nextByte_();
}

int TypedInput::Invalid() {
  sawInvalid_ = true;
  return Replacement;
}

int TypedInput::Next() {
  const int lead = Byte();
  if (lead < 0x80) return lead;  // ASCII, or -1 at the end
  const int length = Utf8SequenceLength(static_cast<unsigned char>(lead));
  if (length == 0) return Invalid();
  std::string sequence(1, static_cast<char>(lead));
  for (int i = 1; i < length; ++i) {
    const int byte = Byte();
    if (!IsContinuation(byte)) {
      // The byte is kept for the next call. It may be -1, so the end of the input is still
      // reported after the replacement.
      pending_ = byte;
      return Invalid();
    }
    sequence += static_cast<char>(byte);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are refused by the full decoder.
  std::u16string units;
  if (!TryFromUtf8(sequence, units)) return Invalid();
  // A surrogate pair is joined: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
  if (units.size() == 2) return 0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00);
  return units[0];
}

}  // namespace numbrel::cli
