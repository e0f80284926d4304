#pragma once
// An owned variant of the component layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <numbrel/component.h>

#include "control/host/Text.h"

namespace numbrel::host {

/// Owns one NbVariant. Copies copy a text; a by-reference text shares its target; a variant
/// of an unknown type is copied bit for bit.
class Variant {
 public:
  /// The empty variant.
  Variant();
  static Variant Bool(bool value);
  static Variant Int16(std::int16_t value);
  static Variant Int32(std::int32_t value);
  static Variant Double(double value);
  /// A text passed by value; throws std::bad_alloc.
  static Variant FromText(std::u16string_view units);
  /// A text passed by reference: a callee may replace the text that target holds. target
  /// must outlive the variant.
  static Variant TextRef(Text& target);
  /// Takes over a variant that the caller owns.
  static Variant Adopt(const NbVariant& raw);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant other) noexcept;
  ~Variant();

  NbVarType Type() const { return raw_.Type; }
  const NbVariant& Raw() const { return raw_; }
  /// Clears the variant and returns it for a callee to fill.
  NbVariant* Receive();

  /// The value converted as NbVariantChangeType converts; empty when it does not convert.
  std::optional<bool> AsBool() const;
  std::optional<std::int16_t> AsInt16() const;
  std::optional<std::int32_t> AsInt32() const;
  std::optional<double> AsDouble() const;
  std::optional<std::u16string> AsText() const;

 private:
  NbVariant raw_;
};

}  // namespace numbrel::host
