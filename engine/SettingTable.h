#pragma once
// The three settings of the engine in one table: the names a host, a saved layout and the tool
// use for them, their types, how a text is read into each, and the one wording of a value that
// cannot be read. The values of a newly placed control are the engine's defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineState.h"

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

/// Finds a setting by its property or option name, ignoring ASCII letter case.
std::optional<Setting> FindSetting(std::string_view name);

/// Reads an on/off word: on, off, true, false, yes, no, 1 or 0, in any letter case.
std::optional<bool> ParseSwitch(std::string_view text);

/// Reads a decimal 32-bit integer with an optional sign and nothing else around it.
std::optional<std::int32_t> ParseInt32(std::string_view text);

/// Reads text (UTF-8) as a value of setting and stores it in engine; a caption follows the
/// control's rule for a blank caption. Returns false, leaving engine alone, when text cannot be
/// read; InfoOf(setting).Problem then says why.
bool ApplySettingText(EngineState& engine, Setting setting, std::string_view text);

/// Returns the value of setting as a text that ApplySettingText reads back: a number, "on" or
/// "off", or the caption in UTF-8.
std::string ShowSetting(const EngineState& engine, Setting setting);

}  // namespace numbrel
