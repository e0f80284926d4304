// An owned text of the component layer.

#include "control/host/Text.h"

#include <stdexcept>
#include <utility>

#include "common/Unicode.h"
#include "control/layer/Layer.h"

namespace numbrel::host {

// Manages one raw component string and words failure messages. Constructors allocate or take over
// the string, moves and Detach leave null behind, and the destructor frees what is left.
// DescribeStatus supplies the code and text that Outcome::Of puts into a failure message.
Text::Text(std::u16string_view units) : raw_(layer::NewText(units)) {}

Text Text::Adopt(NbString raw) {
  Text text;
  text.raw_ = raw;
  return text;
}

Text Text::FromUtf8(std::string_view utf8) {
  std::u16string units;
  if (!TryFromUtf8(utf8, units)) throw std::invalid_argument("malformed UTF-8 text");
  return Text(units);
}

Text::Text(const Text& other) : raw_(other.raw_ == nullptr ? nullptr : layer::NewText(other.View())) {}

Text::Text(Text&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}

// The parameter is already a separate value, so after the swap its destructor frees the old text,
// and self-assignment works too.
Text& Text::operator=(Text other) noexcept {
  std::swap(raw_, other.raw_);
  return *this;
}

Text::~Text() { NbStringFree(raw_); }

std::u16string_view Text::View() const { return layer::TextView(raw_); }

std::string Text::ToUtf8() const { return numbrel::ToUtf8(View()); }

NbString Text::Detach() { return std::exchange(raw_, nullptr); }

}  // namespace numbrel::host
