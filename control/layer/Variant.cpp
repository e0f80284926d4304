// Variants: initialization, clearing, copying and the conversions between their types.

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "common/AsciiText.h"
#include "control/layer/Layer.h"

namespace {

using numbrel::EqualsIgnoringCase;
using numbrel::layer::TextView;
using numbrel::TrimSpaces;

// Manages variants through their type tag, which decides what the value union holds and whether a
// text must be freed. A conversion runs in stages: ReadSource reduces the source to a number or a
// borrowed text view, Convert builds a separate result, and only then is the target cleared and
// overwritten. Failures before that last stage leave the target as it was. Copying follows the
// same order, and both need a target that already carries a known type.
constexpr NbVarType TextRefType = NB_VT_TEXT | NB_VT_BYREF;

bool IsKnownType(NbVarType type) {
  switch (type) {
    case NB_VT_EMPTY:
    case NB_VT_INT16:
    case NB_VT_INT32:
    case NB_VT_DOUBLE:
    case NB_VT_TEXT:
    case NB_VT_BOOL:
    case TextRefType:
      return true;
    default:
      return false;
  }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Returns the length of the run of digits at text[pos].
std::size_t DigitRun(std::u16string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - pos;
}

// Returns whether text (already trimmed) is sign, mantissa and optional exponent.
bool HasNumberForm(std::u16string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
  const std::size_t whole = DigitRun(text, pos);
  pos += whole;
  std::size_t fraction = 0;
  // The increment steps over the point before the digits are counted. "5." and ".5" both pass,
  // while a lone "." has no digit on either side and fails below.
  if (pos < text.size() && text[pos] == u'.') fraction = DigitRun(text, ++pos);
  pos += fraction;
  if (whole + fraction == 0) return false;
  if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
    const std::size_t exponent = DigitRun(text, pos);
    // An exponent mark needs digits after it: "1e" and "1e+" are refused, though strtod would read
    // the 1 and stop.
    if (exponent == 0) return false;
    pos += exponent;
  }
  return pos == text.size();
}

// Reads a number text into value; NB_E_TYPE_MISMATCH when it is none, NB_E_OVERFLOW beyond
// the double range. The decimal separator is "." whatever the process locale says.
NbStatus ReadNumberText(std::u16string_view text, double& value) {
  text = TrimSpaces(text);
  // The form check keeps out "inf", "nan" and hexadecimal texts, which strtod would accept. It
  // also leaves only ASCII characters, so the narrowing to char below loses nothing.
  if (!HasNumberForm(text)) return NB_E_TYPE_MISMATCH;
  const std::string ascii(text.begin(), text.end());
  // Created on the first call and kept for the life of the process, so later calls share it.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (cLocale == static_cast<locale_t>(nullptr)) return NB_E_OUT_OF_MEMORY;
  // strtod_l sets errno on a range error but does not reset it on success, so an old ERANGE would
  // mislead the test below.
  errno = 0;
  value = strtod_l(ascii.c_str(), nullptr, cLocale);
  // ERANGE can also report underflow. Only an infinite result counts as overflow; a text such as
  // "1e-400" succeeds with a value at or near zero.
  if (errno == ERANGE && std::isinf(value)) return NB_E_OVERFLOW;
  return NB_S_OK;
}

// Nearest integer, ties to even, independent of the floating-point rounding mode.
double RoundHalfEven(double value) {
  const double rounded = std::round(value);
  // std::round takes ties away from zero, so a tie is halved first: 2.5 gives 2 * round(1.25) = 2,
  // and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
  return rounded;
}

// The value of a source variant, read through a by-reference text.
struct SourceValue {
  // Text is a view into the source variant's own text, so it must not be used once that variant is
  // cleared.
  bool IsText = false;
  std::u16string_view Text;
  double Number = 0;
};

NbStatus ReadSource(const NbVariant& source, SourceValue& out) {
  switch (source.Type) {
    case NB_VT_BOOL: out.Number = source.Value.Bool != 0 ? -1.0 : 0.0; return NB_S_OK;
    case NB_VT_INT16: out.Number = source.Value.Int16; return NB_S_OK;
    case NB_VT_INT32: out.Number = source.Value.Int32; return NB_S_OK;
    case NB_VT_DOUBLE: out.Number = source.Value.Double; return NB_S_OK;
    case NB_VT_TEXT: out.IsText = true; out.Text = TextView(source.Value.Text); return NB_S_OK;
    case TextRefType:
      // A null reference is an error, but a reference to a null text reads as the empty text.
      if (source.Value.TextRef == nullptr) return NB_E_INVALID_ARG;
      out.IsText = true;
      out.Text = TextView(*source.Value.TextRef);
      return NB_S_OK;
    // An empty source has no value to convert, so it fails for every target type, NB_VT_EMPTY
    // included.
    case NB_VT_EMPTY: return NB_E_TYPE_MISMATCH;
    default: return NB_E_BAD_VAR_TYPE;
  }
}

NbStatus ToBool(const SourceValue& source, NbVariant& result) {
  double number = source.Number;
  if (source.IsText) {
    const std::u16string_view word = TrimSpaces(source.Text);
    if (EqualsIgnoringCase(word, u"true") || EqualsIgnoringCase(word, u"false")) {
      number = EqualsIgnoringCase(word, u"true") ? -1.0 : 0.0;
    } else {
      const NbStatus status = ReadNumberText(word, number);
      // A number beyond the double range is still not zero.
      if (status == NB_E_OVERFLOW) number = 1.0;
      if (NB_FAILED(status) && status != NB_E_OVERFLOW) return status;
    }
  }
  // NaN compares unequal to zero and would otherwise become true. It can come only from a double
  // source, since number texts never yield it.
  if (std::isnan(number)) return NB_E_TYPE_MISMATCH;
  result.Type = NB_VT_BOOL;
  result.Value.Bool = number != 0 ? NB_TRUE : NB_FALSE;
  return NB_S_OK;
}

NbStatus ToNumber(const SourceValue& source, double& number) {
  number = source.Number;
  if (source.IsText) return ReadNumberText(source.Text, number);
  return NB_S_OK;
}

NbStatus ToInteger(const SourceValue& source, NbVarType type, NbVariant& result) {
  double number = 0;
  if (NbStatus status = ToNumber(source, number); NB_FAILED(status)) return status;
  // Rounding comes before the range check. For a 16-bit target 32767.4 becomes 32767 and fits,
  // 32767.5 becomes 32768 and overflows, and -32768.5 becomes -32768 and fits.
  const double rounded = RoundHalfEven(number);
  const double low = type == NB_VT_INT16 ? std::numeric_limits<std::int16_t>::min()
                                         : std::numeric_limits<std::int32_t>::min();
  const double high = type == NB_VT_INT16 ? std::numeric_limits<std::int16_t>::max()
                                          : std::numeric_limits<std::int32_t>::max();
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
  // casting such a value to an integer would be undefined.
  if (!(rounded >= low && rounded <= high)) return NB_E_OVERFLOW;
  result.Type = type;
  if (type == NB_VT_INT16) {
    result.Value.Int16 = static_cast<std::int16_t>(rounded);
  } else {
    result.Value.Int32 = static_cast<std::int32_t>(rounded);
  }
  return NB_S_OK;
}

NbStatus Convert(const SourceValue& source, NbVarType type, NbVariant& result) {
  switch (type) {
    case NB_VT_EMPTY: return NB_S_OK;
    case NB_VT_BOOL: return ToBool(source, result);
    case NB_VT_INT16:
    case NB_VT_INT32: return ToInteger(source, type, result);
    case NB_VT_DOUBLE: {
      double number = 0;
      if (NbStatus status = ToNumber(source, number); NB_FAILED(status)) return status;
      result.Type = NB_VT_DOUBLE;
      result.Value.Double = number;
      return NB_S_OK;
    }
    case NB_VT_TEXT:
      if (!source.IsText) return NB_E_TYPE_MISMATCH;
      // NewText throws when memory runs out; NbVariantChangeType catches that. On success the
      // result owns the new text.
      result.Value.Text = numbrel::layer::NewText(source.Text);
      result.Type = NB_VT_TEXT;
      return NB_S_OK;
    default: return NB_E_BAD_VAR_TYPE;
  }
}

}  // namespace

