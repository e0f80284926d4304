#pragma once
// C++ conveniences over the component layer, shared by the control file and the host library.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include <numbrel/component.h>

namespace numbrel::layer {

/// Returns the code units of text (empty for the null text); the view lives as long as text.
std::u16string_view TextView(NbString text);

/// Returns a new text holding units; throws std::bad_alloc when memory runs out.
NbString NewText(std::u16string_view units);

/// Returns the length of the NUL-terminated units (0 for null).
std::u16string_view NulTerminated(const NbChar* units);

/// Returns an empty variant of type (its value to be filled in).
inline NbVariant MakeVariant(NbVarType type) {
  NbVariant value;
  NbVariantInit(&value);
  value.Type = type;
  return value;
}

inline NbVariant BoolVariant(bool flag) {
  NbVariant value = MakeVariant(NB_VT_BOOL);
  value.Value.Bool = flag ? NB_TRUE : NB_FALSE;
  return value;
}

inline NbVariant Int16Variant(std::int16_t number) {
  NbVariant value = MakeVariant(NB_VT_INT16);
  value.Value.Int16 = number;
  return value;
}

inline NbVariant Int32Variant(std::int32_t number) {
  NbVariant value = MakeVariant(NB_VT_INT32);
  value.Value.Int32 = number;
  return value;
}

inline NbVariant DoubleVariant(double number) {
  NbVariant value = MakeVariant(NB_VT_DOUBLE);
  value.Value.Double = number;
  return value;
}

/// A variant that owns a new text holding units; throws std::bad_alloc when memory runs out.
inline NbVariant TextVariant(std::u16string_view units) {
  NbVariant value = MakeVariant(NB_VT_TEXT);
  value.Value.Text = NewText(units);
  return value;
}

/// A text variant that only lends text: it must not be cleared.
inline NbVariant BorrowedTextVariant(NbString text) {
  NbVariant value = MakeVariant(NB_VT_TEXT);
  value.Value.Text = text;
  return value;
}

/// Returns the braced upper-case text of guid.
std::string GuidText(const NbGuid& guid);
/// Reads the braced text of a GUID; false for any other text.
bool ParseGuid(std::string_view text, NbGuid& guid);

/// Returns whether a and b are the same GUID.
inline bool SameGuid(const NbGuid& a, const NbGuid& b) { return NbGuidEqual(&a, &b) != 0; }

}  // namespace numbrel::layer
