/*
 * Evaluates the functions that take a single number. ApplyOneArgumentFunction looks up a formula
 * by function id in a table built at compile time and overwrites the value with its result. The
 * formulas send their fallible arithmetic through the FunctionCall, which remembers the first
 * failure, so they run on to the end without testing after each step. Arguments outside a domain
 * are refused before the primitive that would fail on them, because a domain error is reported
 * separately from a failed operation. Factorial is also called directly by the list functions.
 */
#include "functions/OneArgument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/EngineState.h"
#include "functions/Periodic.h"
#include "functions/Random.h"

namespace numbrel {
namespace {

using OneArgumentFormula = double (*)(double x, FunctionCall& call);

// A NaN meets neither comparison and gives 0, as does a negative zero.
double Sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// The quarter turn as twice the arctangent of 1, which is not the language's Pi / 2.
double QuarterTurn(Trap& trap) { return trap.Multiply(2, trap.Atan(1)); }

// Returns x after a domain error: the argument stays.
double RefuseArgument(double x, FunctionCall& call) {
  call.RaiseDomainError();
  return x;
}

double Ln(double x, FunctionCall& call) {
  // Log would also reject these arguments, but as a failure that voids the call; testing first
  // turns them into a domain error.
  if (x <= 0) return RefuseArgument(x, call);
  return call.Log(x);
}

double Lg(double x, FunctionCall& call) {
  if (x <= 0) return RefuseArgument(x, call);
  // Dividing two rounded logarithms can miss a whole result in the last place: 1000 gives about
  // 2.9999999999999996.
  const double ln10 = call.Log(10);
  return call.Divide(call.Log(x), ln10);
}

double Sqr(double x, FunctionCall& call) {
  if (x < 0) return RefuseArgument(x, call);
  return call.Sqrt(x);
}

// The complement of n is -n - 1, taken after rounding ties to even: 5 gives -6, and 2.5 becomes 2
// and gives -3.
double Not(double x, FunctionCall& call) { return static_cast<double>(~call.ToInt32(x)); }

// 1 / f, or InfValue where f is 0: these have no quasi-exact rule and no negative pole.
double Reciprocal(double f, FunctionCall& call) { return f != 0 ? call.Divide(1, f) : InfValue; }
// Only a cosine of exactly 0 gives InfValue. At the language's Pi / 2 the cosine is about 1.6e-15,
// so the result is a finite number near 6e14.
double Sec(double x, FunctionCall& call) { return Reciprocal(call.Cos(x), call); }
double Csc(double x, FunctionCall& call) { return Reciprocal(call.Sin(x), call); }

// One of the two exponentials overflows once x passes about 709.78 in either direction, and that
// fails the call.
double Sh(double x, FunctionCall& call) {
  const double negative = call.Exp(-x);
  const double positive = call.Exp(x);
  return call.Divide(call.Subtract(positive, negative), 2);
}

double Ch(double x, FunctionCall& call) {
  const double positive = call.Exp(x);
  const double negative = call.Exp(-x);
  return call.Divide(call.Add(positive, negative), 2);
}

// The exponentials are formed before the quotient, so 800 ends as an overflow although the
// quotient itself would stay near 1.
double Th(double x, FunctionCall& call) {
  const double positive = call.Exp(x);
  const double negative = call.Exp(-x);
  const double numerator = call.Subtract(positive, negative);
  return call.Divide(numerator, call.Add(negative, positive));
}

double Arsh(double x, FunctionCall& call) {
  const double root = call.Sqrt(call.Add(call.Multiply(x, x), 1));
  return call.Log(call.Add(root, x));
}

double Arch(double x, FunctionCall& call) {
  if (std::fabs(x) < 1) return RefuseArgument(x, call);
  const double root = call.Sqrt(call.Subtract(call.Multiply(x, x), 1));
  return call.Log(call.Add(root, x));
}

double Arth(double x, FunctionCall& call) {
  const double numerator = call.Add(x, 1);
  const double q = call.Divide(numerator, call.Subtract(1, x));
  // The domain is judged by the quotient, not by x: 0.5 gives 1.5 / 0.5 = 3 and passes, 3 gives 4
  // / -2 = -2 and is refused. For x = 1 the division by zero has already failed the call.
  if (q <= 0) return RefuseArgument(x, call);
  return call.Divide(call.Log(q), 2);
}

// x / sqrt(-x*x + 1), the radicand formed as (-x)*x + 1.
double OverCoRoot(double numerator, double x, FunctionCall& call) {
  // Callers must deal with x = 1 and x = -1 themselves, since the root is then 0 and the division
  // fails.
  const double root = call.Sqrt(call.Add(call.Multiply(-x, x), 1));
  return call.Divide(numerator, root);
}

// The domain checks of these two compare as their table states them, so that a NaN meets none
// of them: it runs through the formula of |x| < 1, whose NaN result is an overflow.
double Arcsin(double x, FunctionCall& call) {
  const double magnitude = std::fabs(x);
  if (magnitude > 1) return RefuseArgument(x, call);
  // The end points bypass OverCoRoot and take their quarter turn from the language's Pi, with the
  // sign of x.
  if (magnitude == 1) return call.Divide(call.Multiply(Sign(x), Pi), 2);
  return call.Atan(OverCoRoot(x, x, call));
}

double Arccos(double x, FunctionCall& call) {
  if (std::fabs(x) > 1) return RefuseArgument(x, call);
  if (x == 1) return 0.0;
  if (x == -1) return Pi;
  // For x = 0.5 the quotient is about -0.577, its arctangent -0.5236, and adding the quarter turn
  // 1.5708 gives 1.0472.
  const double angle = call.Atan(OverCoRoot(-x, x, call));
  return call.Add(angle, QuarterTurn(call));
}

double Arccot(double x, FunctionCall& call) {
  const double angle = call.Atan(x);
  return call.Add(angle, QuarterTurn(call));
}

// atan(x / sqrt(x*x - 1)), shared by "arcsec" and "arccsc"; x = +-1 divides by zero.
double SecantAngle(double x, FunctionCall& call) {
  const double root = call.Sqrt(call.Subtract(call.Multiply(x, x), 1));
  return call.Atan(call.Divide(x, root));
}

double Arcsec(double x, FunctionCall& call) {
  if (std::fabs(x) < 1) return RefuseArgument(x, call);
  const double angle = SecantAngle(x, call);
  const double turns = Sign(call.Subtract(x, 1));
  return call.Add(angle, call.Multiply(turns, QuarterTurn(call)));
}

double Arccsc(double x, FunctionCall& call) {
  if (std::fabs(x) < 1) return RefuseArgument(x, call);
  const double angle = SecantAngle(x, call);
  const double turns = call.Subtract(Sign(x), 1);
  return call.Add(angle, call.Multiply(turns, QuarterTurn(call)));
}

double AngToRad(double x, FunctionCall& call) { return call.Divide(call.Multiply(x, Pi), 180); }
double RadToAng(double x, FunctionCall& call) { return call.Divide(call.Multiply(x, 180), Pi); }

struct OneArgumentEntry {
  FunctionId Id;
  OneArgumentFormula Apply;
};

// Lambdas adapt functions whose signatures differ from OneArgumentFormula, such as those taking a
// Trap. The declared size must follow the number of rows: too many do not compile, too few leave
// zeroed entries with a null formula. Int and Fix differ below zero: -2.5 gives -3 and -2.
constexpr std::array<OneArgumentEntry, 31> OneArgumentFunctions = {{
    {FunctionId::Fac, Factorial},
    {FunctionId::Sin, [](double x, FunctionCall& call) { return QuasiExactSin(x, call); }},
    {FunctionId::Cos, [](double x, FunctionCall& call) { return QuasiExactCos(x, call); }},
    {FunctionId::Tan, [](double x, FunctionCall& call) { return QuasiExactTan(x, call); }},
    {FunctionId::Cot, [](double x, FunctionCall& call) { return QuasiExactCot(x, call); }},
    {FunctionId::Int, [](double x, FunctionCall&) { return std::floor(x); }},
    {FunctionId::Fix, [](double x, FunctionCall&) { return std::trunc(x); }},
    {FunctionId::Not, Not},
    {FunctionId::Ln, Ln},
    {FunctionId::Lg, Lg},
    {FunctionId::Exp, [](double x, FunctionCall& call) { return call.Exp(x); }},
    {FunctionId::Sqr, Sqr},
    {FunctionId::Sec, Sec},
    {FunctionId::Csc, Csc},
    {FunctionId::Rnd, [](double x, FunctionCall& call) { return NextRandom(call.Random(), x); }},
    {FunctionId::Sgn, [](double x, FunctionCall&) { return Sign(x); }},
    {FunctionId::Abs, [](double x, FunctionCall&) { return std::fabs(x); }},
    {FunctionId::Sh, Sh},
    {FunctionId::Ch, Ch},
    {FunctionId::Th, Th},
    {FunctionId::Arsh, Arsh},
    {FunctionId::Arch, Arch},
    {FunctionId::Arth, Arth},
    {FunctionId::Arcsin, Arcsin},
    {FunctionId::Arccos, Arccos},
    {FunctionId::Arctan, [](double x, FunctionCall& call) { return call.Atan(x); }},
    {FunctionId::Arccot, Arccot},
    {FunctionId::Arcsec, Arcsec},
    {FunctionId::Arccsc, Arccsc},
    {FunctionId::AngToRad, AngToRad},
    {FunctionId::RadToAng, RadToAng},
}};

constexpr auto OneArgumentFunctionsById = FormulasById<OneArgumentFormula>(OneArgumentFunctions);

}  // namespace

bool ApplyOneArgumentFunction(FunctionId function, double& value, FunctionCall& call) {
  // The index is not range-checked, so function must be a valid id.
  const OneArgumentFormula formula = OneArgumentFunctionsById[static_cast<std::size_t>(function)];
  if (formula == nullptr) return false;
  // The result is stored even when the call has failed; restoring the original value is left to
  // the caller.
  value = formula(value, call);
  return true;
}

double Factorial(double x, FunctionCall& call) {
  // A NaN is refused here too, since it never equals its own floor.
  if (x < 0 || std::floor(x) != x) {
    call.RaiseDomainError();
    return 0;
  }
  if (x == 0) return 1;
  // A failed conversion keeps the loop from starting. For large n the loop ends early, as 170! is
  // about 7.26e306 and the product with 171 overflows.
  const std::int64_t n = call.ToInt32(x);
  double r = 1;
  // The loop stops at the first overflow: the trap has ended the call by then.
  for (std::int64_t i = 1; i <= n && !call.Failed(); ++i) r = call.Multiply(static_cast<double>(i), r);
  return r;
}

}  // namespace numbrel
