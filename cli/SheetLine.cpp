#include "cli/SheetLine.h"

namespace numbrel::cli {

SheetLine EvaluateSheetLine(EngineState& engine, std::u16string& line, std::u16string& result,
                            bool asciiOnly) {
  std::u16string_view kept = line;
  const SheetLineKind kind = common::ClassifySheetLine(kept, asciiOnly);
  if (kind != SheetLineKind::Evaluate) return {kind, false};
  // kept lies within line: cut line down to it in place (nearly always it is all of line).
  const auto start = static_cast<std::size_t>(kept.data() - line.data());
  if (start != 0 || kept.size() != line.size()) {
    line.resize(start + kept.size());
    line.erase(0, start);
  }
  engine.GetExpressionValue(line, result);
  return {kind, engine.ErrorCaptured(), start};
}

}  // namespace numbrel::cli
