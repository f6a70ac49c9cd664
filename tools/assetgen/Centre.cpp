// The bowling centre around the lanes: the capping between lanes, the carpeted concourse, the
// masking unit over the pin decks with its lights, the hall's walls and ceiling with rows of
// lights, the ball returns, the settees and their score consoles, the score monitors and the
// ball rack along the back wall; and their pictures. World units (1 = 12.7 cm), the lanes 14
// apart at x = -28, -14, 0, 14, 28.
#include <array>
#include <cmath>
#include <string>

#include "Common.h"
#include "Image.h"
#include "Mesh.h"
#include "Noise.h"
#include "Output.h"

namespace kg::assetgen {

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kPitch = 14.0f;
constexpr std::array<float, 5> kLanes = {-28.0f, -14.0f, 0.0f, 14.0f, 28.0f};
constexpr float kHallHalf = 36.0f, kHallBack = -112.0f, kHallFront = 110.0f;
constexpr float kCeiling = 24.0f;
constexpr float kMaskFront = 83.0f, kMaskBottom = 7.0f;
constexpr float kFoulLine = -56.0f;

vec3 rgb(std::uint32_t h) { return vec3(hex(h)); }
float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
float smooth(float a, float b, float x) {
  const float t = saturate((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}

void save(Output& out, const Mesh& mesh, const std::string& name) {
  mesh.writeObj(out.file("Meshes/" + name, ".obj"), name);
}

// A box whose faces repeat the picture every `tile` world units.
void tiledBox(Mesh& m, vec3 lo, vec3 hi, float tile) {
  const vec3 s = (hi - lo) / tile;
  auto q = [&](vec3 a, vec3 b, vec3 c, vec3 d, vec3 n, float u, float v) {
    m.flatQuad(a, b, c, d, n, {0, 0}, {u, 0}, {u, v}, {0, v});
  };
  q({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0}, s.x, s.z);
  q({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0}, s.x, s.z);
  q({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1}, s.x, s.y);
  q({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, s.x, s.y);
  q({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0}, s.z, s.y);
  q({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0}, s.z, s.y);
}

// A box mapped onto one picture: every face shows the picture's region uv0..uv1.
void regionBox(Mesh& m, vec3 lo, vec3 hi, vec2 uv0, vec2 uv1) {
  const vec2 a(uv0.x, uv0.y), b(uv1.x, uv0.y), c(uv1.x, uv1.y), d(uv0.x, uv1.y);
  m.flatQuad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0}, a, b, c, d);
  m.flatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1}, a, b, c, d);
  m.flatQuad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, a, b, c, d);
  m.flatQuad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0}, a, b, c, d);
  m.flatQuad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0}, a, b, c, d);
}

// Half a round tube along z (the hood of a ball return), radius r, its axis at (x, y).
void hood(Mesh& m, float x, float y, float r, float z0, float z1, vec2 uv0, vec2 uv1) {
  constexpr int kSteps = 12;
  for (int i = 0; i < kSteps; ++i) {
    const float a0 = kPi * static_cast<float>(i) / kSteps, a1 = kPi * static_cast<float>(i + 1) / kSteps;
    const vec3 n0(std::cos(a0), std::sin(a0), 0), n1(std::cos(a1), std::sin(a1), 0);
    const vec3 p0(x + r * n0.x, y + r * n0.y, z0), p1(x + r * n1.x, y + r * n1.y, z0);
    const float u0 = glm::mix(uv0.x, uv1.x, static_cast<float>(i) / kSteps);
    const float u1 = glm::mix(uv0.x, uv1.x, static_cast<float>(i + 1) / kSteps);
    const std::uint32_t a = m.add({p0, {u0, uv0.y}, n0}), b = m.add({p1, {u1, uv0.y}, n1});
    const std::uint32_t c = m.add({{p1.x, p1.y, z1}, {u1, uv1.y}, n1}), d = m.add({{p0.x, p0.y, z1}, {u0, uv1.y}, n0});
    m.quad(a, b, c, d);
    // The open end facing the bowler is closed with a dark cap (the mouth the balls come out of).
    m.triangle(m.add({{x, y, z0}, {uv0.x, uv0.y}, {0, 0, -1}}), m.add({p0, {uv0.x, uv0.y}, {0, 0, -1}}),
               m.add({p1, {uv0.x, uv0.y}, {0, 0, -1}}));
  }
}

