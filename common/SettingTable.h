#pragma once
// The three settings of an engine in one table, for every host (the tool's options and its
// session, the protocol, the control): the names a host, a saved layout, the protocol and the
// tool use for them, their types, the one typed way of applying a value and of reading a text
// into one, and the one wording of a value that cannot be read. The values of a newly placed
// control are the engine's defaults. The applying uses the engine's public interface only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "numbrel/numbrel.h"

namespace numbrel {

enum class Setting { ApproximateBit, ErrorShowEnabled, ErrorWindowCaption };

enum class SettingType { Int32, Boolean, Text };

struct SettingInfo {
  Setting Id;
  /// The property name, as hosts, saved layouts and the protocol spell it.
  std::u16string_view Property;
  /// The same name in UTF-8 (it is ASCII).
  std::string_view PropertyUtf8;
  /// The name of the tool's long option.
  std::string_view Option;
  SettingType Type;
  /// What is wrong with a value that cannot be read, wherever it came from.
  std::string_view Problem;
};

inline constexpr std::array<SettingInfo, 3> SettingTable = {{
    {Setting::ApproximateBit, u"ApproximateBit", "ApproximateBit", "approximate-bit",
     SettingType::Int32, "ApproximateBit needs a 32-bit integer"},
    {Setting::ErrorShowEnabled, u"ErrorShowEnabled", "ErrorShowEnabled", "error-show",
     SettingType::Boolean, "ErrorShowEnabled needs on or off"},
    {Setting::ErrorWindowCaption, u"ErrorWindowCaption", "ErrorWindowCaption", "caption",
     SettingType::Text, "ErrorWindowCaption needs UTF-8 text"},
}};

/// Returns the row of setting.
constexpr const SettingInfo& InfoOf(Setting setting) {
  return SettingTable[static_cast<std::size_t>(setting)];
}

namespace detail {
constexpr bool SameAscii(std::u16string_view wide, std::string_view narrow) {
  if (wide.size() != narrow.size()) return false;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] != static_cast<char16_t>(narrow[i])) return false;
  }
  return true;
}
constexpr bool TableIsConsistent() {
  for (std::size_t i = 0; i < SettingTable.size(); ++i) {
    if (static_cast<std::size_t>(SettingTable[i].Id) != i) return false;
    if (!SameAscii(SettingTable[i].Property, SettingTable[i].PropertyUtf8)) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::TableIsConsistent(),
              "rows stand in the order of Setting, with one name in both encodings");

/// A value of a setting: its alternative is the setting's type, in the order of SettingType.
using SettingValue = std::variant<std::int32_t, bool, std::u16string>;
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(SettingType::Int32), SettingValue>, std::int32_t> &&
              std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(SettingType::Boolean), SettingValue>, bool> &&
              std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(SettingType::Text), SettingValue>, std::u16string>);

/// Returns true when value is of the type of setting.
inline bool IsValueOf(Setting setting, const SettingValue& value) {
  return value.index() == static_cast<std::size_t>(InfoOf(setting).Type);
}

/// The one way a value reaches an engine: stores value, which must be of the type of setting
/// (IsValueOf), in engine; a caption follows the control's rule for a blank caption.
inline void ApplySetting(EngineState& engine, Setting setting, const SettingValue& value) {
  switch (setting) {
    case Setting::ApproximateBit: engine.SetApproximateBit(std::get<std::int32_t>(value)); return;
    case Setting::ErrorShowEnabled: engine.SetErrorShowEnabled(std::get<bool>(value)); return;
    case Setting::ErrorWindowCaption: engine.SetErrorWindowCaption(CaptionForPut(std::get<std::u16string>(value))); return;
  }
}

/// Returns the value of setting in engine.
inline SettingValue SettingOf(const EngineState& engine, Setting setting) {
  switch (setting) {
    case Setting::ApproximateBit: return engine.ApproximateBit();
    case Setting::ErrorShowEnabled: return engine.ErrorShowEnabled();
    case Setting::ErrorWindowCaption: return engine.ErrorWindowCaption();
  }
  return engine.ApproximateBit();
}

/// Finds a setting by its property or option name, ignoring ASCII letter case.
std::optional<Setting> FindSetting(std::string_view name);

/// Reads an on/off word: on, off, true, false, yes, no, 1 or 0, in any letter case.
std::optional<bool> ParseSwitch(std::string_view text);

/// Reads a decimal 32-bit integer with an optional sign and nothing else around it.
std::optional<std::int32_t> ParseInt32(std::string_view text);

/// Reads text (UTF-8) as a value of setting: a 32-bit integer, an on/off word, or any UTF-8
/// text. Returns nothing when text cannot be read; InfoOf(setting).Problem then says why.
std::optional<SettingValue> ReadSettingText(Setting setting, std::string_view text);

/// Returns value as a text that ReadSettingText reads back: a number, "on" or "off", or the
/// text in UTF-8.
std::string ShowSettingValue(const SettingValue& value);

/// Reads text as a value of setting and applies it to engine; false, leaving engine alone, when
/// text cannot be read.
inline bool ApplySettingText(EngineState& engine, Setting setting, std::string_view text) {
  std::optional<SettingValue> value = ReadSettingText(setting, text);
  if (value) ApplySetting(engine, setting, *value);
  return value.has_value();
}

/// Returns the value of setting in engine as a text that ApplySettingText reads back.
inline std::string ShowSetting(const EngineState& engine, Setting setting) {
  return ShowSettingValue(SettingOf(engine, setting));
}

}  // namespace numbrel
