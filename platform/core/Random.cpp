/*
 * Turns one seed into a repeatable stream of numbers. reseed fills the four state words, next
 * steps them, and the float and integer draws both take their bits from next, so the order of
 * draws decides what later callers get.
 */
#include "platform/core/Random.h"

namespace kg {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  // splitmix advances seed on each pass, so the words differ and cannot all be zero, a state next
  // would never leave.
  for (auto& s : s_) s = splitmix(seed);
}

// xoshiro256**: fast, well distributed, and the same on every compiler and library.
std::uint64_t Random::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

float Random::value() {
  // 24 random bits over 2^24 - 1 reaches both ends of [0, 1].
  return static_cast<float>(next() >> 40) / 16777215.0f;
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  // Values from limit up are drawn again, so the remainder favours no result; a span of 6 rejects
  // the top four of the 2^64 values.
  const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % span);
  std::uint64_t r;
  do r = next(); while (r >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

Random& globalRandom() {
  static Random random;
  return random;
}

}  // namespace kg
