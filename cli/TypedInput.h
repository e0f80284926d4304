#pragma once
// The characters a user types at the terminal, decoded from UTF-8 one at a time, so that the
// line editor gets whole characters and a typed byte that is no UTF-8 is noticed, not dropped.

#include <functional>

namespace numbrel::cli {

/// Decodes the bytes of a terminal into code points.
class TypedInput {
 public:
  /// The code point that stands for bytes that are no UTF-8.
  static constexpr int Replacement = 0xFFFD;

  /// nextByte returns the next byte typed (0 to 255), or -1 at the end of the input.
  explicit TypedInput(std::function<int()> nextByte) : nextByte_(std::move(nextByte)) {}

  /// Returns the next code point, or -1 at the end of the input. Bytes that do not form a
  /// valid UTF-8 sequence (a stray continuation byte, a cut-short, overlong or surrogate
  /// sequence) give Replacement and set SawInvalid; a byte that cut a sequence short starts the
  /// next one.
  int Next();

  /// Returns true when bytes that are no UTF-8 were read since the last ForgetInvalid.
  bool SawInvalid() const { return sawInvalid_; }
  void ForgetInvalid() { sawInvalid_ = false; }

 private:
  int Byte();
  int Invalid();

  std::function<int()> nextByte_;
  int pending_ = -2;  // a byte read ahead, -2 when none
  bool sawInvalid_ = false;
};

}  // namespace numbrel::cli
