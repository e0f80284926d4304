#pragma once
// The outcome of a numeric conversion.

#include <cstdint>

namespace numbrel {

/// How a conversion ended. Overflow: the value lies beyond the range of its target type.
/// Failure: the input has not the required form.
enum class ConversionStatus : std::uint8_t { Ok, Overflow, Failure };

template <typename T>
struct Converted {
  T Value{};
  ConversionStatus Status = ConversionStatus::Ok;
  [[nodiscard]] bool Ok() const { return Status == ConversionStatus::Ok; }
};

}  // namespace numbrel
