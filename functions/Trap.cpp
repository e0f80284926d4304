#include "functions/Trap.h"

#include <cmath>

#include "engine/Power.h"

namespace numbrel {
namespace {

Outcome OutcomeOf(ConversionStatus status) {
  switch (status) {
    case ConversionStatus::Ok:
      return Outcome::Ok;
    case ConversionStatus::Overflow:
      return Outcome::Overflow;
    case ConversionStatus::Failure:
      break;
  }
  return Outcome::Failure;
}

}  // namespace

EvalErrorCode Trap::Code() const {
  return outcome_ == Outcome::Overflow ? EvalErrorCode::Overflow : EvalErrorCode::Unknown;
}

void Trap::Fail(Outcome outcome) {
  if (outcome_ == Outcome::Ok) outcome_ = outcome;
}

void Trap::FailAs(ConversionStatus status) { Fail(OutcomeOf(status)); }

double Trap::Divide(double a, double b) {
  if (b == 0) {
    Fail(Outcome::Failure);
    return a;
  }
  return Check(a / b);
}

double Trap::Square(double x) { return Check(Power(x, 2.0)); }

double Trap::Log(double x) {
  // The logarithm of 0 is no overflow but a failure, like that of a negative number. A NaN is
  // neither: its logarithm is a NaN, which the check counts as an overflow.
  if (x <= 0) {
    Fail(Outcome::Failure);
    return x;
  }
  return Check(std::log(x));
}

double Trap::Sqrt(double x) {
  if (x < 0) {
    Fail(Outcome::Failure);
    return x;
  }
  return Check(std::sqrt(x));
}

double Trap::Exp(double x) { return Check(std::exp(x)); }
double Trap::Sin(double x) { return Check(std::sin(x)); }
double Trap::Cos(double x) { return Check(std::cos(x)); }
double Trap::Tan(double x) { return Check(std::tan(x)); }
double Trap::Atan(double x) { return Check(std::atan(x)); }

std::int32_t Trap::ToInt32(double x) {
  const Converted<std::int32_t> converted = numbrel::ToInt32(x);
  Fail(OutcomeOf(converted.Status));
  return converted.Value;
}

double Trap::Read(const Converted<double>& converted) {
  Fail(OutcomeOf(converted.Status));
  return converted.Value;
}


}  // namespace numbrel
