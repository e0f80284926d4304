#include "cli/SheetLine.h"

#include <utility>

#include "cli/Text.h"

namespace numbrel::cli {
namespace {

// Cuts off the marker and the result an earlier run wrote behind the line, and trims the rest.
void RemoveEarlierResult(std::u16string& line) {
  const std::size_t marker = line.find(ResultMarker);
  if (marker == std::u16string::npos) return;
  line.resize(marker);
  const std::size_t last = line.find_last_not_of(u' ');
  line.resize(last == std::u16string::npos ? 0 : last + 1);
  line.erase(0, line.find_first_not_of(u' '));
}

// Returns true when something other than spaces, tabs and CR LF pairs remains in line.
bool HasContent(std::u16string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') {
      ++i;
    } else if (c != u' ' && c != u'\t') {
      return true;
    }
  }
  return false;
}

}  // namespace

SheetLine EvaluateSheetLine(EngineState& engine, std::u16string line) {
  if (TrimSpaces(line).empty()) return {std::u16string(), false};
  RemoveEarlierResult(line);
  if (!HasContent(line)) return {};
  const std::u16string result = engine.GetExpressionValue(line);
  line += ResultSeparator;
  line += result;
  return {std::move(line), engine.ErrorCaptured()};
}

}  // namespace numbrel::cli
