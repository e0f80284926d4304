#pragma once
// The evaluate-all treatment of one sheet line: what the tool writes back for each line it
// reads, so that a sheet's output is valid input for the next run.

#include <string>
#include <string_view>

#include "common/SheetRules.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

using common::ResultMarker;
using common::ResultSeparator;
using common::ResultSeparatorUtf8;
using common::SheetLineKind;

/// What one input line of a sheet gives.
struct SheetLine {
  SheetLineKind Kind = SheetLineKind::Blank;
  /// True when the engine raised an error for the line: an "Error" result or a refused blank
  /// line.
  bool Failed = false;
  /// Where the evaluated part began in the line as it was read (an earlier result is cut off
  /// behind it, spaces in front of it).
  std::size_t Start = 0;
};

/// Treats one line by the sheet rules (common::ClassifySheetLine): a line to evaluate is
/// evaluated without an earlier result; line is then left as the engine leaves it (normalized,
/// an expression's comment cut off) and result holds the result text. asciiOnly tells that
/// line holds ASCII characters only, and so no earlier result. line and result keep their room
/// from call to call.
[[gnu::always_inline]] inline SheetLine EvaluateSheetLine(EngineState& engine, std::u16string& line, std::u16string& result,
                                   bool asciiOnly) {
  std::u16string_view kept = line;
  const SheetLineKind kind = common::ClassifySheetLine(kept, asciiOnly);
  if (kind != SheetLineKind::Evaluate) return {kind, false};
  // kept lies within line: cut line down to it in place (nearly always it is all of line).
  const auto start = static_cast<std::size_t>(kept.data() - line.data());
  if (start != 0 || kept.size() != line.size()) [[unlikely]] {
    line.resize(start + kept.size());
    line.erase(0, start);
  }
  engine.GetExpressionValue(line, result);
  return {kind, engine.ErrorCaptured(), start};
}

}  // namespace numbrel::cli
