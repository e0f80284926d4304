#include "cli/SheetLine.h"

#include <utility>

#include "cli/Text.h"

namespace numbrel::cli {
namespace {

// Cuts off the marker and the result an earlier run wrote behind the line, and trims the rest.
void RemoveEarlierResult(std::u16string& line) {
  const std::size_t marker = line.find(ResultMarker);
  if (marker == std::u16string::npos) return;
  line = std::u16string(TrimSpaces(std::u16string_view(line).substr(0, marker)));
}

// Returns true when something other than spaces, tabs and CR LF pairs remains in line.
bool HasContent(std::u16string_view line) {
  std::u16string test;
  test.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') {
      test += u' ';
      ++i;
    } else {
      test += line[i] == u'\t' ? u' ' : line[i];
    }
  }
  return !TrimSpaces(test).empty();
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
