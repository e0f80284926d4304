// An owned text of the component layer, and the descriptions of outcomes.

#include "control/host/Text.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "common/Unicode.h"
#include "control/host/Outcome.h"
#include "control/layer/Layer.h"

namespace numbrel::host {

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

Text& Text::operator=(Text other) noexcept {
  std::swap(raw_, other.raw_);
  return *this;
}

Text::~Text() { NbStringFree(raw_); }

std::u16string_view Text::View() const { return layer::TextView(raw_); }

std::string Text::ToUtf8() const { return numbrel::ToUtf8(View()); }

NbString Text::Detach() { return std::exchange(raw_, nullptr); }

std::string DescribeStatus(NbStatus status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
  return std::string(code) + " (" + NbStatusText(status) + ")";
}

Outcome Outcome::Of(NbStatus status, const std::string& what) {
  if (NB_SUCCEEDED(status)) return {status, {}};
  return {status, what + " failed: " + DescribeStatus(status)};
}

Outcome Outcome::OfReceived(NbStatus status, const void* received, const std::string& what) {
  if (NB_FAILED(status) || received != nullptr) return Of(status, what);
  return {NB_E_UNEXPECTED, what + " returned " + DescribeStatus(status) + " but stored no object"};
}

}  // namespace numbrel::host
