/*
 * Ends the process with a message when an invariant is broken, and turns arbitrary text into
 * printable ASCII for such messages. Both Printable overloads share one digit writer and one test
 * of what stands as it is.
 */
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace numbrel::fuzz {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Writes the highest digit first: for two digits the shifts are 4 and 0, so 0x1F gives "1f".
void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HexDigits[(value >> shift) & 0xF];
}

// The backslash is escaped too, as \x5c, so that one in the input can't be taken for the start of
// an escape.
bool IsPrintableAscii(unsigned unit) { return unit >= 0x20 && unit < 0x7F && unit != '\\'; }

}  // namespace

void CheckContext::Fail(std::string_view what) const {
  const std::string description = describe_ ? describe_() : std::string("(no step)");
  std::fprintf(stderr, "invariant broken: %.*s\n  at: %s\n", static_cast<int>(what.size()), what.data(),
               description.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto unit = static_cast<unsigned char>(c);
    if (IsPrintableAscii(unit)) {
      out += c;
    } else {
      out += "\\x";
      AppendHex(out, unit, 2);
    }
  }
  return out;
}

std::string Printable(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    if (IsPrintableAscii(unit)) {
      out += static_cast<char>(unit);
    } else {
      out += "\\u";
      AppendHex(out, unit, 4);
    }
  }
  return out;
}

}  // namespace numbrel::fuzz
