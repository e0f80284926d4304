#include "functions/Periodic.h"

#include <cmath>
#include <cstdint>

#include "engine/EngineState.h"

namespace numbrel {
namespace {

constexpr double HalfPi = Pi / 2;
constexpr double TwoPi = 6.28318530717958;
static_assert(TwoPi == 2 * Pi, "a turn is exactly twice the language's pi");

/// How far from a multiple of pi/2 still counts as on it, in half turns.
constexpr double MultipleTolerance = 1e-7;
/// How far beyond a pole's offset still counts as that pole, in turns.
constexpr double PoleTolerance = 1e-6;
/// Where the poles lie within a turn.
constexpr double TanPoleOffset = 0.25;
constexpr double CotPoleOffset = 0.5;

enum class HalfTurnPoint { None, EvenMultiple, OddMultiple };

// Returns the multiple of pi/2 that a lies on within the tolerance, counted in half turns
// rounded halves up.
HalfTurnPoint ClassifyHalfTurns(double a, Trap& trap) {
  const double q = std::fabs(trap.Divide(a, HalfPi));
  const double n = std::floor(trap.Add(q, 0.5));
  if (!(std::fabs(q - n) < MultipleTolerance)) return HalfTurnPoint::None;
  const std::int32_t count = trap.ToInt32(n);
  if (trap.Failed()) return HalfTurnPoint::None;
  return count % 2 == 0 ? HalfTurnPoint::EvenMultiple : HalfTurnPoint::OddMultiple;
}

// Returns the part of a turn that a lies beyond its nearest whole number of turns, between
// about -0.5 and 0.5, evaluated step by step in this order.
double TurnRemainder(double a, Trap& trap) {
  const double k = std::floor(trap.Add(trap.Divide(a, TwoPi), 0.5));
  const double whole = trap.Multiply(trap.Add(k, k), Pi);
  return trap.Divide(trap.Subtract(a, whole), TwoPi);
}

// Returns the sign of a pole at offset within the turn: only the sign of the remainder and its
// upper bound count, there is no lower bound.
double PoleValue(double a, double offset, Trap& trap) {
  const double t = TurnRemainder(a, trap);
  const bool positive = !(t - offset > PoleTolerance) && t >= 0;
  return positive ? InfValue : -InfValue;
}

// Returns x as its 15-digit text reads back.
double TextValue(double x, Trap& trap) { return trap.Read(RoundToTextDigits(x)); }

// Up to how many half turns OffEveryMultiple decides.
constexpr double QuickReach = 1e9;

// Returns true when the 15-digit value a of x lies certainly 1e-7 half turns or more off every
// multiple of pi/2, as told from x itself, which saves working out a: the tests of a are then
// all false, and reading a raises no error either (below QuickReach it is no overflow or
// infinity). a differs from x by less than 5.2e-15 of x, so its count of half turns differs
// from that of x by less than 6e-15 of the count; the margin, 1e-13 of the count and 1e-12,
// covers that and every rounding of the test with room to spare. Below 2^52 the truncation of
// the count plus a half is its floor.
bool OffEveryMultiple(double x) {
  const double q = std::fabs(x / HalfPi);
  if (!(q < QuickReach)) return false;  // NaN too
  const double n = static_cast<double>(static_cast<std::int64_t>(q + 0.5));
  return std::fabs(q - n) >= MultipleTolerance + 1e-13 * q + 1e-12;
}

}  // namespace

double QuasiExactSin(double x, Trap& trap) {
  if (OffEveryMultiple(x)) return trap.Sin(x);
  const double a = TextValue(x, trap);
  if (ClassifyHalfTurns(a, trap) == HalfTurnPoint::EvenMultiple) return 0;
  return trap.Sin(x);
}

double QuasiExactCos(double x, Trap& trap) {
  if (OffEveryMultiple(x)) return trap.Cos(x);
  const double a = TextValue(x, trap);
  if (ClassifyHalfTurns(a, trap) == HalfTurnPoint::OddMultiple) return 0;
  return trap.Cos(x);
}

double QuasiExactTan(double x, Trap& trap) {
  if (OffEveryMultiple(x)) return trap.Tan(x);
  const double a = TextValue(x, trap);
  switch (ClassifyHalfTurns(a, trap)) {
    case HalfTurnPoint::OddMultiple:
      return PoleValue(a, TanPoleOffset, trap);
    case HalfTurnPoint::EvenMultiple:
      return 0;
    case HalfTurnPoint::None:
      break;
  }
  return trap.Tan(x);
}

double QuasiExactCot(double x, Trap& trap) {
  if (OffEveryMultiple(x)) return trap.Divide(1, trap.Tan(x));
  const double a = TextValue(x, trap);
  switch (ClassifyHalfTurns(a, trap)) {
    case HalfTurnPoint::EvenMultiple:
      return PoleValue(a, CotPoleOffset, trap);
    case HalfTurnPoint::OddMultiple:
      return 0;
    case HalfTurnPoint::None:
      break;
  }
  return trap.Divide(1, trap.Tan(x));
}

}  // namespace numbrel
