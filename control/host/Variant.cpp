// An owned variant of the component layer.

#include "control/host/Variant.h"

#include <new>
#include <utility>

#include "control/layer/Layer.h"

namespace numbrel::host {
namespace {

// Returns source converted to type, or an empty variant when it does not convert.
std::optional<NbVariant> Converted(const NbVariant& source, NbVarType type) {
  NbVariant target;
  // NbVariantChangeType clears its target first, so the target needs a valid type tag beforehand.
  NbVariantInit(&target);
  const NbStatus status = NbVariantChangeType(&target, &source, type);
  // Running out of memory says nothing about the value, so it must not look like a failed
  // conversion.
  if (status == NB_E_OUT_OF_MEMORY) throw std::bad_alloc();
  // Mismatch and overflow both end here: a double of 40000 asked for as Int16 gives an empty
  // result, while 2.5 as Int32 rounds to 2.
  if (NB_FAILED(status)) return std::nullopt;
  // A result of type NB_VT_TEXT owns its text, and the caller has to clear it.
  return target;
}

}  // namespace

Variant::Variant() { NbVariantInit(&raw_); }

Variant Variant::Bool(bool value) {
  Variant result;
  result.raw_.Type = NB_VT_BOOL;
  result.raw_.Value.Bool = value ? NB_TRUE : NB_FALSE;
  return result;
}

Variant Variant::Int16(std::int16_t value) {
  Variant result;
  result.raw_.Type = NB_VT_INT16;
  result.raw_.Value.Int16 = value;
  return result;
}

Variant Variant::Int32(std::int32_t value) {
  Variant result;
  result.raw_.Type = NB_VT_INT32;
  result.raw_.Value.Int32 = value;
  return result;
}

Variant Variant::Double(double value) {
  Variant result;
  result.raw_.Type = NB_VT_DOUBLE;
  result.raw_.Value.Double = value;
  return result;
}

Variant Variant::FromText(std::u16string_view units) {
  Variant result;
  // The text is allocated before the tag is set: if NewText throws, result is still empty and its
  // destructor has no text to free.
  result.raw_.Value.Text = layer::NewText(units);
  result.raw_.Type = NB_VT_TEXT;
  return result;
}

Variant Variant::TextRef(Text& target) {
  Variant result;
  result.raw_.Type = NB_VT_TEXT | NB_VT_BYREF;
  result.raw_.Value.TextRef = target.Slot();
  return result;
}

// Copies the bits without duplicating a text, so the caller must not clear raw afterwards.
Variant Variant::Adopt(const NbVariant& raw) {
  Variant result;
  result.raw_ = raw;
  return result;
}

Variant::Variant(const Variant& other) {
  // NbVariantCopy clears its target before copying, and raw_ holds no valid tag until this call.
  NbVariantInit(&raw_);
  const NbStatus status = NbVariantCopy(&raw_, &other.raw_);
  if (status == NB_E_OUT_OF_MEMORY) throw std::bad_alloc();
  // A variant of a type the layer does not know owns nothing the layer could free or copy.
  if (status == NB_E_BAD_VAR_TYPE) raw_ = other.raw_;
}

// Emptying other after the bitwise copy leaves a single owner, so an owned text is freed once.
Variant::Variant(Variant&& other) noexcept : raw_(other.raw_) { NbVariantInit(&other.raw_); }

Variant& Variant::operator=(Variant other) noexcept {
  std::swap(raw_, other.raw_);
  return *this;
}

Variant::~Variant() { NbVariantClear(&raw_); }

NbVariant* Variant::Receive() {
  // The callee overwrites the variant without reading it, so a text still held here would leak.
  NbVariantClear(&raw_);
  return &raw_;
}

std::optional<bool> Variant::AsBool() const {
  const auto value = Converted(raw_, NB_VT_BOOL);
  if (!value) return std::nullopt;
  return value->Value.Bool != NB_FALSE;
}

std::optional<std::int16_t> Variant::AsInt16() const {
  const auto value = Converted(raw_, NB_VT_INT16);
  if (!value) return std::nullopt;
  return value->Value.Int16;
}

std::optional<std::int32_t> Variant::AsInt32() const {
  const auto value = Converted(raw_, NB_VT_INT32);
  if (!value) return std::nullopt;
  return value->Value.Int32;
}

std::optional<double> Variant::AsDouble() const {
  const auto value = Converted(raw_, NB_VT_DOUBLE);
  if (!value) return std::nullopt;
  return value->Value.Double;
}

// Only texts convert to text, so a number gives an empty result; a by-reference text is read
// through. The converted variant is a plain struct without a destructor, hence the explicit clear
// once its units are copied.
std::optional<std::u16string> Variant::AsText() const {
  auto value = Converted(raw_, NB_VT_TEXT);
  if (!value) return std::nullopt;
  std::u16string text(layer::TextView(value->Value.Text));
  NbVariantClear(&*value);
  return text;
}

}  // namespace numbrel::host
