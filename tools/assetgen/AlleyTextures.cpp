// The alley's own pictures: four lane floors (maple and pine boards with the aiming arrows,
// dots, foul line and pin spots painted where the lane mesh puts them), the approach, gutters,
// pit, side walls, pin setter, the pin, and the soft shadow and touch-trail sprites.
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

constexpr float kLaneHalf = 4.15f, kFoulZ = -56.0f, kLaneLength = 151.0f;
constexpr float kBoard = 2.0f * kLaneHalf / 39.0f;

vec3 rgb(std::uint32_t h) { return vec3(hex(h)); }

// Coverage of a shape given by its distance in world units at `w`, antialiased over one pixel
// of a picture whose pixels are `step` world units (x, z) apart.
template <class Sdf>
float coverageAt(Sdf&& sdf, vec2 w, vec2 step) {
  const float d = sdf(w);
  const float gx = sdf(w + vec2(step.x, 0)) - d;  // change over one pixel
  const float gy = sdf(w + vec2(0, step.y)) - d;
  const float perPixel = std::max(std::sqrt(gx * gx + gy * gy), 1e-6f);
  return saturate(0.5f - d / perPixel);
}

// Board number from the right-hand edge (1..39), as bowlers count them, to its centre x.
float boardX(int board) { return kLaneHalf - (static_cast<float>(board) - 0.5f) * kBoard; }

struct WoodStyle {
  vec3 maple, pine;
  vec3 marks;   // arrows, dots, foul line
  float grain;  // strength of the grain lines
  std::uint32_t seed;
};

// Edge-grain boards running along z: straight fine lines, fibres, a tone per board, dark seams.
vec3 boardWood(vec2 w, float boardWidth, float x0, vec3 base, float grain, std::uint32_t seed, float pixelX) {
  const float bf = (w.x - x0) / boardWidth;
  const int board = static_cast<int>(std::floor(bf));
  const float bx = bf - static_cast<float>(board);
  const float tone = hash01(board, 0, 0, seed) * 2.0f - 1.0f;
  const float fibre = fbm(vec2(w.x * 50.0f + static_cast<float>(board) * 7.3f, w.y * 0.4f), 3, seed + 1);
  const float wave = fbm(vec2(w.x * 2.0f + static_cast<float>(board), w.y * 0.05f), 2, seed + 2) * 0.9f;
  const float lines = std::pow(0.5f + 0.5f * std::sin((bx * 5.0f + wave + hash01(board, 1, 0, seed)) * kTau), 6.0f);
  vec3 c = base * (1.0f + 0.07f * tone) * (1.0f + 0.10f * grain * fibre) * (1.0f - 0.10f * grain * lines);
  // Knots and pores: a few tiny darker flecks.
  c *= 1.0f - 0.12f * smoothstep01(0.82f, 0.9f, valueNoise(vec2(w.x * 60.0f, w.y * 6.0f), seed + 3));
  const float edge = std::min(bx, 1.0f - bx) * boardWidth;
  c *= 1.0f - 0.22f * (1.0f - smoothstep01(0.0f, pixelX * 1.2f, edge));
  return c;
}

