#pragma once
// muparser as the comparison runs it: one parser, SetExpr and Eval for every line.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchInput.h"

namespace numbrel::bench {

class MuparserRunner {
 public:
  /// Defines the corpus variables with their values.
  explicit MuparserRunner(const std::vector<CorpusVariable>& variables);
  ~MuparserRunner();
  MuparserRunner(const MuparserRunner&) = delete;
  MuparserRunner& operator=(const MuparserRunner&) = delete;

  /// Parses and evaluates line once; a line that muparser refuses counts as an error and
  /// leaves the value at 0.
  double Evaluate(const std::string& line, bool& failed);
  /// Evaluates every line in order and returns how many muparser refused.
  std::size_t EvaluateAll(std::span<const std::string> lines);
  /// The sum of every value computed so far, so that no evaluation is optimized away.
  double Checksum() const { return checksum_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double checksum_ = 0;
};

}  // namespace numbrel::bench
