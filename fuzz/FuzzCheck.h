#pragma once
// Invariant checks for the fuzz targets: a broken invariant prints what broke and for which
// input, then aborts, so that libFuzzer and the replayer both report it as a crash.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace numbrel::fuzz {

/// Names the input a check is about, for the message of a broken invariant.
class CheckContext {
 public:
  /// Sets what describes the step being checked (its input, in printable form); called only
  /// when a check fails, so that describing costs nothing while all is well.
  void Describe(std::function<std::string()> describe) { describe_ = std::move(describe); }
  void Describe(std::string description) {
    describe_ = [text = std::move(description)] { return text; };
  }

  /// Aborts with a message naming what and the current step unless condition holds.
  void Expect(bool condition, std::string_view what) const {
    if (!condition) Fail(what);
  }

  [[noreturn]] void Fail(std::string_view what) const;

 private:
  std::function<std::string()> describe_;
};

/// Returns text with every byte outside printable ASCII written as \xHH.
std::string Printable(std::string_view text);
/// Returns the UTF-16 text with every unit outside printable ASCII written as \uHHHH.
std::string Printable(std::u16string_view text);

}  // namespace numbrel::fuzz
