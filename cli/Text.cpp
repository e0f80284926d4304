/*
 * Converts to UTF-8, then drops each CR that an LF follows; a CR elsewhere stays in the text.
 */
#include "cli/Text.h"

#include "common/Unicode.h"

namespace numbrel::cli {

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

}  // namespace numbrel::cli
