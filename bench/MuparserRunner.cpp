/*
 * Runs corpus lines through a single muparser parser whose variables are bound once, in the
 * constructor, and turns its exceptions into an error count.
 */
#include "bench/MuparserRunner.h"

#include <muParser.h>

namespace numbrel::bench {

struct MuparserRunner::Impl {
  mu::Parser Parser;
  /// The variables' storage; muparser keeps pointers into it.
  std::vector<double> Values;
};

MuparserRunner::MuparserRunner(const std::vector<CorpusVariable>& variables)
    : impl_(std::make_unique<Impl>()) {
  // Reserving first keeps push_back from reallocating, which would leave the addresses already
  // given to DefineVar dangling.
  impl_->Values.reserve(variables.size());
  for (const CorpusVariable& variable : variables) {
    impl_->Values.push_back(variable.Value);
    impl_->Parser.DefineVar(variable.Name, &impl_->Values.back());
  }
}

MuparserRunner::~MuparserRunner() = default;

double MuparserRunner::Evaluate(const std::string& line, bool& failed) {
  failed = false;
  try {
    impl_->Parser.SetExpr(line);
    const double value = impl_->Parser.Eval();
    // Reached only when neither SetExpr nor Eval threw, so a refused line leaves the checksum as
    // it was.
    checksum_ += value;
    return value;
  } catch (const mu::Parser::exception_type&) {
    failed = true;
    return 0;
  }
}

std::size_t MuparserRunner::EvaluateAll(std::span<const std::string> lines) {
  std::size_t errors = 0;
  bool failed = false;
  for (const std::string& line : lines) {
    Evaluate(line, failed);
    if (failed) ++errors;
  }
  return errors;
}

}  // namespace numbrel::bench
