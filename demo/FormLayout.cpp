#include "demo/FormLayout.h"

#include <cmath>

namespace numbrel::demo {

namespace {

/// Twips in an inch: 15 twips a pixel at 96 pixels an inch.
constexpr double TwipsPerInch = 1440.0;

}  // namespace

int TwipsToPixels(int twips, double logicalDpi) {
  return static_cast<int>(std::lround(twips * logicalDpi / TwipsPerInch));
}

}  // namespace numbrel::demo
