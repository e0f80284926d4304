#include "cli/SheetLine.h"

#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

static_assert(ResultMarker.size() > 1 && ResultMarker[0] < 0x80 && ResultMarker[1] >= 0x80,
              "an ASCII line holds no marker, and the marker starts one place before non-ASCII");

// Returns true when line is empty or holds spaces only.
bool IsBlank(std::u16string_view line) {
  for (const char16_t c : line) {
    if (c != u' ') return false;
  }
  return true;
}

// Cuts off the marker and the result an earlier run wrote behind the line, and trims the rest.
void RemoveEarlierResult(std::u16string& line) {
  // The marker holds characters beyond ASCII; its "'" stands at most one place before them.
  const std::size_t ascii = LeadingAscii(line);
  if (ascii == line.size()) return;
  const std::size_t marker = line.find(ResultMarker, ascii == 0 ? 0 : ascii - 1);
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

SheetLine EvaluateSheetLine(EngineState& engine, std::u16string& line, std::u16string& result,
                            bool asciiOnly) {
  if (IsBlank(line)) return {SheetLineKind::Blank, false};
  if (!asciiOnly) RemoveEarlierResult(line);
  if (!HasContent(line)) return {SheetLineKind::Vanished, false};
  engine.GetExpressionValue(line, result);
  return {SheetLineKind::Evaluated, engine.ErrorCaptured()};
}

}  // namespace numbrel::cli
