// Seeded value, gradient (Perlin) and cellular noise, plus fractal sums of them.
// Gradient noise returns roughly [-1, 1]; value noise and hashes [0, 1).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace kg::assetgen {

/// A hash of integer lattice coordinates to [0, 1).
float hash01(int x, int y, int z, std::uint32_t seed);
std::uint32_t hashInt(int x, int y, int z, std::uint32_t seed);

/// Smoothly interpolated lattice values, [0, 1).
float valueNoise(glm::vec2 p, std::uint32_t seed);
/// Gradient noise, about [-1, 1].
float perlin(glm::vec2 p, std::uint32_t seed);
float perlin(glm::vec3 p, std::uint32_t seed);
/// Sums of octaves of gradient noise, each twice the frequency and `gain` the amplitude of the
/// one before; normalised to about [-1, 1].
float fbm(glm::vec2 p, int octaves, std::uint32_t seed, float gain = 0.5f);
float fbm(glm::vec3 p, int octaves, std::uint32_t seed, float gain = 0.5f);
/// Like fbm but of |noise|: creased, vein-like, in [0, about 1].
float turbulence(glm::vec3 p, int octaves, std::uint32_t seed);

/// Cellular noise: distance to the nearest and second-nearest jittered lattice point, and that
/// point's cell hash (for giving each cell its own colour).
struct Cell {
  float f1;
  float f2;
  std::uint32_t id;
  glm::vec3 point;
};
Cell worley(glm::vec3 p, std::uint32_t seed);
Cell worley(glm::vec2 p, std::uint32_t seed);

}  // namespace kg::assetgen
