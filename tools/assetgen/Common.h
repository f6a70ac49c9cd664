// Small things every generator shares: constants, a seeded random source, the job list.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace kg::assetgen {

class Output;

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTau = 2.0f * kPi;

/// A deterministic random source (splitmix64). Every asset seeds its own, so the output does
/// not depend on the order or the threads the jobs run on.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
  /// Uniform in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  /// Uniform integer in [lo, hi); lo when hi <= lo.
  int irange(int lo, int hi) {
    return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo));
  }
  bool chance(float p) { return uniform() < p; }
  /// Standard normal (Box-Muller).
  float normal() {
    const float u1 = std::max(uniform(), 1e-7f);
    const float u2 = uniform();
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(kTau * u2);
  }
  /// Uniform in [-1, 1): white noise for audio.
  float bipolar() { return 2.0f * uniform() - 1.0f; }

 private:
  std::uint64_t state_;
};

/// The unit direction of a point of the ball's equirectangular picture. u runs once around the
/// ball (0..1); v is the texture coordinate, 1 at the top (+y, where the finger holes are) and
/// 0 at the bottom. The ball mesh uses the same mapping for its UVs.
inline glm::vec3 sphereDirection(float u, float v) {
  const float theta = (1.0f - v) * kPi;  // from +y
  const float phi = u * kTau;
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

/// The finger holes of the ball mesh take their colour from this v of the ball picture; every
/// ball picture keeps the band below 4 * kBallHoleV (the last rows, round the lower pole) dark.
inline constexpr float kBallHoleV = 0.004f;

/// One unit of work of the generator: it writes one or a few assets.
struct Job {
  std::string name;
  /// A rough cost, so the slow jobs start first.
  int weight = 1;
  std::function<void(Output&)> run;
};

void addMeshJobs(std::vector<Job>& jobs);
void addBallTextureJobs(std::vector<Job>& jobs);
void addAlleyTextureJobs(std::vector<Job>& jobs);
void addBackdropJobs(std::vector<Job>& jobs);
void addCentreJobs(std::vector<Job>& jobs);
void addInterfaceTextureJobs(std::vector<Job>& jobs);
void addSoundJobs(std::vector<Job>& jobs);
void addMusicJobs(std::vector<Job>& jobs);
void addIconJobs(std::vector<Job>& jobs);
void addHouseAdJobs(std::vector<Job>& jobs);

/// A regulation ten-pin's outline as (radius, height) from the base up, world units (3 tall).
std::vector<glm::vec2> pinProfile();

inline float saturate(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
inline float smoothstep01(float e0, float e1, float x) {
  const float t = saturate((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace kg::assetgen
