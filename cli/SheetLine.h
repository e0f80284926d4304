#pragma once
// The evaluate-all treatment of one sheet line: what the tool writes back for each line it
// reads, so that a sheet's output is valid input for the next run and reproduces itself.

#include <string>
#include <string_view>

#include "engine/EngineState.h"

namespace numbrel::cli {

/// The marker that stands before each result written into a sheet.
inline constexpr std::u16string_view ResultMarker = u"'结果为:";
/// What stands between a line and its result: twelve spaces, then the marker.
inline constexpr std::u16string_view ResultSeparator = u"            '结果为:";
static_assert(ResultSeparator.size() == 12 + ResultMarker.size(),
              "the separator is twelve spaces and the marker");
/// ResultSeparator in UTF-8, as it is written out.
inline constexpr std::string_view ResultSeparatorUtf8 = "            '结果为:";

/// What becomes of one input line of a sheet.
enum class SheetLineKind {
  /// The output line is empty; the line was not evaluated.
  Blank,
  /// The line has no output line.
  Vanished,
  /// The output line is the line as the engine left it, ResultSeparator and the result text.
  Evaluated,
};

/// What one input line of a sheet gives.
struct SheetLine {
  SheetLineKind Kind = SheetLineKind::Blank;
  /// True when the engine raised an error for the line: an "Error" result or a refused blank
  /// line.
  bool Failed = false;
};

/// Treats one line the way the evaluate-all command treats a line of its editor:
/// - a line that is empty or holds spaces only gives an empty output line and is not evaluated;
/// - a result written by an earlier run (the marker and all behind it) is cut off first and
///   the rest trimmed of spaces;
/// - a line that then holds only spaces, tabs and CR LF pairs vanishes;
/// - any other line is evaluated: line is then left as the engine leaves it (normalized, an
///   expression's comment cut off) and result holds the result text.
/// asciiOnly tells that line holds ASCII characters only, and so no earlier result. line and
/// result keep their room from call to call.
SheetLine EvaluateSheetLine(EngineState& engine, std::u16string& line, std::u16string& result,
                            bool asciiOnly);

}  // namespace numbrel::cli
