#include "functions/Random.h"

#include <array>
#include <bit>
#include <cstdint>

#include "common/BitCast.h"

namespace numbrel {
namespace {

// The generator is xoshiro256** (Blackman and Vigna), its four state words filled from one
// 64-bit seed by splitmix64, as its authors recommend.

/// The seed of a generator that nobody seeded: the bytes of "Numbrel!".
constexpr std::uint64_t DefaultSeed = 0x4E756D6272656C21;

std::uint64_t SplitMix64(std::uint64_t& seed) {
  std::uint64_t z = (seed += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

void Seed(RandomState& state, std::uint64_t seed) {
  for (std::uint64_t& word : state.Words) word = SplitMix64(seed);
  state.Seeded = true;
}

std::uint64_t NextWord(RandomState& state) {
  std::array<std::uint64_t, 4>& s = state.Words;
  const std::uint64_t result = std::rotl(s[1] * 5, 7) * 9;
  const std::uint64_t shifted = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= shifted;
  s[3] = std::rotl(s[3], 45);
  return result;
}

// The top 53 bits make a double in [0, 1) with every value equally likely.
double NextNumber(RandomState& state) {
  if (!state.Seeded) Seed(state, DefaultSeed);
  state.Last = static_cast<double>(NextWord(state) >> 11) * 0x1.0p-53;
  return state.Last;
}

}  // namespace

double NextRandom(RandomState& state, double x) {
  if (x < 0) {
    Seed(state, common::BitCast<std::uint64_t>(x));
    return NextNumber(state);
  }
  if (x == 0) return state.Last;
  return NextNumber(state);
}

}  // namespace numbrel
