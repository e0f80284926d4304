/*
 * Feeds UTF-16 lines to one engine, whose state carries over from line to line, so assignments
 * must be evaluated before the lines that use them.
 */
#include "bench/NumbrelRunner.h"

#include "common/Unicode.h"
#include "functions/Functions.h"

namespace numbrel::bench {

std::vector<std::u16string> ToUtf16Lines(const std::vector<std::string>& lines) {
  std::vector<std::u16string> converted;
  converted.reserve(lines.size());
  for (const std::string& line : lines) converted.push_back(FromUtf8(line));
  return converted;
}

NumbrelRunner::NumbrelRunner() : engine_(&StandardFunctions()) {
  engine_.SetErrorShowEnabled(false);
}

const std::u16string& NumbrelRunner::Evaluate(const std::u16string& line) {
  buffer_.assign(line);
  engine_.GetExpressionValue(buffer_, result_);
  // The reference points to a member that the next call overwrites; copy the text to keep it
  // longer.
  return result_;
}

std::size_t NumbrelRunner::EvaluateAll(std::span<const std::u16string> lines) {
  std::size_t errors = 0;
  for (const std::u16string& line : lines) {
    if (Evaluate(line) == ErrorResult) ++errors;
  }
  return errors;
}

}  // namespace numbrel::bench
