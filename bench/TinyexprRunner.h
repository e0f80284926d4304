#pragma once
// tinyexpr as the comparison runs it: te_compile, te_eval and te_free once for every line.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchInput.h"

namespace numbrel::bench {

class TinyexprRunner {
 public:
  /// Defines the corpus variables with their values.
  explicit TinyexprRunner(const std::vector<CorpusVariable>& variables);
  ~TinyexprRunner();
  TinyexprRunner(const TinyexprRunner&) = delete;
  TinyexprRunner& operator=(const TinyexprRunner&) = delete;

  /// Evaluates every line in order and returns how many failed to compile.
  std::size_t EvaluateAll(std::span<const std::string> lines);
  /// The sum of every value computed so far, so that no evaluation is optimized away.
  double Checksum() const { return checksum_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double checksum_ = 0;
};

}  // namespace numbrel::bench
