/*
 * Decides which lines of a sheet are evaluated and cuts off results written by an earlier run.
 * ClassifyAnySheetLine tests for a blank line, strips the old result, then judges what is left.
 * The caller's view is narrowed in place and no text is copied.
 */
#include "common/SheetRules.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel::common {
namespace {

static_assert(ResultMarker.size() > 1 && ResultMarker[0] < 0x80 && ResultMarker[1] >= 0x80,
              "an ASCII line holds no marker, and the marker starts one place before non-ASCII");

bool IsBlank(std::u16string_view line) {
  return line.find_first_not_of(u' ') == std::u16string_view::npos;
}

}  // namespace

std::u16string_view StripEarlierResult(std::u16string_view line, bool asciiOnly) {
  if (asciiOnly) return line;
  // The marker holds characters beyond ASCII; its "'" stands at most one place before them.
  const std::size_t ascii = LeadingAscii(line);
  if (ascii == line.size()) return line;
  // In "1+1 '结果为:2" the leading ASCII run is 5 long, so the search starts at 4, on the quote.
  const std::size_t marker = line.find(ResultMarker, ascii == 0 ? 0 : ascii - 1);
  if (marker == std::u16string_view::npos) return line;
  return TrimSpaces(line.substr(0, marker));
}

bool HoldsNothingToEvaluate(std::u16string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') {
      ++i;
    } else if (c != u' ' && c != u'\t') {
      return false;
    }
  }
  return true;
}

SheetLineKind detail::ClassifyAnySheetLine(std::u16string_view& line, bool asciiOnly) {
  // Tested before the cut, so that spaces alone are Blank, while a line holding only an old result
  // ends as Vanished.
  if (IsBlank(line)) return SheetLineKind::Blank;
  line = StripEarlierResult(line, asciiOnly);
  return HoldsNothingToEvaluate(line) ? SheetLineKind::Vanished : SheetLineKind::Evaluate;
}

}  // namespace numbrel::common
