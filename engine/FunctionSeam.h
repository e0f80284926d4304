#pragma once
// The seam between the evaluator and the function library: what a function call is given.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Converted.h"
#include "engine/EvalError.h"
#include "engine/NumberFormatting.h"
#include "engine/TokenKinds.h"

namespace numbrel {

/// One item of the argument list: the value of an item of the most recently finished comma
/// expression as its 15-digit text reads back.
/// - Ok: Value is that number.
/// - Overflow: the text lies beyond the double range; Value is the infinity of its sign.
/// - Failure: the item was infinite or not a number, its text ("Inf", "-Inf", "NaN") is no
///   number; Value is the item's own value.
struct ArgumentItem {
  double Value = 0;
  ConversionStatus Status = ConversionStatus::Ok;
};

/// Returns the item read as a number text would be by TextToNumber's prefix reader: Value when
/// Ok or Overflow, 0 when the text is no number.
inline double LeadingValue(const ArgumentItem& item) {
  return item.Status == ConversionStatus::Failure ? 0.0 : item.Value;
}

/// The items of a comma expression. The evaluator records each item's value as it is; the
/// 15-digit values are worked out the first time an item is read, since most lists (a group
/// of one item, the arguments of a one-argument function) are never read item by item.
class ArgumentList {
 public:
  void Assign(const double* first, const double* last) {
    size_ = static_cast<std::size_t>(last - first);
    if (size_ == 1) {
      one_ = *first;  // the most frequent list by far, kept without the vector
    } else {
      // The vector only grows: its first size_ values are the list's.
      if (raw_.size() < size_) raw_.resize(size_);
      std::copy(first, last, raw_.begin());
    }
    rounded_ = false;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  /// Returns item index (0-based, below size()) as its 15-digit text reads back.
  const ArgumentItem& operator[](std::size_t index) const {
    if (!rounded_) Round();
    return items_[index];
  }

 private:
  void Round() const {
    items_.resize(size_);
    const double* const raw = size_ == 1 ? &one_ : raw_.data();
    for (std::size_t i = 0; i < size_; ++i) {
      const Converted<double> rounded = RoundToTextDigits(raw[i]);
      items_[i] = ArgumentItem{rounded.Value, rounded.Status};
    }
    rounded_ = true;
  }

  std::size_t size_ = 0;
  double one_ = 0;
  std::vector<double> raw_;  // a list of any other size, in its first size_ values
  mutable std::vector<ArgumentItem> items_;
  mutable bool rounded_ = false;
};

/// The state of an engine's pseudo-random generator. It lives in the engine instance and
/// outlives evaluations; only the function library interprets it.
struct RandomState {
  std::array<std::uint64_t, 4> Words{};
  double Last = 0;
  bool Seeded = false;
};

/// What a function call may read and change.
struct FunctionEnvironment {
  /// The items of the comma expression that has just closed; null before the engine's first
  /// comma expression has finished.
  const ArgumentList* Arguments = nullptr;
  std::int32_t ApproximateBit = -1;
  RandomState& Random;
  ErrorSink& Errors;
};

/// Applies the functions of the language. The engine calls it for every function token that
/// heads a call; value holds the argument's value (the last item of the group) and receives
/// the result.
class FunctionDispatcher {
 public:
  virtual void ApplyFunction(FunctionId function, double& value, FunctionEnvironment& env) const = 0;

 protected:
  ~FunctionDispatcher() = default;
};

}  // namespace numbrel
