// The behaviour of one Numbrel control: settings, notifications, evaluation in place, saved
// entries and the fixed extent.

#include "control/core/ControlCore.h"

#include "common/AsciiText.h"
#include "engine/Conversions.h"
#include "functions/Functions.h"

namespace numbrel::control {
namespace {

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
 public:
  // The flag is raised here and lowered in the destructor, so an early return or a throw from the
  // guarded call can't leave it set.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  // A copy would lower the flag at its own end, while the first scope still runs.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  // Held by reference, so the flag must outlive the scope.
  bool& flag_;
};

// Joins several lambdas into one overload set, from which std::visit picks by the type held. The
// visitors below list the alternatives of BagValue one by one, so a bool matches its own lambda
// and is not widened to a number.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// clang before 17 deduces no aggregate's arguments (the fuzz build uses clang 14).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

std::optional<bool> BagBoolean(const BagValue& value) {
  return std::visit(
      Overloaded{
          [](const Unsupported&) -> std::optional<bool> { return std::nullopt; },
          [](bool flag) -> std::optional<bool> { return flag; },
          [](std::int16_t number) -> std::optional<bool> { return number != 0; },
          [](std::int32_t number) -> std::optional<bool> { return number != 0; },
          [](double number) -> std::optional<bool> {
            // Only NaN differs from itself. Without this test it would count as true, since NaN !=
            // 0 holds.
            if (number != number) return std::nullopt;
            return number != 0;
          },
          [](const std::u16string& text) -> std::optional<bool> {
            // The trimmed word serves both the word test and the number test, so " TRUE " gives
            // true.
            const std::u16string_view word = TrimSpaces(text);
            if (EqualsIgnoringCase(word, u"true")) return true;
            if (EqualsIgnoringCase(word, u"false")) return false;
            const Converted<double> number = TextToNumber(word);
            // A number beyond the double range is still not zero.
            if (number.Status == ConversionStatus::Overflow) return true;
            // Text that is neither word nor number, such as "maybe" or "2,5", gives nothing.
            if (!number.Ok()) return std::nullopt;
            return number.Value != 0;
          },
      },
      value);
}

std::optional<std::int32_t> BagInt32(const BagValue& value) {
  // Shared by doubles and text: 2.5 gives 2, 3.5 gives 4, and 3e9 or NaN gives nothing.
  const auto fromNumber = [](double number) -> std::optional<std::int32_t> {
    const Converted<std::int32_t> integer = ToInt32(number);
    if (!integer.Ok()) return std::nullopt;
    return integer.Value;
  };
  // True becomes -1, the Automation value of True, not 1.
  return std::visit(
      Overloaded{
          [](const Unsupported&) -> std::optional<std::int32_t> { return std::nullopt; },
          [](bool flag) -> std::optional<std::int32_t> { return flag ? -1 : 0; },
          [](std::int16_t number) -> std::optional<std::int32_t> { return number; },
          [](std::int32_t number) -> std::optional<std::int32_t> { return number; },
          [&](double number) { return fromNumber(number); },
          [&](const std::u16string& text) -> std::optional<std::int32_t> {
            const Converted<double> number = TextToNumber(text);
            // Overflow counts as failure here, unlike in BagBoolean: "1e999" is true there but no
            // integer. The words "true" and "false" are no numbers either.
            if (!number.Ok()) return std::nullopt;
            return fromNumber(number.Value);
          },
      },
      value);
}

// Only Unsupported gives nothing. Text passes through with its spaces, and a NaN becomes "NaN".
std::optional<std::u16string> BagText(const BagValue& value) {
  return std::visit(
      Overloaded{
          [](const Unsupported&) -> std::optional<std::u16string> { return std::nullopt; },
          [](bool flag) -> std::optional<std::u16string> { return flag ? u"True" : u"False"; },
          [](std::int16_t number) -> std::optional<std::u16string> { return NumberToText(number); },
          [](std::int32_t number) -> std::optional<std::u16string> { return NumberToText(number); },
          [](double number) -> std::optional<std::u16string> { return NumberToText(number); },
          [](const std::u16string& text) -> std::optional<std::u16string> { return text; },
      },
      value);
}

// The engine receives this object as its message presenter, so its error messages come back
// through ShowMessage. The face is kept by reference and must outlive the control. No Given bit is
// set yet, which ApplyRead relies on.
ControlCore::ControlCore(PlatformFace& face) : face_(face), engine_(&StandardFunctions(), this) {}

std::u16string ControlCore::GetExpressionValue(std::u16string& exp) {
  // Raised before the engine starts and lowered after the result is built, so a call arriving
  // while the message box waits sees Evaluating() true.
  const FlagScope evaluating(evaluating_);
  return engine_.GetExpressionValue(exp);
}

void ControlCore::PutSetting(Setting setting, const SettingValue& value) {
  // Applied before the notification, so a container that reads the property back from within
  // PropertyChanged gets the new value. Nothing compares old and new, so putting the same value
  // again notifies again.
  ApplySetting(engine_, setting, value);
  // Marks the setting as given, which keeps a later load without its entry from resetting it.
  switch (setting) {
    case Setting::ApproximateBit: given_ |= GivenApproximateBit; break;
    case Setting::ErrorShowEnabled: given_ |= GivenShowEnabled; break;
    case Setting::ErrorWindowCaption: given_ |= GivenCaption; break;
  }
  const SettingProperty property = PropertyOf(setting);
  face_.PropertyChanged(property.Dispid, property.Name);
}

void ControlCore::PutErrorShowEnabled(bool newVal) { PutSetting(Setting::ErrorShowEnabled, newVal); }

void ControlCore::PutErrorWindowCaption(std::u16string_view newVal) {
  PutSetting(Setting::ErrorWindowCaption, std::u16string(newVal));
}

void ControlCore::PutApproximateBit(std::int32_t newVal) { PutSetting(Setting::ApproximateBit, newVal); }

// Writes to the engine directly, since PutSetting would notify the container.
void ControlCore::InitProperties() {
  engine_.SetErrorShowEnabled(DefaultErrorShowEnabled);
  engine_.SetErrorWindowCaption(std::u16string(DefaultErrorWindowCaption));
  engine_.SetApproximateBit(DefaultApproximateBit);
  given_ = GivenAll;
}

void ControlCore::ApplyRead(const std::optional<BagValue>& showEnabled, const std::optional<BagValue>& caption,
                            const std::optional<BagValue>& approximateBit) {
  // A load does not apply the new-instance settings: a setting nothing has given a value yet
  // starts from False, empty text and 0, and a missing or unconvertible entry leaves its setting
  // as it was. A saved layout without "ApproximateBit" thus gives 0, which rounds every result
  // to whole numbers.
  if ((given_ & GivenShowEnabled) == 0) engine_.SetErrorShowEnabled(false);
  // Goes past PutSetting, whose rule for blank captions would replace the empty text with the
  // built-in caption.
  if ((given_ & GivenCaption) == 0) engine_.SetErrorWindowCaption(std::u16string());
  if ((given_ & GivenApproximateBit) == 0) engine_.SetApproximateBit(0);
  // Set even for entries that turn out missing, so a second load without entries keeps what the
  // first one left.
  given_ = GivenAll;
  // A missing entry and one that doesn't convert both end as nullopt here, and the setting stays
  // untouched.
  if (const std::optional<bool> flag = showEnabled ? BagBoolean(*showEnabled) : std::nullopt) {
    engine_.SetErrorShowEnabled(*flag);
  }
  if (std::optional<std::u16string> text = caption ? BagText(*caption) : std::nullopt) {
    engine_.SetErrorWindowCaption(std::move(*text));
  }
  // For example, the text "2.5" gives 2, while 1e10 lies outside the 32-bit range and is skipped.
  if (const std::optional<std::int32_t> places = approximateBit ? BagInt32(*approximateBit) : std::nullopt) {
    engine_.SetApproximateBit(*places);
  }
}

// The values are copies and the names point to static text, so the result stays valid after the
// control changes or is gone. ReadProperties asks only for the last three entries; the extent is
// written but not read back.
std::array<BagEntry, 5> ControlCore::SavedEntries() const {
  return {{
      {ExtentXName, BagValue(extentX_)},
      {ExtentYName, BagValue(extentY_)},
      {ErrorShowEnabledName, BagValue(engine_.ErrorShowEnabled())},
      {ErrorWindowCaptionName, BagValue(engine_.ErrorWindowCaption())},
      {ApproximateBitName, BagValue(engine_.ApproximateBit())},
  }};
}

// Runs inside GetExpressionValue, which can't return until the face's box is closed.
void ControlCore::ShowMessage(std::u16string_view caption, std::u16string_view text) {
  face_.ShowErrorBox(caption, text);
}

}  // namespace numbrel::control
