#include "cli/Text.h"

#include "engine/Conversions.h"

namespace numbrel::cli {

std::u16string_view TrimSpaces(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

std::string ToDisplayText(std::u16string_view text) {
  std::string utf8 = ToUtf8(text);
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    shown += utf8[i];
  }
  return shown;
}

bool IsValidUtf8(std::string_view text) {
  std::u16string decoded;
  return TryFromUtf8(text, decoded);
}

}  // namespace numbrel::cli
