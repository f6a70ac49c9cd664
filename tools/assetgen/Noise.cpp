/*
 * Turns a point and a seed into a repeatable pseudo-random value; the only stored state is one
 * constant gradient table. The base noises floor the point to a lattice cell and hash that cell
 * and its neighbours through hashInt. valueNoise and perlin blend the corner results with fade
 * weights, fbm and turbulence sum perlin over octaves, and worley compares distances to one
 * jittered point per cell. A change to hashInt therefore changes the output of all of them.
 */
#include "Noise.h"

#include <array>
#include <cmath>

namespace kg::assetgen {

namespace {

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so blends meet without a
// visible crease at cell borders.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Sixteen evenly spread unit gradients, picked by hash.
glm::vec2 gradient2(int x, int y, std::uint32_t seed) {
  static const std::array<glm::vec2, 16> table = [] {
    std::array<glm::vec2, 16> t{};
    // 0.3927 is about 2*pi/16; the 0.1 turns the whole set so that no gradient lies along an axis.
    for (int i = 0; i < 16; ++i) t[i] = {std::cos(0.3927f * i + 0.1f), std::sin(0.3927f * i + 0.1f)};
    return t;
  }();
  // The top four bits of the hash give an index from 0 to 15, which matches the table size.
  return table[hashInt(x, y, 0, seed) >> 28];
}

// The twelve edge directions of a cube, as in improved Perlin noise.
float gradDot3(std::uint32_t h, glm::vec3 d) {
  switch (h % 12u) {
    case 0:
      return d.x + d.y;
    case 1:
      return -d.x + d.y;
    case 2:
      return d.x - d.y;
    case 3:
      return -d.x - d.y;
    case 4:
      return d.x + d.z;
    case 5:
      return -d.x + d.z;
    case 6:
      return d.x - d.z;
    case 7:
      return -d.x - d.z;
    case 8:
      return d.y + d.z;
    case 9:
      return -d.y + d.z;
    case 10:
      return d.y - d.z;
    default:
      return -d.y - d.z;
  }
}

}  // namespace

std::uint32_t hashInt(int x, int y, int z, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  // Negative coordinates wrap to large unsigned values, so they hash as well as positive ones. The
  // rotations between the steps make the order of x, y and z matter.
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float hash01(int x, int y, int z, std::uint32_t seed) {
  // Dropping 8 bits leaves 24, which a float holds exactly; the largest result is
  // 16777215/16777216, so 1 is never reached.
  return static_cast<float>(hashInt(x, y, z, seed) >> 8) * (1.0f / 16777216.0f);
}

float valueNoise(glm::vec2 p, std::uint32_t seed) {
  // A plain cast would round towards zero. With floor, -0.25 falls in cell -1 with fraction 0.75,
  // so cells stay even across zero.
  const float fx = std::floor(p.x), fy = std::floor(p.y);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const float tx = fade(p.x - fx), ty = fade(p.y - fy);
  const float a = hash01(x, y, 0, seed), b = hash01(x + 1, y, 0, seed);
  const float c = hash01(x, y + 1, 0, seed), d = hash01(x + 1, y + 1, 0, seed);
  return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), ty);
}

float perlin(glm::vec2 p, std::uint32_t seed) {
  const float fx = std::floor(p.x), fy = std::floor(p.y);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const glm::vec2 f = p - glm::vec2(fx, fy);
  const float n00 = glm::dot(gradient2(x, y, seed), f);
  const float n10 = glm::dot(gradient2(x + 1, y, seed), f - glm::vec2(1, 0));
  const float n01 = glm::dot(gradient2(x, y + 1, seed), f - glm::vec2(0, 1));
  const float n11 = glm::dot(gradient2(x + 1, y + 1, seed), f - glm::vec2(1, 1));
  const float tx = fade(f.x), ty = fade(f.y);
  // At the cell centre each offset is about 0.707 long, so unit gradients reach at most 0.707
  // there; 1.41 stretches that to about 1.
  return 1.41f * glm::mix(glm::mix(n00, n10, tx), glm::mix(n01, n11, tx), ty);
}

