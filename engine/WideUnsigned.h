#pragma once
// The 128-bit unsigned arithmetic of the number formatting. Compilers that have a native 128-bit
// integer (64-bit GCC and Clang) use it; the others (32-bit targets, among them the 32-bit
// Windows build) use PortableUInt128, two 64-bit halves. Both have the operators the
// formatting uses, so its code is the same for either.

#include <bit>
#include <cstdint>

namespace numbrel {

/// An unsigned 128-bit integer of two 64-bit halves, arithmetic modulo 2^128 like the native
/// type.
class PortableUInt128 {
 public:
  constexpr PortableUInt128() = default;
  constexpr PortableUInt128(std::uint64_t value) : low_(value) {}  // NOLINT: as the native type
  constexpr PortableUInt128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  [[nodiscard]] constexpr std::uint64_t High() const { return high_; }
  [[nodiscard]] constexpr std::uint64_t Low() const { return low_; }
  constexpr explicit operator std::uint64_t() const { return low_; }

  friend constexpr bool operator==(const PortableUInt128&, const PortableUInt128&) = default;
  friend constexpr bool operator<(const PortableUInt128& a, const PortableUInt128& b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>=(const PortableUInt128& a, const PortableUInt128& b) { return !(a < b); }

  friend constexpr PortableUInt128 operator-(const PortableUInt128& a, const PortableUInt128& b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }

  friend constexpr PortableUInt128 operator*(const PortableUInt128& a, const PortableUInt128& b) {
    PortableUInt128 product = MultiplyFull(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  // Also taken for int factors, which a conversion to PortableUInt128 would otherwise lose to.
  friend constexpr PortableUInt128 operator*(const PortableUInt128& a, std::uint64_t b) {
    return a * PortableUInt128(b);
  }
  constexpr PortableUInt128& operator*=(const PortableUInt128& b) { return *this = *this * b; }

  friend constexpr PortableUInt128 operator<<(const PortableUInt128& a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {a.low_ << (shift - 64), 0};
    return {(a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift};
  }
  friend constexpr PortableUInt128 operator>>(const PortableUInt128& a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {0, a.high_ >> (shift - 64)};
    return {a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift))};
  }
  constexpr PortableUInt128& operator<<=(int shift) { return *this = *this << shift; }
  constexpr PortableUInt128& operator>>=(int shift) { return *this = *this >> shift; }

  /// The quotient rounded toward zero; the divisor must not be 0.
  friend constexpr PortableUInt128 operator/(const PortableUInt128& a, const PortableUInt128& b) {
    if (a < b) return {};
    // Shift-and-subtract over the bits by which the dividend is longer than the divisor.
    const int shift = b.LeadingZeros() - a.LeadingZeros();
    PortableUInt128 divisor = b << shift;
    PortableUInt128 remainder = a;
    PortableUInt128 quotient;
    for (int bit = shift; bit >= 0; --bit) {
      quotient <<= 1;
      if (remainder >= divisor) {
        remainder = remainder - divisor;
        quotient.low_ |= 1;
      }
      divisor >>= 1;
    }
    return quotient;
  }

 private:
  [[nodiscard]] constexpr int LeadingZeros() const {
    return high_ != 0 ? std::countl_zero(high_) : 64 + std::countl_zero(low_);
  }

  // The full product of two 64-bit numbers from their 32-bit halves.
  static constexpr PortableUInt128 MultiplyFull(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xFFFF'FFFF;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFF'FFFF;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFF'FFFF) + (highLow & 0xFFFF'FFFF);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFF'FFFF)};
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 NativeUInt128;
using UInt128 = NativeUInt128;
#define NUMBREL_HAS_NATIVE_UINT128 1
#else
using UInt128 = PortableUInt128;
#define NUMBREL_HAS_NATIVE_UINT128 0
#endif

}  // namespace numbrel