extern "C" {

// Overwrites without freeing, so a variant that owns a text must go through NbVariantClear
// instead.
void NbVariantInit(NbVariant* variant) {
  if (variant == nullptr) return;
  // All bytes, so that every member of the value union reads as zero or null.
  std::memset(variant, 0, sizeof *variant);
}

NbStatus NbVariantClear(NbVariant* variant) {
  if (variant == nullptr) return NB_E_POINTER;
  if (!IsKnownType(variant->Type)) return NB_E_BAD_VAR_TYPE;
  // A by-reference text belongs to someone else: only the pointer to it is dropped.
  if (variant->Type == NB_VT_TEXT) NbStringFree(variant->Value.Text);
  NbVariantInit(variant);
  return NB_S_OK;
}

NbStatus NbVariantCopy(NbVariant* target, const NbVariant* source) {
  if (target == nullptr || source == nullptr) return NB_E_POINTER;
  if (!IsKnownType(source->Type)) return NB_E_BAD_VAR_TYPE;
  if (target == source) return NB_S_OK;
  NbVariant copy = *source;
  if (source->Type == NB_VT_TEXT && source->Value.Text != nullptr) {
    // The text is duplicated before the target is cleared, so running out of memory leaves the
    // target intact. A null text stays null, and a by-reference variant is copied as the same
    // pointer.
    copy.Value.Text = NbStringAlloc(source->Value.Text, NbStringLength(source->Value.Text));
    if (copy.Value.Text == nullptr) return NB_E_OUT_OF_MEMORY;
  }
  // Clearing fails when the target's type is unknown, as in an uninitialized variant; the
  // duplicate made above must then be freed here.
  if (NbStatus status = NbVariantClear(target); NB_FAILED(status)) {
    if (copy.Type == NB_VT_TEXT) NbStringFree(copy.Value.Text);
    return status;
  }
  *target = copy;
  return NB_S_OK;
}

NbStatus NbVariantChangeType(NbVariant* target, const NbVariant* source, NbVarType type) {
  if (target == nullptr || source == nullptr) return NB_E_POINTER;
  try {
    SourceValue value;
    if (NbStatus status = ReadSource(*source, value); NB_FAILED(status)) return status;
    NbVariant result;
    NbVariantInit(&result);
    if (NbStatus status = Convert(value, type, result); NB_FAILED(status)) return status;
    // Only now may the source go: target may be the source itself.
    if (NbStatus status = NbVariantClear(target); NB_FAILED(status)) {
      // The result may already own a new text, which would leak if the target cannot be cleared.
      NbVariantClear(&result);
      return status;
    }
    *target = result;
    return NB_S_OK;
  } catch (...) {
    return NB_E_OUT_OF_MEMORY;
  }
}

}  // extern "C"
