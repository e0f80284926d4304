#pragma once
// An owned text of the component layer (a length-prefixed UTF-16 string).

#include <string>
#include <string_view>

#include <numbrel/component.h>

namespace numbrel::host {

/// Owns one NbString. Copies copy the text.
class Text {
 public:
  Text() = default;
  /// Holds a copy of units; throws std::bad_alloc.
  explicit Text(std::u16string_view units);
  /// Takes over a text that the caller owns.
  static Text Adopt(NbString raw);
  /// Holds the UTF-16 form of utf8; throws std::invalid_argument when it is malformed.
  static Text FromUtf8(std::string_view utf8);

  Text(const Text& other);
  Text(Text&& other) noexcept;
  Text& operator=(Text other) noexcept;
  ~Text();

  NbString Get() const { return raw_; }
  /// The text's own slot, through which a callee may replace it (a by-reference argument).
  NbString* Slot() { return &raw_; }
  std::u16string_view View() const;
  std::u16string ToU16String() const { return std::u16string(View()); }
  /// Returns the UTF-8 form (unpaired surrogates become U+FFFD).
  std::string ToUtf8() const;
  /// Returns the text, which the caller now owns.
  NbString Detach();

 private:
  NbString raw_ = nullptr;
};

}  // namespace numbrel::host
