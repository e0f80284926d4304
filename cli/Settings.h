#pragma once
// The three settings of the engine as the tool's options and commands name and parse them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineState.h"

namespace numbrel::cli {

enum class Setting { ApproximateBit, ErrorShowEnabled, ErrorWindowCaption };

/// The names of a setting: its property name (as the protocol and the listing use it) and the
/// short name of its command-line option.
struct SettingName {
  Setting Id;
  std::string_view Property;
  std::string_view Option;
};

inline constexpr std::array<SettingName, 3> SettingNames = {{
    {Setting::ApproximateBit, "ApproximateBit", "approximate-bit"},
    {Setting::ErrorShowEnabled, "ErrorShowEnabled", "error-show"},
    {Setting::ErrorWindowCaption, "ErrorWindowCaption", "caption"},
}};
static_assert(SettingNames.size() == static_cast<std::size_t>(Setting::ErrorWindowCaption) + 1,
              "every setting needs its names");

/// Finds a setting by its property or option name, ignoring ASCII letter case.
std::optional<Setting> FindSetting(std::string_view name);

/// Reads an on/off word: on, off, true, false, yes, no, 1 or 0, in any letter case.
std::optional<bool> ParseSwitch(std::string_view text);

/// Reads a decimal 32-bit integer with an optional sign and nothing else around it.
std::optional<std::int32_t> ParseInt32(std::string_view text);

/// Parses value (UTF-8) for setting and stores it in engine; a caption follows the control's
/// rule for a blank caption. Returns the empty text on success, otherwise what is wrong.
std::string ApplySetting(EngineState& engine, Setting setting, std::string_view value);

/// Returns the value of setting as the tool shows it: a number, "on"/"off", or the caption.
std::string ShowSetting(const EngineState& engine, Setting setting);

}  // namespace numbrel::cli
