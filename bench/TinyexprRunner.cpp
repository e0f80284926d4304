/*
 * Compiles, evaluates and frees each line with tinyexpr, so the parsing is part of the measured
 * work. The constructor builds the bindings that each compilation receives.
 */
#include "bench/TinyexprRunner.h"

#include <tinyexpr.h>

namespace numbrel::bench {

struct TinyexprRunner::Impl {
  /// The variables' names and storage; tinyexpr keeps pointers into both.
  std::vector<std::string> Names;
  std::vector<double> Values;
  std::vector<te_variable> Bindings;
};

TinyexprRunner::TinyexprRunner(const std::vector<CorpusVariable>& variables) : impl_(std::make_unique<Impl>()) {
  // Both vectors get their full capacity before they are filled, and the pointers are taken only
  // in the second loop. Growing Names later could move short strings together with their
  // characters.
  impl_->Names.reserve(variables.size());
  impl_->Values.reserve(variables.size());
  for (const CorpusVariable& variable : variables) {
    impl_->Names.push_back(variable.Name);
    impl_->Values.push_back(variable.Value);
  }
  for (std::size_t i = 0; i < variables.size(); ++i) {
    te_variable binding{};
    binding.name = impl_->Names[i].c_str();
    binding.address = &impl_->Values[i];
    impl_->Bindings.push_back(binding);
  }
}

TinyexprRunner::~TinyexprRunner() = default;

std::size_t TinyexprRunner::EvaluateAll(std::span<const std::string> lines) {
  std::size_t errors = 0;
  const auto count = static_cast<int>(impl_->Bindings.size());
  for (const std::string& line : lines) {
    int error = 0;
    te_expr* expression = te_compile(line.c_str(), impl_->Bindings.data(), count, &error);
    // A null result means the line did not compile: it is counted, adds nothing to the checksum
    // and leaves nothing to free.
    if (expression == nullptr) {
      ++errors;
      continue;
    }
    checksum_ += te_eval(expression);
    te_free(expression);
  }
  return errors;
}

}  // namespace numbrel::bench
