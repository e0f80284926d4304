/*
 * Turns setting names and values from text into engine state and back. A caller first resolves a
 * name with FindSetting, then passes the result to ApplySettingText, which parses by setting and
 * calls the engine's setter only once the text has been read. ShowSetting writes switches with
 * words that ParseSwitch accepts, so its output can be applied again.
 */
#include "engine/SettingTable.h"

#include <charconv>

#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel {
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

}  // namespace

std::optional<Setting> FindSetting(std::string_view name) {
  for (const SettingInfo& entry : SettingTable) {
    if (EqualsIgnoringCase(name, entry.PropertyUtf8) || EqualsIgnoringCase(name, entry.Option)) {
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
  // from_chars takes a minus sign but no plus, so a leading plus is dropped first.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "12x"; a number beyond 32 bits comes back as
  // an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ApplySettingText(EngineState& engine, Setting setting, std::string_view text) {
  switch (setting) {
    case Setting::ApproximateBit: {
      const auto places = ParseInt32(text);
      // Any 32-bit value is passed on, even one outside 0 to 22, for which IsRoundingOn is false.
      if (places) engine.SetApproximateBit(*places);
      return places.has_value();
    }
    case Setting::ErrorShowEnabled: {
      const auto enabled = ParseSwitch(text);
      if (enabled) engine.SetErrorShowEnabled(*enabled);
      return enabled.has_value();
    }
    case Setting::ErrorWindowCaption: {
      std::u16string caption;
      // Decoding into a local keeps the engine's caption untouched when the UTF-8 is malformed.
      if (!TryFromUtf8(text, caption)) return false;
      engine.SetErrorWindowCaption(CaptionForPut(caption));
      return true;
    }
  }
  // Reached only by a value that is none of the enumerators, since each case returns.
  return false;
}

std::string ShowSetting(const EngineState& engine, Setting setting) {
  switch (setting) {
    case Setting::ApproximateBit: return std::to_string(engine.ApproximateBit());
    case Setting::ErrorShowEnabled: return engine.ErrorShowEnabled() ? "on" : "off";
    case Setting::ErrorWindowCaption: return ToUtf8(engine.ErrorWindowCaption());
  }
  return "";
}

}  // namespace numbrel
