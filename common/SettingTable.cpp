/*
 * Converts setting names and texts to typed values and back, guided by the rows of SettingTable. A
 * name goes through FindSetting to an id, and ReadSettingText uses the type in that id's row to
 * choose the integer, switch or UTF-8 reading. Input that cannot be read comes back as an empty
 * optional, and no state is kept between calls.
 */
#include "common/SettingTable.h"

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
  // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped first.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" fails the end test, while
  // "2147483648" fails with an out-of-range error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<SettingValue> ReadSettingText(Setting setting, std::string_view text) {
  switch (InfoOf(setting).Type) {
    case SettingType::Int32:
      // The optional is tested, not the number in it, so "0" still yields a value.
      if (const auto places = ParseInt32(text)) return SettingValue(*places);
      return std::nullopt;
    case SettingType::Boolean:
      if (const auto enabled = ParseSwitch(text)) return SettingValue(*enabled);
      return std::nullopt;
    case SettingType::Text: {
      std::u16string caption;
      if (!TryFromUtf8(text, caption)) return std::nullopt;
      return SettingValue(std::move(caption));
    }
  }
  return std::nullopt;
}

std::string ShowSettingValue(const SettingValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "on" : "off";
  return ToUtf8(std::get<std::u16string>(value));
}

}  // namespace numbrel