void makeFloor(Output& out, int index, const WoodStyle& style) {
  constexpr int kW = 512, kH = 2048;
  Image img(kW, kH);
  const vec2 step(2.0f * kLaneHalf / kW, kLaneLength / kH);
  img.shade([&](vec2 p) {
    const vec2 w(-kLaneHalf + p.x * step.x, kFoulZ + (kH - p.y) * step.y);  // (x, z)
    const int board = std::clamp(static_cast<int>((w.x + kLaneHalf) / kBoard), 0, 38);
    // Maple at the head and on the deck, pine between; the joins are staggered board by board.
    const float headJoin = -21.0f + 5.0f * hash01(board, 5, 0, style.seed);
    const float deckJoin = 80.0f + 3.0f * hash01(board, 6, 0, style.seed);
    const bool pine = w.y > headJoin && w.y < deckJoin;
    vec3 base = pine ? style.pine : style.maple;
    if (w.y >= 84.0f) base = glm::mix(base, vec3(1.0f), 0.12f);  // the deck: lighter
    vec3 c = boardWood(w, kBoard, -kLaneHalf, base, pine ? style.grain * 1.4f : style.grain, style.seed, step.x);
    // End joints of the pine boards, every 12 to 20 units.
    if (pine) {
      const float period = 12.0f + 8.0f * hash01(board, 7, 0, style.seed);
      const float phase = period * hash01(board, 8, 0, style.seed);
      const float m = std::fmod(w.y - headJoin + phase, period);
      if (m < step.y * 0.9f) c *= 0.8f;
    }
    if (std::fabs(w.y - headJoin) < step.y * 0.6f || std::fabs(w.y - deckJoin) < step.y * 0.6f) c *= 0.82f;
    // Oil on the middle boards of the front two thirds: a little darker and richer.
    const float oil = smoothstep01(3.6f, 2.4f, std::fabs(w.x)) * smoothstep01(45.0f, 25.0f, w.y);
    c *= 1.0f - 0.06f * oil;
    return Rgba(c, 1.0f);
  });

  // Markings, drawn in lane coordinates.
  auto mark = [&](auto&& sdf, vec2 lo, vec2 hi, vec3 colour, float opacity) {
    const int x0 = std::max(0, static_cast<int>((lo.x + kLaneHalf) / step.x) - 2);
    const int x1 = std::min(kW - 1, static_cast<int>((hi.x + kLaneHalf) / step.x) + 2);
    const int y0 = std::max(0, static_cast<int>(kH - (hi.y - kFoulZ) / step.y) - 2);
    const int y1 = std::min(kH - 1, static_cast<int>(kH - (lo.y - kFoulZ) / step.y) + 2);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const vec2 w(-kLaneHalf + (x + 0.5f) * step.x, kFoulZ + (kH - y - 0.5f) * step.y);
        const float cov = coverageAt(sdf, w, step) * opacity;
        if (cov > 0) img.at(x, y) = Rgba(glm::mix(vec3(img.at(x, y)), colour, cov), 1.0f);
      }
  };
  // Foul line: a dark strip 0.15 long at the very start of the lane.
  mark([](vec2 w) { return sdBox(w, vec2(0, kFoulZ + 0.075f), vec2(kLaneHalf, 0.075f)); }, vec2(-kLaneHalf, kFoulZ),
       vec2(kLaneHalf, kFoulZ + 0.15f), vec3(0.05f), 1.0f);
  // Seven arrows in a V, the middle one farthest, around z = -20.
  for (int b = 5; b <= 35; b += 5) {
    const float x = boardX(b), tip = -18.0f - static_cast<float>(std::abs(b - 20)) / 5.0f;
    const std::array<vec2, 3> tri = {vec2(x, tip), vec2(x - 0.12f, tip - 2.6f), vec2(x + 0.12f, tip - 2.6f)};
    mark([&](vec2 w) { return sdPolygon(w, tri); }, vec2(x - 0.2f, tip - 2.7f), vec2(x + 0.2f, tip + 0.1f), style.marks,
         0.92f);
  }
  // Dots at z = -42.
  for (int b : {3, 5, 8, 11, 14, 26, 29, 32, 35, 37}) {
    const vec2 c(boardX(b), -42.0f);
    mark([&](vec2 w) { return sdCircle(w, c, 0.12f); }, c - vec2(0.2f), c + vec2(0.2f), style.marks, 0.92f);
  }
  // Pin spots on the deck.
  const std::array<vec2, 10> spots = {
      vec2(0, 88),         vec2(-1.2f, 90.078f), vec2(1.2f, 90.078f),  vec2(-2.4f, 92.157f), vec2(0, 92.157f),
      vec2(2.4f, 92.157f), vec2(-3.6f, 94.235f), vec2(-1.2f, 94.235f), vec2(1.2f, 94.235f),  vec2(3.6f, 94.235f)};
  for (vec2 s : spots) {
    mark([&](vec2 w) { return std::fabs(sdCircle(w, s, 0.24f)) - 0.025f; }, s - vec2(0.3f), s + vec2(0.3f), style.marks,
         0.55f);
    mark([&](vec2 w) { return sdCircle(w, s, 0.08f); }, s - vec2(0.1f), s + vec2(0.1f), style.marks, 0.6f);
  }
  img.writePng(out.file("Textures/floor" + std::to_string(index), ".png"), false);
}