Mesh cappingMesh() {
  Mesh m;
  // Between neighbouring gutters (6 from each lane's centre), and from the outer gutters to the walls.
  for (float edge : {-21.0f, -7.0f, 7.0f, 21.0f}) tiledBox(m, {edge - 1.0f, -0.3f, kFoulLine}, {edge + 1.0f, 0.08f, 84.0f}, 4.0f);
  tiledBox(m, {-kHallHalf, -0.3f, kFoulLine}, {-34.0f, 0.08f, 84.0f}, 4.0f);
  tiledBox(m, {34.0f, -0.3f, kFoulLine}, {kHallHalf, 0.08f, 84.0f}, 4.0f);
  return m;
}

Mesh concourseMesh() {
  Mesh m;
  const float tile = 8.0f;
  m.flatQuad({-kHallHalf, -0.02f, kHallBack}, {kHallHalf, -0.02f, kHallBack}, {kHallHalf, -0.02f, kFoulLine},
             {-kHallHalf, -0.02f, kFoulLine}, {0, 1, 0}, {0, 0}, {2 * kHallHalf / tile, 0},
             {2 * kHallHalf / tile, (kFoulLine - kHallBack) / tile}, {0, (kFoulLine - kHallBack) / tile});
  return m;
}

// The fascia over the pin decks, facing the bowlers, from the lights along its lower edge up to
// the ceiling; its underside, over the decks, in shadow. The picture spans one lane (u) and the
// fascia's height (v): lanes repeat it.
Mesh maskingUnitMesh() {
  Mesh m;
  m.flatQuad({-kHallHalf, kMaskBottom, kMaskFront}, {kHallHalf, kMaskBottom, kMaskFront},
             {kHallHalf, kCeiling, kMaskFront}, {-kHallHalf, kCeiling, kMaskFront}, {0, 0, -1},
             {-kHallHalf / kPitch + 0.5f, 0}, {kHallHalf / kPitch + 0.5f, 0}, {kHallHalf / kPitch + 0.5f, 1},
             {-kHallHalf / kPitch + 0.5f, 1});
  m.flatQuad({-kHallHalf, kMaskBottom, kMaskFront}, {kHallHalf, kMaskBottom, kMaskFront},
             {kHallHalf, kMaskBottom, 97.0f}, {-kHallHalf, kMaskBottom, 97.0f}, {0, -1, 0}, {0.2f, 0.3f},
             {0.21f, 0.3f}, {0.21f, 0.31f}, {0.2f, 0.31f});
  return m;
}

Mesh maskingLightsMesh() {
  Mesh m;
  m.box({-kHallHalf, kMaskBottom - 0.25f, kMaskFront - 0.35f}, {kHallHalf, kMaskBottom + 0.05f, kMaskFront});
  return m;
}

Mesh hallWallsMesh() {
  Mesh m;
  const float y0 = -3.5f, y1 = kCeiling, tile = 24.0f;
  const float len = (kHallFront - kHallBack) / tile;
  m.flatQuad({-kHallHalf, y0, kHallBack}, {-kHallHalf, y0, kHallFront}, {-kHallHalf, y1, kHallFront},
             {-kHallHalf, y1, kHallBack}, {1, 0, 0}, {0, 0}, {len, 0}, {len, 1}, {0, 1});
  m.flatQuad({kHallHalf, y0, kHallBack}, {kHallHalf, y0, kHallFront}, {kHallHalf, y1, kHallFront},
             {kHallHalf, y1, kHallBack}, {-1, 0, 0}, {0, 0}, {len, 0}, {len, 1}, {0, 1});
  const float across = 2 * kHallHalf / tile;
  m.flatQuad({-kHallHalf, y0, kHallBack}, {kHallHalf, y0, kHallBack}, {kHallHalf, y1, kHallBack},
             {-kHallHalf, y1, kHallBack}, {0, 0, 1}, {0, 0}, {across, 0}, {across, 1}, {0, 1});
  return m;
}

Mesh ceilingMesh() {
  Mesh m;
  const float tile = 6.0f;
  m.flatQuad({-kHallHalf, kCeiling, kHallBack}, {kHallHalf, kCeiling, kHallBack}, {kHallHalf, kCeiling, kMaskFront},
             {-kHallHalf, kCeiling, kMaskFront}, {0, -1, 0}, {0, 0}, {2 * kHallHalf / tile, 0},
             {2 * kHallHalf / tile, (kMaskFront - kHallBack) / tile}, {0, (kMaskFront - kHallBack) / tile});
  return m;
}

