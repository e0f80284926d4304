/*
 * Checks what an engine returned, stored and showed for one line against rules worked out from the
 * line itself. CheckEvaluation tests the error state first, then sorts the line into blank,
 * comment-only or evaluated and applies the rules of that kind, then compares the caller's text
 * and the message boxes. The text-form helpers describe number texts on their own, so a malformed
 * text is noticed even where NumberToText would give the same one. CheckVarsList and
 * CheckVariableValue use the same helpers for stored variables.
 */
#include "fuzz/EngineInvariants.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "common/AsciiText.h"
#include "engine/Conversions.h"
#include "engine/EvalError.h"
#include "engine/Normalize.h"

namespace numbrel::fuzz {
namespace {

constexpr std::size_t MaxSignificantDigits = 15;
// The largest exponent the plain form shows without a point shift (1E+15 is exponent form).
constexpr int MaxPlainExponent = 14;

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Empty text is refused, so IsFraction and IsPlainForm can look at the last or first digit after
// this check.
bool AllDigits(std::u16string_view text) {
  for (const char16_t unit : text) {
    if (!IsDigit(unit)) return false;
  }
  return !text.empty();
}

bool IsBlank(std::u16string_view text) { return TrimSpaces(text).empty(); }

// A fraction: at least one digit and no trailing zero.
bool IsFraction(std::u16string_view digits) { return AllDigits(digits) && digits.back() != u'0'; }

// Zeros at the end of a whole number only give its size and are not significant: "1200" counts 2,
// and a text of zeros counts 0.
std::size_t CountWithoutTrailingZeros(std::u16string_view digits) {
  const std::size_t last = digits.find_last_not_of(u'0');
  return last == std::u16string_view::npos ? 0 : last + 1;
}

// d1[.d2...dk] with d1 from 1 to 9; returns k, or 0 when the mantissa is malformed.
std::size_t MantissaDigits(std::u16string_view mantissa) {
  if (mantissa.empty() || mantissa[0] < u'1' || mantissa[0] > u'9') return 0;
  if (mantissa.size() == 1) return 1;
  if (mantissa[1] != u'.' || !IsFraction(mantissa.substr(2))) return 0;
  // The point is not a digit: "1.25" has four units and gives 3.
  return mantissa.size() - 1;
}

// The text must be digits only and short. The caller passes at most four, so the value stays
// within 9999 and cannot overflow.
int ReadExponent(std::u16string_view digits) {
  int value = 0;
  for (const char16_t unit : digits) value = value * 10 + (unit - u'0');
  return value;
}

// E+dd / E-dd: at least two digits, no needless leading zero, and a size that the plain form
// could not show.
bool IsExponentForm(std::u16string_view mantissa, std::u16string_view exponent) {
  const std::size_t k = MantissaDigits(mantissa);
  if (k == 0 || k > MaxSignificantDigits || exponent.size() < 3) return false;
  const std::u16string_view digits = exponent.substr(1);
  if (!AllDigits(digits) || (digits.size() > 2 && digits[0] == u'0')) return false;
  // Four digits are enough to judge any length: a longer exponent has no leading zero here, so its
  // first four digits already give 1000 or more, above both limits.
  const int value = ReadExponent(digits.substr(0, 4));
  if (exponent[0] == u'+') return value > MaxPlainExponent && value <= 308;
  if (exponent[0] != u'-') return false;
  // The plain form would need value - 1 zeros after the point and then the k digits. 1E-15 needs
  // 14 + 1 = 15 places, so it must be written plainly and is refused here; 1.5E-15 needs 16 and is
  // accepted.
  return value <= 324 && value >= 1 && static_cast<std::size_t>(value - 1) + k > MaxSignificantDigits;
}

// Digits with an optional fraction, "0" before the point only below 1.
bool IsPlainForm(std::u16string_view text) {
  const std::size_t point = text.find(u'.');
  // Without a point, find gives npos and substr takes the whole text.
  const std::u16string_view whole = text.substr(0, point);
  const std::u16string_view fraction =
      point == std::u16string_view::npos ? std::u16string_view() : text.substr(point + 1);
  if (!AllDigits(whole) || (point != std::u16string_view::npos && !IsFraction(fraction))) return false;
  // A lone "0" is refused, so callers handle zero themselves. Below 1 the zeros after the point
  // count towards the 15 places, which matches the limit in IsExponentForm.
  if (whole == u"0") return !fraction.empty() && fraction.size() <= MaxSignificantDigits;
  if (whole[0] == u'0' || whole.size() > MaxPlainExponent + 1) return false;
  // With a fraction the zeros of the whole part are significant: "120.5" counts 3 + 1 = 4, while
  // "1200" counts 2.
  const std::size_t significant = fraction.empty() ? CountWithoutTrailingZeros(whole) : whole.size() + fraction.size();
  return significant <= MaxSignificantDigits;
}

// The NumberToText form of the value that a VarsList value column shows.
std::u16string UnsignedFromSigned(std::u16string_view column) {
  // The column starts with a space or "-" and leaves out the zero before a point, so " .5" becomes
  // "0.5" and "-.5" becomes "-0.5". It must not be empty.
  std::u16string text;
  if (column.front() == u'-') text += u'-';
  std::u16string_view body = column.substr(1);
  if (!body.empty() && body.front() == u'.') text += u'0';
  text += body;
  return text;
}

// "Inf" may have either sign, but "0" and "NaN" only the space. A body such as "0.5" is refused
// because the column form writes ".5".
bool IsSignedTextForm(std::u16string_view column) {
  if (column.size() < 2 || (column[0] != u' ' && column[0] != u'-')) return false;
  const std::u16string_view body = column.substr(1);
  if (body == u"Inf") return true;
  if (column[0] == u' ' && (body == u"0" || body == u"NaN")) return true;
  if (body.size() > 1 && body[0] == u'0' && body[1] == u'.') return false;
  // IsNumberTextForm accepts a "-" of its own, so without the first test " -5" and "--5" would
  // pass with a second sign.
  return body[0] != u'-' && IsNumberTextForm(UnsignedFromSigned(column).substr(column[0] == u'-' ? 1 : 0));
}

// Letters, digits and "_", with a letter somewhere and none of the digits first. A "." may
// stand inside too: a TAB between a name and a number joins them after the checks ("y", TAB,
// ".5" makes the variable "y.5").
bool IsNameForm(std::u16string_view name) {
  bool hasLetter = false;
  for (const char16_t unit : name) {
    const bool letter = unit >= u'a' && unit <= u'z';
    if (!letter && !IsDigit(unit) && unit != u'_' && unit != u'.') return false;
    hasLetter = hasLetter || letter;
  }
  // hasLetter is false for an empty name, so front is not reached for one. Capital letters were
  // refused in the loop.
  return hasLetter && !IsDigit(name.front());
}

// These rules hold for blank and comment-only lines too, so they are tested before the line is
// sorted by kind.
void CheckErrorState(const EngineState& engine, const CheckContext& context) {
  const int number = engine.ErrorNumber();
  context.Expect(number >= -1 && number < static_cast<int>(EvalErrorCodeCount), "error number lies in -1..9");
  context.Expect((number == -1) == !engine.ErrorCaptured(), "error number is -1 exactly when no error is captured");
  context.Expect(engine.LastErrorCode() >= 0 && engine.LastErrorCode() < static_cast<int>(EvalErrorCodeCount),
                 "last error code lies in 0..9");
  context.Expect(std::isfinite(engine.NumericalResult()), "NumericalResult is finite");
}

// The result of a line that reached the rewriting: "Error", "0", "Inf", "-Inf" or a number.
void CheckValueResult(const EngineState& engine, const EvaluationRecord& record, const CheckContext& context) {
  const double value = engine.NumericalResult();
  // Either sign of an error leads here and both are then required, so neither the text nor the
  // captured error can occur alone.
  if (engine.ErrorCaptured() || record.Result == ErrorResult) {
    context.Expect(record.Result == ErrorResult, "a captured error gives \"Error\"");
    context.Expect(engine.ErrorCaptured(), "\"Error\" comes with a captured error");
    context.Expect(value == 0, "\"Error\" sets NumericalResult to 0");
  } else if (record.Result == u"0") {
    context.Expect(value == 0, "\"0\" sets NumericalResult to 0");
  } else if (record.Result == u"Inf" || record.Result == u"-Inf") {
    context.Expect(value == (record.Result == u"Inf" ? InfValue : -InfValue), "\"Inf\" sets NumericalResult to InfValue");
  } else {
    context.Expect(IsNumberTextForm(record.Result), "the result is \"\", \"Error\", a note, \"0\", \"Inf\", \"-Inf\" or a number text");
    // The form test alone would accept the well-formed text of a different number.
    context.Expect(record.Result == NumberToText(value), "the result is the text of NumericalResult");
    // Zero and infinity have their own branches, so a number text must not stand for a value of
    // size Eps or less, nor for one that reaches InfValue.
    context.Expect(std::fabs(value) > Eps && std::fabs(value) < InfValue, "a number result lies between Eps and InfValue");
  }
}

void CheckResult(const EngineState& engine, const EvaluationRecord& record, const CheckContext& context) {
  std::u16string normalized = record.Input;
  NormalizeCharacters(normalized);
  if (IsBlank(normalized)) {
    context.Expect(record.Result.empty(), "a blank line gives the empty text");
    context.Expect(engine.ErrorNumber() == static_cast<int>(EvalErrorCode::Empty), "a blank line raises code 2");
    // The bits are compared because == would treat 0 and -0 as equal.
    context.Expect(std::bit_cast<std::uint64_t>(engine.NumericalResult()) == std::bit_cast<std::uint64_t>(record.NumericalBefore),
                   "a blank line keeps NumericalResult");
    return;
  }
  context.Expect(!record.Result.empty(), "only a blank line gives the empty text");
  // Without a "'" the whole line is tested, and it is known not to be blank by now. "  'x" is a
  // note line, "1'x" is not.
  if (IsBlank(normalized.substr(0, normalized.find(u'\'')))) {
    context.Expect(record.Result == NoteLineResult, "a comment-only line gives the note result");
    context.Expect(!engine.ErrorCaptured() && engine.NumericalResult() == 0, "a note line has no error and result 0");
    return;
  }
  context.Expect(record.Result != NoteLineResult, "only a comment-only line gives the note result");
  CheckValueResult(engine, record, context);
}

void CheckMessages(const EngineState& engine, const EvaluationRecord& record, const CheckContext& context) {
  // A blank line captures an error as well, so with the display on it must show one box too.
  const bool shown = engine.ErrorShowEnabled() && engine.ErrorCaptured();
  context.Expect(record.Messages.size() == (shown ? 1u : 0u), "one message box exactly when an error is captured and shown");
  if (record.Messages.empty()) return;
  const ShownMessage& message = record.Messages.front();
  context.Expect(message.Caption == engine.ErrorWindowCaption(), "the box has the caption of the setting");
  const std::u16string_view text = message.Text;
  // Four units of label, one digit and CR LF make 7, so a longer text has something after them.
  // One digit is enough for codes 0 to 9.
  context.Expect(text.size() > 7 && text.substr(0, 4) == u"错误号：" && IsDigit(text[4]), "the box text starts with its code");
  const auto code = static_cast<EvalErrorCode>(text[4] - u'0');
  context.Expect(text.substr(5) == std::u16string(u"\r\n错误信息：") + std::u16string(EvalErrorMessage(code)),
                 "the box text holds the message of its code");
}

}  // namespace

// "-1.5E+20" loses its sign and splits into "1.5" and "+20". A lone "-" is refused.
bool IsNumberTextForm(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') text.remove_prefix(1);
  if (text.empty()) return false;
  const std::size_t e = text.find(u'E');
  if (e == std::u16string_view::npos) return IsPlainForm(text);
  return IsExponentForm(text.substr(0, e), text.substr(e + 1));
}

// The "'" is looked for after normalizing, as in CheckResult. "1+1'sum" becomes "1+1", while
// "'sum" stays whole.
std::u16string ExpectedCallerText(std::u16string input) {
  NormalizeCharacters(input);
  const std::size_t comment = input.find(u'\'');
  if (comment != std::u16string::npos && !IsBlank(std::u16string_view(input).substr(0, comment))) {
    input.resize(comment);
  }
  return input;
}

void CheckEvaluation(const EngineState& engine, const EvaluationRecord& record, const CheckContext& context) {
  CheckErrorState(engine, context);
  CheckResult(engine, record, context);
  context.Expect(record.ExpAfter == ExpectedCallerText(record.Input),
                 "the caller's text is the normalized line, cut before its comment");
  CheckMessages(engine, record, context);
}

void CheckVariableValue(std::u16string_view name, std::u16string_view value, const CheckContext& context) {
  const std::u16string_view trimmed = TrimSpaces(name);
  if (trimmed.empty() || !IsNameForm(trimmed)) context.Expect(value.empty(), "a name no variable can have gives the empty text");
  // These texts are listed because IsNumberTextForm refuses each of them.
  const bool special = value.empty() || value == u"0" || value == u"Inf" || value == u"-Inf" || value == u"NaN";
  context.Expect(special || IsNumberTextForm(value), "a variable value is empty or a number text");
}

void CheckVarsList(const EngineState& engine, const CheckContext& context) {
  std::u16string_view list = engine.VarsList();
  std::unordered_set<std::u16string_view> names;
  while (!list.empty()) {
    const std::size_t end = list.find(u"\r\n");
    context.Expect(end != std::u16string_view::npos, "every VarsList line ends with CR LF");
    const std::u16string_view line = list.substr(0, end);
    const std::size_t tab = line.find(u"\t=\t");
    context.Expect(tab != std::u16string_view::npos && tab > 0, "a VarsList line is name TAB = TAB value");
    const std::u16string_view name = line.substr(0, tab);
    const std::u16string_view column = line.substr(tab + 3);
    const auto fail = [&](std::string_view what) { context.Fail(std::string(what) + " (line \"" + Printable(line) + "\")"); };
    // insert reports false for a name already seen, so a repeated line fails here.
    if (!IsNameForm(name) || !names.insert(name).second) fail("VarsList names are distinct variable names");
    if (!IsSignedTextForm(column)) fail("a VarsList value is a signed number text");
    if (engine.GetVariableValue(name) != UnsignedFromSigned(column)) fail("VarsList shows the variable's value");
    list.remove_prefix(end + 2);
  }
  // Every listed name was distinct, so a different count means that the list and the variable
  // table disagree.
  context.Expect(names.size() == engine.VariableCount(), "VarsList has one line per variable");
}

}  // namespace numbrel::fuzz
