#pragma once
// Numbrel as the benchmarks drive it: one engine with the standard functions, lines evaluated
// one by one from their text, results taken as text.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/EngineState.h"

namespace numbrel::bench {

/// Returns the lines converted to the engine's UTF-16 texts.
std::vector<std::u16string> ToUtf16Lines(const std::vector<std::string>& lines);

class NumbrelRunner {
 public:
  NumbrelRunner();

  /// Evaluates line from a fresh copy of its text (the engine normalizes its argument in place)
  /// and returns the result text.
  const std::u16string& Evaluate(const std::u16string& line);
  /// Evaluates every line in order and returns how many gave "Error".
  std::size_t EvaluateAll(std::span<const std::u16string> lines);

  EngineState& Engine() { return engine_; }

 private:
  EngineState engine_;
  std::u16string buffer_;
  std::u16string result_;
};

}  // namespace numbrel::bench
