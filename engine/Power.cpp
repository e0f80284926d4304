#include "engine/Power.h"

#include <cmath>

namespace numbrel {

double Power(double base, double exponent) {
  // A volatile read cannot be folded, whatever the callers' exponents are.
  const volatile double opaque = exponent;
  return std::pow(base, opaque);
}

}  // namespace numbrel