// Rows of light panels across the hall.
Mesh ceilingLightsMesh() {
  Mesh m;
  for (float z : {-100.0f, -84.0f, -66.0f, -46.0f, -24.0f, -2.0f, 20.0f, 42.0f, 62.0f, 78.0f}) {
    m.box({-kHallHalf + 2.0f, kCeiling - 0.35f, z - 0.7f}, {kHallHalf - 2.0f, kCeiling, z + 0.7f});
  }
  return m;
}

// The ball returns between the lanes of a pair: a body along the approach, a rack of two rails
// on top where the balls wait, and the round hood the balls come out of. The picture: its left
// half the body's panels, its right quarter the dark mouth and rails.
Mesh ballReturnsMesh() {
  Mesh m;
  for (float x : {-21.0f, 7.0f}) {
    regionBox(m, {x - 1.3f, 0.0f, -74.5f}, {x + 1.3f, 1.45f, -63.0f}, {0.0f, 0.0f}, {0.5f, 1.0f});
    for (float side : {-1.0f, 1.0f})
      regionBox(m, {x + side * 0.55f - 0.12f, 1.45f, -74.3f}, {x + side * 0.55f + 0.12f, 1.75f, -68.8f},
                {0.75f, 0.0f}, {1.0f, 1.0f});
    hood(m, x, 1.45f, 1.25f, -68.6f, -63.0f, {0.5f, 0.0f}, {0.75f, 1.0f});
  }
  return m;
}

// A settee for each lane behind its approach, facing the lane, and a score console in front.
Mesh setteesMesh() {
  Mesh m;
  for (float x : kLanes) {
    regionBox(m, {x - 5.0f, 0.0f, -88.0f}, {x + 5.0f, 1.5f, -84.6f}, {0.0f, 0.0f}, {1.0f, 0.5f});      // seat
    regionBox(m, {x - 5.0f, 1.5f, -88.6f}, {x + 5.0f, 4.6f, -87.4f}, {0.0f, 0.5f}, {1.0f, 1.0f});      // back
    for (float side : {-1.0f, 1.0f})                                                                       // arms
      regionBox(m, {x + side * 5.0f - 0.45f, 0.0f, -88.6f}, {x + side * 5.0f + 0.45f, 2.6f, -84.4f}, {0.0f, 0.5f},
                {0.2f, 1.0f});
    regionBox(m, {x - 1.2f, 0.0f, -80.6f}, {x + 1.2f, 2.8f, -79.4f}, {0.0f, 0.0f}, {0.3f, 0.5f});      // console
  }
  return m;
}

constexpr float kMonitorZ = -18.0f, kMonitorY0 = 13.2f, kMonitorY1 = 16.8f, kMonitorHalf = 3.2f;

Mesh scoreMonitorsMesh() {
  Mesh m;
  for (float x : kLanes) {
    m.box({x - kMonitorHalf, kMonitorY0, kMonitorZ}, {x + kMonitorHalf, kMonitorY1, kMonitorZ + 0.5f});
    m.box({x - 0.12f, kMonitorY1, kMonitorZ + 0.1f}, {x + 0.12f, kCeiling, kMonitorZ + 0.35f});
  }
  return m;
}

