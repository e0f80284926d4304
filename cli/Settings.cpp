/*
 * Matches setting names, turns value texts into what the engine stores, and turns stored values
 * back into text. ApplySetting parses a value fully before it calls the engine's setter, so a
 * refused text leaves the setting as it was. A switch is shown as "on" or "off", words that
 * ParseSwitch reads again.
 */
#include "cli/Settings.h"

#include <charconv>

#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

struct SwitchWord {
  std::string_view Word;
  bool Value;
};

constexpr std::array<SwitchWord, 8> SwitchWords = {{
    {"on", true},
    {"off", false},
    {"true", true},
    {"false", false},
    {"yes", true},
    {"no", false},
    {"1", true},
    {"0", false},
}};

// Stores a UTF-8 caption with the control's rule for a blank caption.
std::string ApplyCaption(EngineState& engine, std::string_view value) {
  std::u16string caption;
  if (!TryFromUtf8(value, caption)) return "ErrorWindowCaption needs UTF-8 text";
  engine.SetErrorWindowCaption(CaptionForPut(caption));
  return "";
}

}  // namespace

std::optional<Setting> FindSetting(std::string_view name) {
  for (const SettingName& entry : SettingNames) {
    // Either name will do: "errorshowenabled" and "Error-Show" both find ErrorShowEnabled.
    if (EqualsIgnoringCase(name, entry.Property) || EqualsIgnoringCase(name, entry.Option)) {
      return entry.Id;
    }
  }
  return std::nullopt;
}

std::optional<bool> ParseSwitch(std::string_view text) {
  for (const SwitchWord& entry : SwitchWords) {
    if (EqualsIgnoringCase(text, entry.Word)) return entry.Value;
  }
  return std::nullopt;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  // from_chars reads a minus sign but not a plus, so the plus is taken off first: "+3" gives 3.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up and fit: "12x" stops at the x and "2147483648" is out of range,
  // so both are refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ApplySetting(EngineState& engine, Setting setting, std::string_view value) {
  switch (setting) {
    case Setting::ApproximateBit: {
      const auto places = ParseInt32(value);
      if (!places) return "ApproximateBit needs an integer from -2147483648 to 2147483647";
      engine.SetApproximateBit(*places);
      return "";
    }
    case Setting::ErrorShowEnabled: {
      const auto enabled = ParseSwitch(value);
      if (!enabled) return "ErrorShowEnabled needs on or off";
      engine.SetErrorShowEnabled(*enabled);
      return "";
    }
    case Setting::ErrorWindowCaption: return ApplyCaption(engine, value);
  }
  // Reached only when setting holds a value outside the enumeration, as each case returns.
  return "unknown setting";
}

std::string ShowSetting(const EngineState& engine, Setting setting) {
  switch (setting) {
    case Setting::ApproximateBit: return std::to_string(engine.ApproximateBit());
    case Setting::ErrorShowEnabled: return engine.ErrorShowEnabled() ? "on" : "off";
    case Setting::ErrorWindowCaption: return ToUtf8(engine.ErrorWindowCaption());
  }
  return "";
}

}  // namespace numbrel::cli
