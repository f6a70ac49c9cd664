// The game's one source of randomness: seeded, so a headless run repeats exactly.
#pragma once

#include <cstdint>

namespace kg {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  /// Uniform float in the closed range [lo, hi].
  float range(float lo, float hi);
  /// Uniform integer in the half-open range [lo, hi); returns lo when hi <= lo.
  int range(int lo, int hi);
  /// Uniform float in [0, 1].
  float value();

 private:
  std::uint64_t next();
  std::uint64_t s_[4]{};
};

/// The process-wide source the game draws from; the application seeds it.
Random& globalRandom();

}  // namespace kg