Mesh scoreMonitorScreensMesh() {
  Mesh m;
  const float z = kMonitorZ - 0.02f, inset = 0.18f;
  for (float x : kLanes) {
    m.flatQuad({x - kMonitorHalf + inset, kMonitorY0 + inset, z}, {x + kMonitorHalf - inset, kMonitorY0 + inset, z},
               {x + kMonitorHalf - inset, kMonitorY1 - inset, z}, {x - kMonitorHalf + inset, kMonitorY1 - inset, z},
               {0, 0, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
  }
  return m;
}

// The house-ball rack along the back wall, under the ball-selection row (balls at z = -105.5,
// resting on y = 2.6), with a back board.
Mesh ballRackMesh() {
  Mesh m;
  regionBox(m, {-8.8f, 0.0f, -107.0f}, {8.8f, 2.4f, -104.0f}, {0.0f, 0.0f}, {0.5f, 1.0f});
  for (float z : {-106.1f, -104.9f})
    regionBox(m, {-8.8f, 2.4f, z - 0.12f}, {8.8f, 2.7f, z + 0.12f}, {0.75f, 0.0f}, {1.0f, 1.0f});
  regionBox(m, {-9.2f, 0.0f, -108.0f}, {9.2f, 6.2f, -107.2f}, {0.0f, 0.0f}, {0.5f, 1.0f});
  return m;
}

// ---- pictures -------------------------------------------------------------------------------

void makeCapping(Output& out) {
  constexpr int kS = 256;
  Image img(kS, kS);
  img.shade([&](vec2 p) {
    const vec2 uv = p / static_cast<float>(kS);
    vec3 c = rgb(0x1c1f2a) * (0.9f + 0.15f * fbm(uv * 12.0f, 3, 31u));
    c += rgb(0x3a4058) * 0.4f * std::exp(-std::pow((uv.x - 0.5f) / 0.02f, 2.0f));  // a seam down the middle
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/capping", ".png"), false);
}

// Dark carpet with a scatter of bright retro shapes, as bowling centres have.
void makeCarpet(Output& out) {
  constexpr int kS = 512;
  Image img(kS, kS);
  img.shade([&](vec2 p) {
    const float n = fbm(p / 6.0f, 3, 41u);
    return Rgba(rgb(0x161433) * (0.85f + 0.25f * n), 1.0f);
  });
  Rng rng(42);
  const std::array<Rgba, 4> colours = {hex(0xff3d8b), hex(0x2fd3ff), hex(0xffd23a), hex(0x7b5cff)};
  for (int i = 0; i < 70; ++i) {
    const vec2 c(rng.range(0, kS), rng.range(0, kS));
    const Rgba col = colours[static_cast<std::size_t>(rng.irange(0, 4))] * Rgba(0.75f, 0.75f, 0.75f, 1.0f);
    const int kind = rng.irange(0, 3);
    const float r = rng.range(6.0f, 14.0f), a = rng.range(0.0f, kTau);
    // Wrapped round the edges, so the carpet tiles without seams.
    for (float ox : {-1.0f, 0.0f, 1.0f})
      for (float oy : {-1.0f, 0.0f, 1.0f}) {
        const vec2 o = c + vec2(ox, oy) * static_cast<float>(kS);
        const vec2 lo = o - vec2(r + 3), hi = o + vec2(r + 3);
        if (kind == 0) {
          img.fill(lo, hi, [&](vec2 q) { return std::fabs(sdCircle(q, o, r)) - 1.6f; }, col);
        } else if (kind == 1) {
          const vec2 d(std::cos(a), std::sin(a));
          img.fill(lo, hi, [&](vec2 q) { return sdSegment(q, o - d * r, o + d * r) - 1.8f; }, col);
        } else {
          const auto star = starPoints(o, r * 0.8f, r * 0.35f, 4, a);
          img.fill(lo, hi, [&](vec2 q) { return sdPolygon(q, star); }, col);
        }
      }
  }
  img.writePng(out.file("Textures/carpet", ".png"), false);
}

// The masking fascia over one lane (u across the lane, 14 units; v up 17 units from its lower
// edge): dark panels, a neon band under the backdrop and a chrome trim along the lower edge.
void makeMasking(Output& out) {
  constexpr int kW = 512, kH = 640;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    const float y = uv.y * (kCeiling - kMaskBottom);  // units above the lower edge
    const float x = (uv.x - 0.5f) * kPitch;
    vec3 c = rgb(0x0d0f1c) * (0.85f + 0.2f * fbm(vec2(uv.x * 6.0f, uv.y * 8.0f), 3, 51u));
    // Panel seams between lanes and across.
    const float seam = std::min(std::fabs(std::fabs(x) - 7.0f), std::fabs(y - 11.0f));
    c *= 0.6f + 0.4f * smooth(0.0f, 0.08f, seam);
    // Chrome trim along the lower edge, and a neon band under the backdrop picture.
    if (y < 0.45f) c = rgb(0x9aa2b4) * (0.7f + 0.3f * (y / 0.45f));
    const vec3 neon = rgb(0xff2f92);
    c += neon * 1.2f * std::exp(-std::pow((y - 0.75f) / 0.06f, 2.0f));
    c += neon * 0.25f * std::exp(-std::pow((y - 0.75f) / 0.3f, 2.0f));
    const vec3 cyan = rgb(0x29d8ff);
    c += cyan * 0.9f * std::exp(-std::pow((y - 8.0f) / 0.05f, 2.0f));
    c += cyan * 0.2f * std::exp(-std::pow((y - 8.0f) / 0.25f, 2.0f));
    return Rgba(glm::min(c, vec3(1.0f)), 1.0f);
  });
  img.writePng(out.file("Textures/masking", ".png"), false);
}

// The hall's walls (u along 24 units, v up the whole height): a wainscot, a band of retro
// stripes at eye height and painted plaster above.
void makeHallWall(Output& out) {
  constexpr int kW = 512, kH = 512;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    const float y = -3.5f + uv.y * 27.5f;
    vec3 c = rgb(0x3a4784) * (0.9f + 0.1f * fbm(uv * vec2(8.0f, 10.0f), 4, 61u));
    if (y < 4.0f) {
      c = rgb(0x3b2418) * (0.85f + 0.15f * fbm(vec2(uv.x * 40.0f, y * 0.3f), 3, 62u));  // wood
      const float plank = std::fabs(std::fmod(uv.x * 16.0f, 1.0f) - 0.5f);
      c *= 0.75f + 0.25f * smooth(0.46f, 0.5f, 0.5f - plank + 0.46f);
    }
    const std::array<std::pair<float, vec3>, 3> stripes = {{{8.0f, rgb(0xff5a2c)}, {9.0f, rgb(0xffc22e)},
                                                            {10.0f, rgb(0x2fb8ff)}}};
    for (const auto& [at, colour] : stripes)
      if (std::fabs(y - at) < 0.4f) c = colour * (0.8f + 0.1f * fbm(uv * 30.0f, 2, 63u));
    if (std::fabs(y - 4.0f) < 0.12f) c = rgb(0x9aa2b4);
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/hallWall", ".png"), false);
}

void makeCeiling(Output& out) {
  constexpr int kS = 256;
  Image img(kS, kS);
  img.shade([&](vec2 p) {
    const vec2 uv = p / static_cast<float>(kS);
    vec3 c = rgb(0x3a3c4e) * (0.9f + 0.12f * fbm(uv * 40.0f, 3, 71u));
    const vec2 cell = glm::fract(uv * 2.0f);
    const float grid = std::min(std::min(cell.x, 1.0f - cell.x), std::min(cell.y, 1.0f - cell.y));
    if (grid < 0.02f) c = rgb(0x4a4c5c);
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/ceiling", ".png"), false);
}

// The ball return's picture: left half glossy blue panels with a chrome stripe, then the dark
// mouth of the hood, then the chrome rails.
void makeBallReturn(Output& out) {
  constexpr int kW = 512, kH = 256;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    if (uv.x < 0.5f) {
      const float u = uv.x * 2.0f;
      vec3 c = rgb(0x1d4fc4) * (0.85f + 0.15f * uv.y);
      if (std::fabs(uv.y - 0.62f) < 0.05f) c = rgb(0xc9ced8);
      const float edge = std::min(std::min(u, 1.0f - u), std::min(uv.y, 1.0f - uv.y));
      c *= 0.7f + 0.3f * smooth(0.0f, 0.04f, edge);
      return Rgba(c, 1.0f);
    }
    if (uv.x < 0.75f) {
      const float u = (uv.x - 0.5f) * 4.0f;
      return Rgba(rgb(0x2350c8) * (0.7f + 0.3f * std::sin(u * kPi)), 1.0f);
    }
    return Rgba(rgb(0xb8bec9) * (0.8f + 0.2f * std::sin(uv.y * kPi)), 1.0f);
  });
  img.writePng(out.file("Textures/ballReturn", ".png"), false);
}

// Red vinyl upholstery with button tufts (lower half: the seat, upper half: the back).
void makeSettee(Output& out) {
  constexpr int kS = 512;
  Image img(kS, kS);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kS, 1.0f - p.y / kS);
    vec3 c = rgb(0xb3172f) * (0.85f + 0.1f * fbm(uv * 20.0f, 3, 81u));
    const vec2 cell = glm::fract(uv * vec2(10.0f, 4.0f)) - vec2(0.5f);
    const float d = glm::length(cell * vec2(1.0f, 2.5f));
    c *= 0.8f + 0.2f * smooth(0.0f, 0.45f, d);
    if (std::fabs(uv.y - 0.5f) < 0.01f) c = rgb(0xd0d4dc);
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/settee", ".png"), false);
}

// What the overhead monitor shows: the score sheet of the lane, ten frames of two boxes with a
// running total, the tenth wider, on a glowing blue screen.
void makeScoreMonitor(Output& out) {
  constexpr int kW = 512, kH = 288;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv = p / vec2(kW, kH);
    const vec3 c = glm::mix(rgb(0x0a2a8a), rgb(0x06123d), uv.y) * (0.95f + 0.05f * fbm(uv * 30.0f, 2, 91u));
    return Rgba(c, 1.0f);
  });
  const float x0 = 24, x1 = kW - 24, top = 120, bottom = 226;
  const float w = (x1 - x0) / 10.5f;
  auto line = [&](vec2 a, vec2 b, Rgba colour, float width) {
    img.fill(glm::min(a, b) - vec2(4), glm::max(a, b) + vec2(4), [&](vec2 q) { return sdSegment(q, a, b) - width; },
             colour);
  };
  const Rgba white(0.92f, 0.95f, 1.0f, 1.0f), gold = hex(0xffd23a);
  line({x0, top}, {x1, top}, white, 1.2f);
  line({x0, bottom}, {x1, bottom}, white, 1.2f);
  for (int f = 0; f <= 10; ++f) {
    const float x = f < 10 ? x0 + w * static_cast<float>(f) : x1;
    line({x, top}, {x, bottom}, white, 1.2f);
  }
  for (int f = 0; f < 10; ++f) {
    const float fx = x0 + w * static_cast<float>(f), fw = f < 9 ? w : w * 1.5f;
    const int boxes = f < 9 ? 2 : 3;
    const float bw = fw / 3.0f;
    for (int b = 0; b < boxes - (f < 9 ? 0 : 1); ++b) {
      const float bx = fx + fw - bw * static_cast<float>(boxes - b);
      line({bx, top}, {bx, top + 38}, white, 0.8f);
      line({bx, top + 38}, {fx + fw, top + 38}, white, 0.8f);
    }
  }
  // The bowler's name bar and the lane's rack of pins.
  img.fill({x0, 40}, {x0 + 190, 96}, [&](vec2 q) { return sdRoundBox(q, {x0 + 95, 68}, {95, 26}, 10); }, gold);
  for (int n = 0; n < 10; ++n) {
    static constexpr std::array<vec2, 10> spots = {{{0, 0}, {-0.5f, 1}, {0.5f, 1}, {-1, 2}, {0, 2}, {1, 2},
                                                    {-1.5f, 3}, {-0.5f, 3}, {0.5f, 3}, {1.5f, 3}}};
    const vec2 c(kW - 110 + spots[n].x * 24.0f, 96 - spots[n].y * 18.0f);
    img.fill(c - vec2(9), c + vec2(9), [&](vec2 q) { return sdCircle(q, c, 7.0f); }, white);
  }
  img.writePng(out.file("Textures/scoreMonitor", ".png"), false);
}