void makeApproach(Output& out) {
  constexpr int kS = 1024;
  Image img(kS, kS);
  const vec2 step(14.0f / kS, 19.0f / kS);
  img.shade([&](vec2 p) {
    const vec2 w(-7.0f + p.x * step.x, -75.0f + (kS - p.y) * step.y);
    vec3 c = boardWood(w, kBoard, -kLaneHalf, rgb(0x6e4a2c), 1.2f, 77u, step.x);
    // Where the lane's gutters run, the approach is a shade darker.
    if (std::fabs(w.x) > kLaneHalf) c *= 0.82f;
    for (float dz : {-61.0f, -69.0f})
      for (int b : {3, 5, 8, 11, 14, 20, 26, 29, 32, 35, 37}) {
        const float d = glm::length(w - vec2(boardX(b), dz)) - 0.13f;
        c = glm::mix(c, rgb(0x1c120a), saturate(0.5f - d / step.x) * 0.9f);
      }
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/approachWood", ".png"), false);
}

void makeGutter(Output& out) {
  constexpr int kW = 128, kH = 1024;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    vec3 c = rgb(0xb9bcc2) * (1.0f + 0.05f * fbm(vec2(uv.x * 40.0f, uv.y * 6.0f), 3, 5u));
    const float scuff = smoothstep01(0.3f, 0.6f, fbm(vec2(uv.x * 10.0f, uv.y * 150.0f), 3, 6u));
    const float middle = 1.0f - smoothstep01(0.1f, 0.3f, std::fabs(uv.x - 0.5f));
    c *= 1.0f - 0.25f * scuff * middle - 0.08f * middle;
    c *= 0.85f + 0.15f * std::sin(uv.x * kPi);  // the curve of the trough
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/gutter", ".png"), false);
}

void makePitDark(Output& out) {
  constexpr int kS = 512;
  Image img(kS, kS);
  img.shade([&](vec2 p) {
    const float weave = 0.5f + 0.25f * (std::sin(p.x * 1.6f) + std::sin(p.y * 1.6f));
    const float folds = 0.5f + 0.5f * std::sin(p.x / kS * kTau * 9.0f + fbm(p / 90.0f, 3, 8u) * 2.0f);
    const float v = 0.045f + 0.012f * weave + 0.03f * folds + 0.015f * fbm(p / 40.0f, 4, 9u);
    return Rgba(v, v, v * 1.1f, 1.0f);
  });
  img.writePng(out.file("Textures/pitDark", ".png"), false);
}

void makeKickback(Output& out) {
  constexpr int kW = 1024, kH = 512;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const vec2 uv(p.x / kW, 1.0f - p.y / kH);
    vec3 c = rgb(0x12141e) * (1.0f + 0.15f * fbm(vec2(uv.x * 3.0f, uv.y * 30.0f), 4, 10u));
    const float panel = std::fabs(std::fmod(uv.x * 6.0f, 1.0f) - 0.5f) * 2.0f;
    c *= 1.0f - 0.5f * smoothstep01(0.985f, 1.0f, panel);
    // A lit accent band, and the lower part in the pit's shadow.
    c += rgb(0x2a66ff) * std::exp(-std::pow((uv.y - 0.6f) / 0.006f, 2.0f)) * 0.8f;
    c += rgb(0x2a66ff) * std::exp(-std::pow((uv.y - 0.6f) / 0.03f, 2.0f)) * 0.15f;
    c *= 0.55f + 0.45f * smoothstep01(0.1f, 0.4f, uv.y);
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/kickback", ".png"), false);
}

void makePinSetter(Output& out) {
  constexpr int kS = 512;
  Image img(kS, kS);
  img.shade([&](vec2 p) {
    const vec2 uv = p / static_cast<float>(kS);
    vec3 c = rgb(0x3a3e46) * (1.0f + 0.12f * fbm(vec2(uv.x * 4.0f, uv.y * 120.0f), 3, 11u));
    // Panel seams and rivets.
    const vec2 cell = glm::fract(uv * 4.0f);
    const float seam = std::min(std::min(cell.x, 1.0f - cell.x), std::min(cell.y, 1.0f - cell.y));
    c *= 1.0f - 0.45f * (1.0f - smoothstep01(0.0f, 0.01f, seam));
    const vec2 rivet = glm::abs(cell - vec2(0.5f)) - vec2(0.44f);
    if (glm::length(rivet) < 0.018f) c = rgb(0x8a8e96) * (1.0f - 10.0f * (rivet.x + rivet.y));
    // Hazard stripes across the middle band.
    if (uv.y > 0.38f && uv.y < 0.62f) {
      const bool yellow = std::fmod((uv.x + uv.y) * 12.0f, 1.0f) < 0.5f;
      c = yellow ? rgb(0xf2c012) : rgb(0x141414);
      c *= 0.9f + 0.1f * fbm(uv * 30.0f, 3, 12u);
    }
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/pinSetter", ".png"), false);
}

void makePin(Output& out) {
  constexpr int kW = 128, kH = 512;
  Image img(kW, kH);
  img.shade([&](vec2 p) {
    const float height = (1.0f - p.y / kH) * 3.0f;  // v runs up the pin
    vec3 c = rgb(0xf6f4ee) * (0.97f + 0.03f * fbm(vec2(p.x / 20.0f, height * 6.0f), 3, 13u));
    c *= 0.96f + 0.04f * smoothstep01(0.0f, 0.4f, height);  // the scuffed base
    for (float stripe : {1.94f, 2.17f}) {
      const float d = std::fabs(height - stripe) - 0.04f;
      c = glm::mix(c, rgb(0xd01820), saturate(0.5f - d / (3.0f / kH)));
    }
    return Rgba(c, 1.0f);
  });
  img.writePng(out.file("Textures/pin", ".png"), false);
}

void makeSoftSprites(Output& out) {
  {
    constexpr int kS = 128;
    Image img(kS, kS);
    img.shade([&](vec2 p) {
      const float r = glm::length(p - vec2(kS * 0.5f)) / (kS * 0.5f);
      const float a = 0.85f * std::exp(-r * r * 3.2f) * (1.0f - smoothstep01(0.8f, 1.0f, r));
      return Rgba(0, 0, 0, a);
    });
    img.writePng(out.file("Textures/shadowBlob", ".png"), true);
  }
  {
    constexpr int kS = 64;
    Image img(kS, kS);
    img.shade([&](vec2 p) {
      const float r = glm::length(p - vec2(kS * 0.5f)) / (kS * 0.5f);
      const float a = saturate(1.2f * std::exp(-r * r * 4.0f)) * (1.0f - smoothstep01(0.85f, 1.0f, r));
      return Rgba(1, 1, 1, a);
    });
    img.writePng(out.file("Textures/touchTrail", ".png"), true);
  }
}

}  // namespace

void addAlleyTextureJobs(std::vector<Job>& jobs) {
  const std::array<WoodStyle, 4> styles = {{
      {rgb(0xdcb27a), rgb(0xe2ad68), rgb(0x3a2010), 1.0f, 101u},  // natural maple
      {rgb(0x7a4a2a), rgb(0x85502c), rgb(0xeadcb8), 1.1f, 202u},  // walnut stain, cream marks
      {rgb(0xcfcac0), rgb(0xc9c1b0), rgb(0x1f5fc0), 0.8f, 303u},  // white-washed ash, blue marks
      {rgb(0xb05c36), rgb(0xbb6638), rgb(0x1a0a05), 1.0f, 404u},  // cherry
  }};
  for (int i = 0; i < 4; ++i) {
    jobs.push_back(
        {"floor " + std::to_string(i), 6, [i, style = styles[i]](Output& out) { makeFloor(out, i, style); }});
  }
  jobs.push_back({"approach", 4, makeApproach});
  jobs.push_back({"alley surfaces", 2, [](Output& out) {
                    makeGutter(out);
                    makePitDark(out);
                    makeKickback(out);
                    makePinSetter(out);
                    makePin(out);
                    makeSoftSprites(out);
                  }});
}

}  // namespace kg::assetgen