float perlin(glm::vec3 p, std::uint32_t seed) {
  const glm::vec3 fl = glm::floor(p);
  const int x = static_cast<int>(fl.x), y = static_cast<int>(fl.y), z = static_cast<int>(fl.z);
  const glm::vec3 f = p - fl;
  auto corner = [&](int dx, int dy, int dz) {
    return gradDot3(hashInt(x + dx, y + dy, z + dz, seed), f - glm::vec3(dx, dy, dz));
  };
  const float tx = fade(f.x), ty = fade(f.y), tz = fade(f.z);
  const float x00 = glm::mix(corner(0, 0, 0), corner(1, 0, 0), tx);
  const float x10 = glm::mix(corner(0, 1, 0), corner(1, 1, 0), tx);
  const float x01 = glm::mix(corner(0, 0, 1), corner(1, 0, 1), tx);
  const float x11 = glm::mix(corner(0, 1, 1), corner(1, 1, 1), tx);
  return 0.95f * glm::mix(glm::mix(x00, x10, ty), glm::mix(x01, x11, ty), tz);
}

float fbm(glm::vec2 p, int octaves, std::uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave gets its own seed, and so its own lattice values. octaves must be at least 1, or
    // the final division is 0/0.
    sum += amp * perlin(p, seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= gain;
    // perlin is 0 at each whole-number point whatever the seed; without the shift all octaves
    // would vanish together at the origin.
    p = p * 2.03f + glm::vec2(17.3f, -9.1f);
  }
  // With gain 0.5 and three octaves, norm is 1 + 0.5 + 0.25 = 1.75.
  return sum / norm;
}

float fbm(glm::vec3 p, int octaves, std::uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * perlin(p, seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= gain;
    p = p * 2.03f + glm::vec3(17.3f, -9.1f, 5.7f);
  }
  return sum / norm;
}

float turbulence(glm::vec3 p, int octaves, std::uint32_t seed) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // The absolute value folds the noise at its zero crossings, which makes the creases.
    sum += amp * std::fabs(perlin(p, seed + static_cast<std::uint32_t>(o) * 131u));
    norm += amp;
    amp *= 0.5f;
    p = p * 2.03f + glm::vec3(3.1f, 7.7f, -2.3f);
  }
  return sum / norm * 1.6f;
}

Cell worley(glm::vec3 p, std::uint32_t seed) {
  const glm::vec3 fl = glm::floor(p);
  Cell best{1e9f, 1e9f, 0u, glm::vec3(0)};
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int cx = static_cast<int>(fl.x) + dx, cy = static_cast<int>(fl.y) + dy, cz = static_cast<int>(fl.z) + dz;
        const std::uint32_t h = hashInt(cx, cy, cz, seed);
        // Three neighbouring seeds give the three coordinates separate values while h stays free
        // to serve as the id.
        const glm::vec3 jitter(hash01(cx, cy, cz, seed + 1), hash01(cx, cy, cz, seed + 2),
                               hash01(cx, cy, cz, seed + 3));
        const glm::vec3 point = glm::vec3(cx, cy, cz) + jitter;
        const float d = glm::length(point - p);
        if (d < best.f1) {
          // The old nearest must move to f2 before f1 is overwritten. Distances 0.5, 0.3, 0.4 end
          // as f1 = 0.3 and f2 = 0.4.
          best.f2 = best.f1;
          best.f1 = d;
          best.id = h;
          best.point = point;
        } else if (d < best.f2) {
          best.f2 = d;
        }
      }
  return best;
}

Cell worley(glm::vec2 p, std::uint32_t seed) {
  const glm::vec2 fl = glm::floor(p);
  Cell best{1e9f, 1e9f, 0u, glm::vec3(0)};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = static_cast<int>(fl.x) + dx, cy = static_cast<int>(fl.y) + dy;
      // Here the unused z slot separates the values: 7 for the id, 1 and 2 for the jitter.
      const std::uint32_t h = hashInt(cx, cy, 7, seed);
      const glm::vec2 point = glm::vec2(cx, cy) + glm::vec2(hash01(cx, cy, 1, seed), hash01(cx, cy, 2, seed));
      const float d = glm::length(point - p);
      if (d < best.f1) {
        best.f2 = best.f1;
        best.f1 = d;
        best.id = h;
        best.point = glm::vec3(point, 0);
      } else if (d < best.f2) {
        best.f2 = d;
      }
    }
  return best;
}

}  // namespace kg::assetgen