// The sweep bar: dark steel with a yellow and black hazard band along its face.
void makeSweepBar(Output& out) {
  constexpr int kW = 512, kH = 64;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    vec3 c = rgb(0x2b2f38) * (0.9f + 0.1f * fbm(uv * vec2(40.0f, 4.0f), 3, 101u));
    if (uv.y > 0.3f && uv.y < 0.7f) {
      const bool yellow = std::fmod(uv.x * 40.0f + uv.y * 2.0f, 1.0f) < 0.5f;
      c = yellow ? rgb(0xf2c012) : rgb(0x141414);
    }
    if (uv.y > 0.9f) c = rgb(0x8a909c);
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/sweepBar", ".png"), false);
}

}  // namespace

void addCentreJobs(std::vector<Job>& jobs) {
  jobs.push_back({"centre meshes", 1, [](Output& out) {
                    save(out, cappingMesh(), "capping");
                    save(out, concourseMesh(), "concourse");
                    save(out, maskingUnitMesh(), "maskingUnit");
                    save(out, maskingLightsMesh(), "maskingLights");
                    save(out, hallWallsMesh(), "hallWalls");
                    save(out, ceilingMesh(), "ceiling");
                    save(out, ceilingLightsMesh(), "ceilingLights");
                    save(out, ballReturnsMesh(), "ballReturns");
                    save(out, setteesMesh(), "settees");
                    save(out, scoreMonitorsMesh(), "scoreMonitors");
                    save(out, scoreMonitorScreensMesh(), "scoreMonitorScreens");
                    save(out, ballRackMesh(), "ballRack");
                  }});
  jobs.push_back({"centre pictures", 3, [](Output& out) {
                    makeCapping(out);
                    makeCarpet(out);
                    makeMasking(out);
                    makeHallWall(out);
                    makeCeiling(out);
                    makeBallReturn(out);
                    makeSettee(out);
                    makeScoreMonitor(out);
                    makeSweepBar(out);
                  }});
}

}  // namespace kg::assetgen
