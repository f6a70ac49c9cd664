// The sixteen ball pictures, equirectangular (u around, v from the lower pole to the top),
// 512 x 256. Set 0 (balls 0-7) are classic solid, pearl and marbled balls; set 1 (8-15) bolder
// designs. Patterns are made from noise on the sphere itself, so nothing seams or pinches.
#include <array>
#include <cmath>
#include <string>

#include "Common.h"
#include "Image.h"
#include "Noise.h"
#include "Output.h"

namespace kg::assetgen {

namespace {

using glm::vec2;
using glm::vec3;

vec3 rgb(std::uint32_t h) { return vec3(hex(h)); }
// The clamp lets callers pass raw noise expressions as t: anything below 0 or above 1 holds at a
// or b instead of extrapolating past the two colours.
vec3 mix3(vec3 a, vec3 b, float t) { return glm::mix(a, b, saturate(t)); }

// A swirled, folded noise field: the usual look of a marbled resin ball.
float swirl(vec3 d, float scale, std::uint32_t seed) {
  // Three noise fields, told apart by offset and seed, form one displacement vector. Adding it to
  // the sample point below bends the final noise into folds.
  const vec3 warp(fbm(d * 1.3f, 3, seed + 11), fbm(d * 1.3f + 4.1f, 3, seed + 12), fbm(d * 1.3f - 2.7f, 3, seed + 13));
  return fbm(d * scale + warp * 1.8f, 4, seed);
}

// Small bright flecks (mica, glitter), 0..1.
float flecks(vec3 d, float density, float size, std::uint32_t seed) {
  const Cell c = worley(d * density, seed);
  // The draw is keyed on the cell's id, so a whole cell either has a fleck or stays empty; values
  // above 0.45 leave it empty.
  if (hash01(static_cast<int>(c.id), 3, 5, seed) > 0.45f) return 0.0f;
  // Distance is measured after d was multiplied by density, so size is relative to the cells:
  // raising density alone makes flecks both more numerous and smaller.
  return 1.0f - smoothstep01(0.0f, size, c.f1);
}

vec3 classicBlack(vec3 d, vec2, std::uint32_t s) {
  const float smoke = swirl(d, 2.2f, s);
  vec3 c = mix3(rgb(0x08080b), rgb(0x1c2030), smoke * 1.2f + 0.2f);
  c += vec3(0.35f) * flecks(d, 70.0f, 0.18f, s + 1) * 0.35f;
  return c;
}

vec3 redSwirl(vec3 d, vec2, std::uint32_t s) {
  const float w = swirl(d, 2.0f, s);
  const float bands = std::sin(w * 9.0f) * 0.5f + 0.5f;
  vec3 c = mix3(rgb(0x5a0008), rgb(0xd0141c), bands);
  // Veins lie where this sine crosses zero, once per cycle of the bands above. There w * 9 is a
  // multiple of 2 pi less 1.2, so bands is about 0.03 and each pale vein runs through the darkest
  // red.
  const float vein = 1.0f - smoothstep01(0.0f, 0.05f, std::fabs(std::sin(w * 4.5f + 0.6f)));
  return mix3(c, rgb(0xffd2c8), vein * 0.75f);
}

vec3 bluePearl(vec3 d, vec2, std::uint32_t s) {
  const float n = fbm(d * 2.5f, 4, s);
  const float shimmer = fbm(d * 9.0f, 3, s + 5);
  vec3 c = mix3(rgb(0x0b2a8c), rgb(0x3f8bff), n * 0.9f + 0.5f);
  c = mix3(c, rgb(0x9b7cff), smoothstep01(0.25f, 0.6f, shimmer) * 0.45f);
  c += vec3(0.25f, 0.3f, 0.4f) * smoothstep01(0.35f, 0.7f, fbm(d * 4.0f + 3.0f, 3, s + 9));
  return c + vec3(0.5f) * flecks(d, 90.0f, 0.15f, s + 2) * 0.4f;
}

vec3 greenMarble(vec3 d, vec2, std::uint32_t s) {
  const float t = turbulence(d * 1.4f, 4, s);
  // Without t these would be straight parallel sheets through the ball; turbulence bends them.
  // Values near 0 become the thin dark veins, mixed in last so they cut across the pale patches.
  const float veins = std::fabs(std::sin(d.x * 3.0f + d.y * 1.5f + t * 5.0f));
  vec3 c = mix3(rgb(0x063d1f), rgb(0x1f8a4c), fbm(d * 3.0f, 4, s + 3) + 0.5f);
  c = mix3(c, rgb(0xa8e6c0), smoothstep01(0.55f, 0.85f, fbm(d * 5.0f, 4, s + 4) + 0.5f) * 0.5f);
  return mix3(c, rgb(0x02140a), 1.0f - smoothstep01(0.0f, 0.09f, veins));
}

vec3 purpleSparkle(vec3 d, vec2, std::uint32_t s) {
  vec3 c = mix3(rgb(0x2a0650), rgb(0x7a22c8), fbm(d * 2.5f, 4, s) + 0.5f);
  c = mix3(c, rgb(0xd040ff), smoothstep01(0.2f, 0.6f, swirl(d, 1.8f, s + 6)) * 0.5f);
  // Two sizes of fleck can overlap, hence the cap at 1 in the next line.
  const float sparkle = flecks(d, 120.0f, 0.22f, s + 7) + flecks(d, 60.0f, 0.12f, s + 8);
  return c + vec3(1.0f, 0.85f, 1.0f) * std::min(sparkle, 1.0f) * 0.8f;
}

vec3 orangeSolid(vec3 d, vec2, std::uint32_t s) {
  const float w = swirl(d, 1.6f, s);
  vec3 c = mix3(rgb(0xd84a06), rgb(0xff9a1a), w * 1.4f + 0.5f);
  return mix3(c, rgb(0xffd257), smoothstep01(0.3f, 0.55f, w) * 0.6f);
}

vec3 whitePearl(vec3 d, vec2, std::uint32_t s) {
  const float w = swirl(d, 2.4f, s);
  vec3 c = mix3(rgb(0xe6e6e2), rgb(0xffffff), w + 0.5f);
  c = mix3(c, rgb(0xb8c4d6), (1.0f - smoothstep01(0.0f, 0.06f, std::fabs(std::sin(w * 9.0f)))) * 0.6f);
  return mix3(c, rgb(0xf2e6ff), smoothstep01(0.2f, 0.5f, fbm(d * 6.0f, 3, s + 2)) * 0.4f);
}

vec3 goldMetal(vec3 d, vec2, std::uint32_t s) {
  const float w = swirl(d, 2.0f, s);
  vec3 c = mix3(rgb(0x7a5208), rgb(0xe8b83a), std::sin(w * 10.0f) * 0.5f + 0.5f);
  c = mix3(c, rgb(0xfff0b0), smoothstep01(0.35f, 0.6f, w) * 0.7f);
  return c + vec3(1.0f, 0.9f, 0.6f) * flecks(d, 80.0f, 0.15f, s + 3) * 0.5f;
}

vec3 flames(vec3 d, vec2 uv, std::uint32_t s) {
  // Flames lick up from the lower half round the whole ball.
  const float n = fbm(vec3(d.x * 2.5f, uv.y * 4.0f, d.z * 2.5f), 4, s);
  // The height is scaled far less than x and z, which stretches the noise into tall tongues. Using
  // d.x and d.z instead of uv.x keeps it continuous where u wraps.
  const float tongues = fbm(vec3(d.x * 7.0f, uv.y * 1.6f, d.z * 7.0f), 3, s + 1);
  // The height term is 0 at v = 0.58. Before noise, v = 0.2 gives 0.99, orange turning yellow, and
  // v = 0.8 gives -0.57, the near-black background.
  const float heat = (0.58f - uv.y) * 2.6f + n * 0.5f + tongues * 1.3f;
  vec3 c = mix3(rgb(0x07070a), rgb(0x2a0818), smoothstep01(-0.5f, 0.2f, heat));
  c = mix3(c, rgb(0xc01800), smoothstep01(0.05f, 0.35f, heat));
  c = mix3(c, rgb(0xff7a00), smoothstep01(0.35f, 0.75f, heat));
  return mix3(c, rgb(0xfff080), smoothstep01(0.8f, 1.3f, heat));
}

vec3 racingStripes(vec3 d, vec2, std::uint32_t) {
  const vec3 a1 = glm::normalize(vec3(0.3f, 0.25f, 1.0f));
  const vec3 a2 = glm::normalize(vec3(1.0f, 0.2f, -0.3f));
  // With unit vectors, the absolute dot product is the distance from a plane through the ball's
  // centre, so each small range of it is a band round a great circle.
  const float s1 = std::fabs(glm::dot(d, a1)), s2 = std::fabs(glm::dot(d, a2));
  vec3 c = rgb(0x0d1f7a);
  if (s2 < 0.07f) c = rgb(0xffd21a);
  // Order matters from here: each narrower test paints over the wider one, and all of them cover
  // the yellow stripe. For example, s1 = 0.1 turns red, then white, and fails the last test.
  if (s1 < 0.22f) c = rgb(0xd41020);
  if (s1 < 0.15f) c = rgb(0xf4f4f4);
  if (s1 < 0.035f) c = rgb(0x0d1f7a);
  return c;
}

vec3 planet(vec3 d, vec2, std::uint32_t s) {
  // An Earth: oceans, continents, ice caps, clouds.
  const float land = fbm(d * 1.3f, 5, s) + 0.04f;
  // Zero is the shoreline: values below it shade the water from deep to shallow, and the narrow 0
  // to 0.02 blend further down lays the ground over it.
  vec3 c = mix3(rgb(0x06245e), rgb(0x1464b4), smoothstep01(-0.45f, 0.0f, land));
  const vec3 ground =
      mix3(rgb(0x3f8a2a), rgb(0x9a7a42), smoothstep01(0.05f, 0.3f, land + fbm(d * 6.0f, 3, s + 1) * 0.2f));
  c = mix3(c, ground, smoothstep01(0.0f, 0.02f, land));
  c = mix3(c, rgb(0xf4f8ff), smoothstep01(0.9f, 0.94f, std::fabs(d.y) + fbm(d * 4.0f, 3, s + 2) * 0.08f));
  // The larger factor on y squeezes the clouds into streaks running round the ball. They are mixed
  // in last, so they also cover the ice.
  const float cloud = smoothstep01(0.1f, 0.5f, fbm(vec3(d.x * 2.5f, d.y * 4.5f, d.z * 2.5f), 5, s + 3));
  return mix3(c, vec3(1.0f), cloud * 0.85f);
}

vec3 galaxy(vec3 d, vec2, std::uint32_t s) {
  vec3 c = mix3(rgb(0x03030f), rgb(0x160a3a), fbm(d * 2.0f, 4, s) + 0.4f);
  const vec3 axis = glm::normalize(vec3(0.4f, 1.0f, 0.2f));
  // A soft belt round the great circle at right angles to axis: 1 on the circle, about 0.37 where
  // the dot product is 0.28.
  const float band = std::exp(-std::pow(glm::dot(d, axis) / 0.28f, 2.0f));
  const float neb = fbm(d * 3.5f + 1.0f, 5, s + 1) * 0.5f + 0.5f;
  c += rgb(0xc02aa0) * band * neb * 0.9f;
  c += rgb(0x20b0ff) * smoothstep01(0.55f, 0.9f, fbm(d * 2.5f - 3.0f, 4, s + 2) + 0.5f) * 0.6f;
  // Cubing neb keeps this glow to the densest parts of the belt: 0.5 drops to 0.125.
  c += vec3(1.0f, 0.9f, 0.8f) * band * std::pow(neb, 3.0f) * 0.6f;
  const float stars = flecks(d, 140.0f, 0.12f, s + 3) + flecks(d, 45.0f, 0.07f, s + 4) * 1.5f;
  return c + vec3(std::min(stars, 1.0f));
}

vec3 checker(vec3, vec2 uv, std::uint32_t) {
  // Twelve columns, an even number, make column 11 and column 0 differ in parity, so the pattern
  // still alternates where u wraps.
  const int cu = static_cast<int>(std::floor(uv.x * 12.0f)), cv = static_cast<int>(std::floor(uv.y * 8.0f));
  return ((cu + cv) & 1) ? rgb(0xf2f2f2) : rgb(0xd01818);
}

vec3 camo(vec3 d, vec2, std::uint32_t s) {
  vec3 c = rgb(0x6b6a3c);
  // Each later patch overwrites the earlier ones, and the rising thresholds make the later colours
  // rarer.
  if (fbm(d * 2.6f, 4, s) > 0.02f) c = rgb(0x3d4a22);
  if (fbm(d * 3.0f + 5.0f, 4, s + 1) > 0.12f) c = rgb(0x5a3d22);
  if (fbm(d * 3.6f - 4.0f, 4, s + 2) > 0.22f) c = rgb(0x1d2214);
  return c;
}

vec3 neon(vec3 d, vec2 uv, std::uint32_t s) {
  vec3 c = rgb(0x05040c);
  const float wob = fbm(d * 2.0f, 3, s) * 0.06f;
  // Adding 10 keeps the argument positive when wob is negative, since fmod keeps its sign; being
  // whole, it does not move the lines. Eight lines per turn also meet at the wrap. With wob = 0, u
  // = 0.125 gives a remainder of 0 and so the full 1.
  const float mer = std::fabs(std::fmod(uv.x * 8.0f + wob * 8.0f + 10.0f, 1.0f) - 0.5f) * 2.0f;  // 1 at lines
  const float lat = std::fabs(std::fmod(uv.y * 6.0f + wob * 6.0f + 10.0f, 1.0f) - 0.5f) * 2.0f;
  // The high power draws a thin core, the low one a faint halo: at x = 0.9 they contribute about
  // 0.015 and 0.19.
  auto glow = [](float x) { return std::pow(saturate(x), 40.0f) * 1.0f + std::pow(saturate(x), 6.0f) * 0.35f; };
  c += rgb(0x18f0ff) * glow(mer);
  c += rgb(0xff2ad4) * glow(lat);
  // Height difference from a wave round the equator. Its whole number of periods, 7, hides the
  // jump of atan2 from pi to -pi.
  const float zig = std::fabs(std::sin(std::atan2(d.z, d.x) * 7.0f) * 0.25f - d.y);
  c += rgb(0x9dff1a) * (std::exp(-zig * zig * 900.0f) + std::exp(-zig * zig * 60.0f) * 0.3f);
  return c;
}

vec3 rainbow(vec3 d, vec2 uv, std::uint32_t s) {
  // Hue advances by exactly 1 round the ball, so the join relies on hsv treating hues a whole turn
  // apart as equal.
  const float hue = uv.x + uv.y * 0.35f + fbm(d * 1.5f, 3, s) * 0.12f;
  const float light = 0.85f + 0.15f * std::sin(uv.y * 30.0f);
  return vec3(hsv(hue, 0.85f, light));
}

using Design = vec3 (*)(vec3, vec2, std::uint32_t);
// The position here is the ball's number and its file name, so reordering changes which picture
// each ball gets. The count must match the loop in addBallTextureJobs.
constexpr std::array<Design, 16> kDesigns = {
    classicBlack, redSwirl,      bluePearl, greenMarble, purpleSparkle, orangeSolid, whitePearl, goldMetal,
    flames,       racingStripes, planet,    galaxy,      checker,       camo,        neon,       rainbow};

void makeBall(Output& out, int index) {
  constexpr int kW = 512, kH = 256;
  Image img(kW, kH);
  // Seeds are 37 apart, while the largest offset added in the designs is 19 (swirl with s + 6), so
  // balls do not share seeds: ball 3 starts at 1111, ball 4 at 1148.
  const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(index) * 37u;
  img.shade([&](vec2 p) {
    // Image rows run downwards, so v is flipped to put 1 at the top of the picture.
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    if (uv.y < 4.0f * kBallHoleV) return Rgba(0.03f, 0.03f, 0.035f, 1.0f);  // the bores of the finger holes
    const vec3 d = sphereDirection(uv.x, uv.y);
    // Several designs add flecks and glows on top of the base colour and can exceed 1, so the
    // clamp is done once here for all of them.
    return Rgba(glm::clamp(kDesigns[index](d, uv, seed), 0.0f, 1.0f), 1.0f);
  });
  img.writePng(out.file("Textures/" + std::to_string(index), ".png"), false);
}

}  // namespace

void addBallTextureJobs(std::vector<Job>& jobs) {
  for (int i = 0; i < 16; ++i) {
    // The index is captured by value because the job is stored and may run after the loop variable
    // is gone.
    jobs.push_back({"ball picture " + std::to_string(i), 2, [i](Output& out) { makeBall(out, i); }});
  }
}

}  // namespace kg::assetgen
