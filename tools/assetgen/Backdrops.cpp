// The four backdrop panel pictures ("mask0".."mask3", 1024 x 512) that hide the pin setter,
// each with the sprite of its particle effect ("maskParticle0".."3", 64 x 64 with alpha):
// a neon city at night with sparks, deep space with twinkling stars, a retro bowling sign with
// glitter, and a tiki beach at sunset with fireflies.
#include <array>
#include <cmath>
#include <string>

#include "Art.h"
#include "Common.h"
#include "Font.h"
#include "Image.h"
#include "Noise.h"
#include "Output.h"

namespace kg::assetgen {

namespace {

using glm::vec2;
using glm::vec3;

// Panel size in pixels, which are also the units of the scenes below. y grows downwards, so a
// horizon at 372 leaves 140 rows beneath it.
constexpr int kW = 1024, kH = 512;

vec3 rgb(std::uint32_t h) { return vec3(hex(h)); }

// A vertical gradient through colour stops (t from 0 at the top row).
vec3 gradient(float t, std::initializer_list<std::pair<float, vec3>> stops) {
  // The stops must be in ascending order and there must be at least one. A t before the first or
  // after the last takes that stop's colour.
  auto it = stops.begin();
  if (t <= it->first) return it->second;
  // prev trails it by one stop. With stops at 0.55 and 0.85, t = 0.7 gives (0.7 - 0.55) / 0.3 =
  // 0.5, an even mix of the two.
  for (auto prev = it++; it != stops.end(); prev = it++) {
    if (t <= it->first) return glm::mix(prev->second, it->second, (t - prev->first) / (it->first - prev->first));
  }
  return (stops.end() - 1)->second;
}

// Neon strokes: the shape's outline drawn sharp and a wide blurred copy added as light.
template <class Sdf>
void neonStroke(Image& img, Image& glow, vec2 lo, vec2 hi, Sdf&& sdf, Rgba colour, float width) {
  // The absolute value turns a filled shape into a band around its outline, with width as the
  // distance to either side. The glow band is 2.5 times as wide and gets a larger box. It stays
  // sharp here: the scene blurs the glow image once, after all its strokes.
  glow.fill(
      lo - vec2(20), hi + vec2(20), [&](vec2 p) { return std::fabs(sdf(p)) - width * 2.5f; }, colour);
  // The core is mixed 55% towards white and has alpha 1, so the alpha of the colour passed in
  // affects the glow alone.
  img.fill(
      lo, hi, [&](vec2 p) { return std::fabs(sdf(p)) - width; }, Rgba(glm::mix(vec3(colour), vec3(1), 0.55f), 1));
}

// Each star takes several draws from the caller's generator, so a change to the count or to the
// draws here also changes whatever the scene places afterwards.
void scatterStars(Image& img, Rng& rng, int count, float maxY, float maxRadius) {
  for (int i = 0; i < count; ++i) {
    const vec2 c(rng.range(0, kW), rng.range(0, maxY));
    const float r = rng.range(0.4f, maxRadius);
    const float b = rng.range(0.35f, 1.0f);
    const vec3 tint = glm::mix(vec3(1), rng.chance(0.5f) ? rgb(0xa8c8ff) : rgb(0xffe2b0), rng.uniform() * 0.6f);
    img.fill(
        c - vec2(r + 1), c + vec2(r + 1), [&](vec2 p) { return sdCircle(p, c, r); }, Rgba(tint, b));
  }
}

// ---- 0: neon city ---------------------------------------------------------------------------

void neonCity(Output& out) {
  // The scene is painted from back to front, because later shapes cover earlier ones: sky, stars,
  // sun, far towers, near towers, street, signs. Light from the lamps and neon collects in a
  // second image and is added at the end.
  Image img(kW, kH);
  Image glow(kW, kH);
  Rng rng(500);
  constexpr float horizon = 372.0f;
  img.shade([&](vec2 p) {
    if (p.y < horizon) {
      return Rgba(
          gradient(p.y / horizon,
                   {{0.0f, rgb(0x05021a)}, {0.55f, rgb(0x2c0a52)}, {0.85f, rgb(0x9a1a78)}, {1.0f, rgb(0xff5a8a)}}),
          1);
    }
    return Rgba(gradient((p.y - horizon) / (kH - horizon), {{0.0f, rgb(0x1a0630)}, {1.0f, rgb(0x070212)}}), 1);
  });
  // The limit of 220 keeps the stars in the darker part of the sky, well above the horizon.
  scatterStars(img, rng, 160, 220.0f, 1.2f);

  // A striped synth sun behind the towers.
  const vec2 sunC(512, 300);
  img.paint(
      sunC - vec2(140), sunC + vec2(140),
      [&](vec2 p) {
        float d = sdCircle(p, sunC, 130.0f);
        // Taking the larger of two distances intersects the shapes. The disc reaches down to 430,
        // so everything below the horizon at 372 is cut off.
        d = std::max(d, p.y - horizon);
        const float rel = (p.y - sunC.y) / 130.0f;
        if (rel > -0.1f) {  // cut bands, wider towards the bottom
          // Position within a 22-pixel stripe period. Adding 200 keeps the argument positive over
          // the painted area, since fmod keeps the sign of a negative one.
          const float band = std::fmod(p.y - sunC.y + 200.0f, 22.0f);
          // At rel = 0.4, which is y = 352, the gap is 3 + 9 * 0.5 = 7.5 of the 22 pixels.
          const float gap = 3.0f + 9.0f * saturate(rel + 0.1f);
          // Inside a gap this is the distance to its nearer edge. It is positive there, and so
          // takes the stripe out of the disc.
          if (band < gap) d = std::max(d, std::min(band, gap - band));
        }
        return d;
      },
      [&](vec2 p) {
        return Rgba(gradient((p.y - sunC.y + 130) / 260.0f, {{0, rgb(0xffe85a)}, {1, rgb(0xff2d7a)}}), 1);
      });
  {
    // The haze has its own layer so that the blur leaves the sun's edge and stripes sharp. It is
    // added before the towers are drawn, which keeps them dark in front of it.
    Image haze(kW, kH);
    haze.fill(
        sunC - vec2(180), sunC + vec2(180), [&](vec2 p) { return std::max(sdCircle(p, sunC, 150.0f), p.y - horizon); },
        Rgba(rgb(0xff4f8f), 0.8f));
    haze.blur(14.0f);
    img.addLight(haze, 0.7f);
  }

  // Far towers, then near towers with lit windows and neon signs.
  for (float x = -10; x < kW;) {
    const float w = rng.range(28, 70), h = rng.range(60, 175);
    img.fill(
        {x, horizon - h}, {x + w, horizon},
        [&](vec2 p) {
          return sdBox(p, {x + w / 2, horizon - h / 2}, {w / 2, h / 2});
        },
        Rgba(rgb(0x2a0c44), 1));
    // The step can be up to 6 pixels less than the width, so neighbours may overlap or leave a
    // small gap. It is at least 22 pixels, so the loop ends.
    x += w + rng.range(-6, 4);
  }
  for (float x = -20; x < kW;) {
    const float w = rng.range(44, 110), h = rng.range(50, 240);
    const float top = horizon - h;
    img.fill(
        {x, top}, {x + w, horizon},
        [&](vec2 p) {
          return sdBox(p, {x + w / 2, top + h / 2}, {w / 2, h / 2});
        },
        Rgba(rgb(0x0c0618), 1));
    if (rng.chance(0.4f)) {  // an antenna with a red light
      const float ax = x + w * rng.range(0.3f, 0.7f);
      img.fill(
          {ax - 2, top - 30}, {ax + 2, top},
          [&](vec2 p) {
            return sdSegment(p, {ax, top}, {ax, top - 26}) - 1.2f;
          },
          Rgba(rgb(0x0c0618), 1));
      // The lamp goes into the glow image only, so it shows up as a soft red spot once that layer
      // has been blurred and added.
      glow.fill(
          {ax - 12, top - 40}, {ax + 12, top - 16},
          [&](vec2 p) {
            return sdCircle(p, {ax, top - 27}, 3.0f);
          },
          Rgba(rgb(0xff2020), 1));
    }
    // Windows sit on a 9 by 11 pixel grid and measure 4 by 6. The loop limits keep the last column
    // and row inside the walls. About a third are lit, and the rest are simply not drawn.
    for (float wy = top + 10; wy < horizon - 8; wy += 11)
      for (float wx = x + 7; wx < x + w - 7; wx += 9) {
        if (!rng.chance(0.33f)) continue;
        const vec3 lit = rng.chance(0.7f) ? rgb(0xffcf78) : rgb(0x7af0ff);
        const float b = rng.range(0.45f, 1.0f);
        img.fill(
            {wx, wy}, {wx + 4, wy + 6},
            [&](vec2 p) {
              return sdBox(p, {wx + 2, wy + 3}, {2, 3});
            },
            Rgba(lit * b, 1));
      }
    // The gaps of 2 to 14 pixels let the far towers show between the near ones.
    x += w + rng.range(2, 14);
  }
  // The street: a glowing grid running to the horizon.
  for (int i = -12; i <= 12; ++i) {
    // Each line starts 26 pixels from its neighbour at the horizon and ends 190 pixels from it at
    // the bottom, which gives the street its perspective.
    const float x0 = 512.0f + static_cast<float>(i) * 26.0f, x1 = 512.0f + static_cast<float>(i) * 190.0f;
    neonStroke(
        img, glow, {std::min(x0, x1), horizon}, {std::max(x0, x1), kH},
        [&](vec2 p) {
          return sdSegment(p, {x0, horizon + 2}, {x1, kH + 10.0f});
        },
        Rgba(rgb(0xff2ad4), 0.7f), 0.7f);
  }
  for (int k = 1; k < 9; ++k) {
    // Spacing grows with the square of k, so the cross lines spread out towards the viewer: k = 1
    // is at 378, k = 2 at 384 and k = 8 at 504.
    const float y = horizon + 4.0f + static_cast<float>(k * k) * 2.0f;
    neonStroke(
        img, glow, {0, y - 2}, {kW, y + 2}, [&](vec2 p) { return std::fabs(p.y - y); }, Rgba(rgb(0xff2ad4), 0.7f),
        0.6f);
  }
  // Signs.
  neonStroke(
      img, glow, {380, 170}, {640, 250},
      [](vec2 p) {
        return sdRoundBox(p, {510, 210}, {124, 36}, 14);
      },
      Rgba(rgb(0x36f0ff), 1), 2.0f);
  const TextShape bowl("BOWL", 0.0f, 1.6f);  // the strokes' centre lines: neon tubes
  const float s = 48.0f / 6.0f;
  neonStroke(
      img, glow, {400, 175}, {625, 245},
      [&](vec2 p) { return bowl.distance(vec2((p.x - 510) / s + bowl.width() / 2, (210 - p.y) / s + 3.0f)) * s; },
      Rgba(rgb(0xff3ab8), 1), 2.8f);
  neonStroke(
      img, glow, {110, 240}, {190, 300},
      [](vec2 p) {
        return sdCircle(p, {150, 270}, 26);
      },
      Rgba(rgb(0xffe05a), 1), 1.8f);
  neonStroke(
      img, glow, {820, 210}, {930, 260},
      [](vec2 p) {
        return sdRoundBox(p, {875, 235}, {48, 18}, 8);
      },
      Rgba(rgb(0x9dff3a), 1), 1.8f);
  glow.blur(10.0f);
  img.addLight(glow, 0.9f);
  img.writePng(out.file("Textures/mask0", ".png"), false);
}

// ---- 1: deep space --------------------------------------------------------------------------

void deepSpace(Output& out) {
  Image img(kW, kH);
  Image glow(kW, kH);
  Rng rng(600);
  img.shade([&](vec2 p) {
    // One unit of noise space covers 260 pixels. The three cloud layers use different scales and
    // seeds, so their shapes do not line up.
    const vec2 q = p / 260.0f;
    vec3 c = rgb(0x02030c);
    // A soft diagonal band around the line y = 0.35 x + 120. It is 1 on the line and falls to
    // about 0.37 at 130 pixels above or below it.
    const float band = std::exp(-std::pow((p.y - 0.35f * p.x - 120.0f) / 130.0f, 2.0f));
    c += rgb(0x5a1a88) * saturate(fbm(q, 5, 61u) + 0.35f) * (0.35f + 0.8f * band);
    c += rgb(0x0a7a8a) * saturate(fbm(q * 1.3f + 7.0f, 5, 62u) + 0.1f) * 0.5f;
    // The cube suppresses middling noise values, so only the strongest peaks give bright pink
    // patches, and these fade away from the band.
    c += rgb(0xffd8f0) * std::pow(saturate(fbm(q * 2.0f, 4, 63u) + 0.3f), 3.0f) * band * 0.5f;
    return Rgba(c, 1);
  });
  scatterStars(img, rng, 900, kH, 1.1f);
  for (int i = 0; i < 22; ++i) {  // bright stars with spikes
    const vec2 c(rng.range(0, kW), rng.range(0, kH));
    const float len = rng.range(8, 22);
    const Rgba col(glm::mix(vec3(1), rgb(0x9fc4ff), rng.uniform()), 1);
    img.fill(
        c - vec2(3), c + vec2(3), [&](vec2 p) { return sdCircle(p, c, 1.6f); }, Rgba(1, 1, 1, 1));
    // The smaller of two distances joins the shapes, here a horizontal and a vertical line, into a
    // cross 1.6 pixels thick.
    glow.fill(
        c - vec2(len), c + vec2(len),
        [&](vec2 p) {
          return std::min(sdSegment(p, c - vec2(len, 0), c + vec2(len, 0)),
                          sdSegment(p, c - vec2(0, len), c + vec2(0, len))) -
                 0.8f;
        },
        col);
    glow.fill(
        c - vec2(8), c + vec2(8), [&](vec2 p) { return sdCircle(p, c, 4.0f); }, col);
  }
  // A ringed planet, lit from the upper left.
  const vec2 pc(790, 250);
  constexpr float pr = 118.0f;
  const float tilt = -0.28f;
  // Distance to one half of the ring. Front and back are separate so that the planet can be
  // painted between them: back half, planet, front half. Another order would break the illusion.
  auto ringD = [&](vec2 p, bool front) {
    vec2 q = p - pc;
    // Rotates into the ring's own axes. ringPaint has to use the same rotation and the same 0.26,
    // or the bands would not follow the ring's edges.
    q = vec2(q.x * std::cos(tilt) - q.y * std::sin(tilt), q.x * std::sin(tilt) + q.y * std::cos(tilt));
    // Dividing y by 0.26 stretches the flattened ring back to a circle, so that e is a plain
    // radius.
    const float e = glm::length(vec2(q.x, q.y / 0.26f));
    // The ring lies between 1.45 and 2.15 planet radii, about 171 to 254 pixels. The factor 0.26
    // undoes the stretch along the short axis, where the distance would otherwise come out too
    // large.
    float d = std::max(e - pr * 2.15f, pr * 1.45f - e) * 0.26f;
    // For the front half -q.y is negative below the ring's long axis, so just that part counts as
    // inside. The back half is the reverse.
    d = std::max(d, front ? -q.y : q.y);  // the near half passes in front of the planet
    return d;
  };
  auto ringPaint = [&](vec2 p) {
    vec2 q = p - pc;
    q = vec2(q.x * std::cos(tilt) - q.y * std::sin(tilt), q.x * std::sin(tilt) + q.y * std::cos(tilt));
    const float e = glm::length(vec2(q.x, q.y / 0.26f)) / pr;
    // The product of two sines at different rates gives uneven bands, with a brightness between
    // 0.2 and 1.
    const float bands = 0.6f + 0.4f * std::sin(e * 40.0f) * std::sin(e * 13.0f);
    return Rgba(rgb(0xe8d2a8) * bands, 0.85f);
  };
  img.paint(
      pc - vec2(pr * 2.3f), pc + vec2(pr * 2.3f), [&](vec2 p) { return ringD(p, false); }, ringPaint);
  img.paint(
      pc - vec2(pr + 2), pc + vec2(pr + 2), [&](vec2 p) { return sdCircle(p, pc, pr); },
      [&](vec2 p) {
        const vec2 q = (p - pc) / pr;
        // Uses the ring's tilt, so the planet's stripes run parallel to the ring.
        const float lat = q.x * std::sin(tilt) + q.y * std::cos(tilt);
        const float bands = std::sin(lat * 14.0f + fbm(q * 3.0f, 3, 64u) * 1.5f);
        vec3 c = glm::mix(rgb(0xc8864a), rgb(0xf2ddb0), 0.5f + 0.5f * bands);
        // Height of the sphere's surface above the picture plane, which makes (q, z) the surface
        // normal. The max guards the square root for rim pixels just outside the disc, where q is
        // longer than 1.
        const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
        const float light = saturate(glm::dot(vec3(q, z), glm::normalize(vec3(-0.6f, -0.5f, 0.6f))));
        // The constant 0.12 keeps the night side faintly visible against the sky.
        return Rgba(c * (0.12f + 0.95f * light), 1);
      });
  img.paint(
      pc - vec2(pr * 2.3f), pc + vec2(pr * 2.3f), [&](vec2 p) { return ringD(p, true); }, ringPaint);
  // A small cratered moon.
  const vec2 mc(185, 125);
  constexpr float mr = 44.0f;
  img.paint(
      mc - vec2(mr + 2), mc + vec2(mr + 2), [&](vec2 p) { return sdCircle(p, mc, mr); },
      [&](vec2 p) {
        const vec2 q = (p - mc) / mr;
        const Cell cr = worley(q * 3.0f, 65u);
        // Darkens the spots where f1 is close to 0 by up to 0.18. The effect fades out by f1 =
        // 0.25, which leaves round patches as craters.
        float c = 0.62f + 0.12f * fbm(q * 4.0f, 3, 66u) - 0.18f * (1.0f - smoothstep01(0.0f, 0.25f, cr.f1));
        const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
        const float light = saturate(glm::dot(vec3(q, z), glm::normalize(vec3(0.7f, -0.4f, 0.6f))));
        return Rgba(vec3(c) * vec3(0.95f, 0.95f, 1.0f) * (0.08f + light), 1);
      });
  glow.blur(3.0f);
  img.addLight(glow, 1.0f);
  img.writePng(out.file("Textures/mask1", ".png"), false);
}

// ---- 2: retro bowling sign ------------------------------------------------------------------

void retroSign(Output& out) {
  Image img(kW, kH);
  Image glow(kW, kH);
  Rng rng(700);
  // The rays start from a point below the bottom edge, so only the part that fans upwards is seen.
  const vec2 burst(512, 600);
  img.shade([&](vec2 p) {
    const vec2 d = p - burst;
    const float a = std::atan2(d.y, d.x);
    // The angle is scaled so that a full turn is 36 units, and each unit is one ray of 10 degrees,
    // alternating in colour. Adding 100 keeps the fmod argument positive for negative angles.
    const bool ray = std::fmod(a * 18.0f / kPi + 100.0f, 2.0f) < 1.0f;
    vec3 c = ray ? rgb(0x137a78) : rgb(0x0d5e5e);
    c *= 1.0f - 0.45f * smoothstep01(300.0f, 760.0f, glm::length(d));
    return Rgba(c, 1);
  });
  // Atomic-age starbursts.
  for (int i = 0; i < 14; ++i) {
    const vec2 c(rng.range(20, kW - 20), rng.range(20, 300));
    const float r = rng.range(8, 18);
    const std::vector<vec2> star = starPoints(c, r, r * 0.22f, 4, rng.range(0, 1));
    img.fill(
        c - vec2(r + 1), c + vec2(r + 1), [&](vec2 p) { return sdPolygon(p, star); }, Rgba(rgb(0xf3e3c0), 0.85f));
  }
  // A checked floor.
  img.paint(
      {0, 452}, {kW, kH}, [](vec2 p) { return 452.0f - p.y; },
      [](vec2 p) {
        // Tiles are 32 wide and 16 high, and the parity of column plus row picks the colour. The
        // point (40, 470) is in column 1, row 1, so the sum is even and the tile light.
        const bool dark = ((static_cast<int>(p.x / 32.0f) + static_cast<int>((p.y - 452.0f) / 16.0f)) & 1) != 0;
        return Rgba(dark ? rgb(0x141414) : rgb(0xe8e2d2), 1);
      });
  // The sign: red with a cream border, marquee bulbs, the word.
  const vec2 sc(512, 215), half(300, 120);
  // Three nested shapes, largest first. The insets of +12, +6 and -10 leave a dark rim of 6 pixels
  // and a cream border of 16 around the red face.
  img.fill(
      sc - half - vec2(14), sc + half + vec2(14), [&](vec2 p) { return sdRoundBox(p, sc, half + vec2(12), 70); },
      Rgba(rgb(0x2a0a0a), 1));
  img.fill(
      sc - half - vec2(8), sc + half + vec2(8), [&](vec2 p) { return sdRoundBox(p, sc, half + vec2(6), 66); },
      Rgba(rgb(0xf6e7c8), 1));
  img.paint(
      sc - half, sc + half, [&](vec2 p) { return sdRoundBox(p, sc, half - vec2(10), 56); },
      [&](vec2 p) {
        return Rgba(gradient((p.y - sc.y + half.y) / (2 * half.y), {{0, rgb(0xe23a2e)}, {1, rgb(0x9c1420)}}), 1);
      });
  // Bulbs along a rounded rectangle just inside the border.
  const vec2 bulbHalf = half - vec2(28);
  // bulbHalf is (272, 92), so the path is 1456 pixels long. t walks it clockwise from the top left
  // corner, with the corners at 544, 728 and 1272.
  const float perimeter = 4.0f * (bulbHalf.x + bulbHalf.y);
  for (float t = 0; t < perimeter; t += 30.0f) {
    vec2 b;
    // For example, t = 600 is 56 pixels down the right side, which puts the bulb at (784, 179).
    if (t < 2 * bulbHalf.x)
      b = sc + vec2(-bulbHalf.x + t, -bulbHalf.y);
    else if (t < 2 * bulbHalf.x + 2 * bulbHalf.y)
      b = sc + vec2(bulbHalf.x, -bulbHalf.y + (t - 2 * bulbHalf.x));
    else if (t < 4 * bulbHalf.x + 2 * bulbHalf.y)
      b = sc + vec2(bulbHalf.x - (t - 2 * bulbHalf.x - 2 * bulbHalf.y), bulbHalf.y);
    else
      b = sc + vec2(-bulbHalf.x, bulbHalf.y - (t - 4 * bulbHalf.x - 2 * bulbHalf.y));
    // The distance is negative inside the face. A bulb needs more than 8 pixels to the edge, which
    // the square corners of the path do not have where the face is rounded.
    if (sdRoundBox(b, sc, half - vec2(10), 56) > -8.0f) continue;  // skip the rounded corners
    img.fill(
        b - vec2(8), b + vec2(8), [&](vec2 p) { return sdCircle(p, b, 5.5f); }, Rgba(rgb(0xfff2b0), 1));
    glow.fill(
        b - vec2(14), b + vec2(14), [&](vec2 p) { return sdCircle(p, b, 9.0f); }, Rgba(rgb(0xffc040), 1));
  }
  TextStyle style;
  style.top = hex(0xfff6dc);
  style.bottom = hex(0xf0d49a);
  style.outline = hex(0x5a0a10);
  style.outlinePx = 7;
  style.shadow = Rgba(0, 0, 0, 0.45f);
  style.shadowOffsetPx = {5, 7};
  style.slant = 0.12f;
  style.weight = 0.85f;
  drawText(img, "BOWLING", sc + vec2(0, 4), 112, 2 * bulbHalf.x - 50, style);
  // Pins and a ball either side.
  for (float x : {86.0f, 146.0f, 116.0f})
    drawPin(img, {x, x == 116.0f ? 470.0f : 440.0f}, x == 116.0f ? 200.0f : 180.0f);
  // As on the left, the middle pin is last in the list, so the larger one is painted over the two
  // behind it.
  for (float x : {878.0f, 938.0f, 908.0f})
    drawPin(img, {x, x == 908.0f ? 470.0f : 440.0f}, x == 908.0f ? 200.0f : 180.0f);
  drawBowlingBall(img, {200, 430}, 44, rgb(0x1a3aa8));
  drawBowlingBall(img, {826, 432}, 42, rgb(0x8a1aa8));
  glow.blur(8.0f);
  img.addLight(glow, 0.8f);
  img.writePng(out.file("Textures/mask2", ".png"), false);
}

// ---- 3: tiki beach at sunset ----------------------------------------------------------------

// A tapering curved stroke through quadratic Bezier points, width w0 to w1.
template <class Fn>
void taperedCurve(Image& img, vec2 a, vec2 ctrl, vec2 b, float w0, float w1, Fn&& paintAt) {
  // The curve is made of 24 straight pieces with round ends, which overlap at the joints. Each
  // piece is painted separately, so the paint should be opaque or the overlaps would show.
  constexpr int kSteps = 24;
  vec2 prev = a;
  for (int i = 1; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    const vec2 p = (1 - t) * (1 - t) * a + 2 * (1 - t) * t * ctrl + t * t * b;
    // This is a distance from the centre line, so the visible stroke is twice as wide: the palm
    // trunk's 13 gives about 26 pixels at its foot.
    const float w = glm::mix(w0, w1, t);
    const vec2 lo = glm::min(prev, p) - vec2(w + 2), hi = glm::max(prev, p) + vec2(w + 2);
    img.paint(
        lo, hi, [&, prev](vec2 q) { return sdSegment(q, prev, p) - w; }, paintAt);
    prev = p;
  }
}

void palmTree(Image& img, vec2 base, vec2 top, float lean, Rng& rng) {
  const Rgba dark(rgb(0x160a14), 1);
  // The control point is halfway up the trunk, moved sideways by lean. A negative value bends the
  // trunk to the left and a positive one to the right.
  taperedCurve(img, base, (base + top) * 0.5f + vec2(lean, 0), top, 13, 7, [&](vec2) { return dark; });
  for (int i = 0; i < 8; ++i) {
    const float a = kTau * static_cast<float>(i) / 8.0f + rng.range(-0.2f, 0.2f);
    const float len = rng.range(110, 160);
    // The vertical part is squashed and shifted up, so the fronds spread out wide and more of them
    // rise than hang.
    const vec2 dir(std::cos(a), std::sin(a) * 0.55f - 0.35f);
    // The end sinks in proportion to the length, while the control point is raised, so the frond
    // arches up and then droops.
    const vec2 end = top + dir * len + vec2(0, len * 0.45f);
    const vec2 ctrl = top + dir * len * 0.6f - vec2(0, 30);
    taperedCurve(img, top, ctrl, end, 9, 1.5f, [&](vec2) { return dark; });
    // Leaflets along the frond.
    for (int k = 2; k < 12; ++k) {
      // k runs from 2 to 11, which leaves the first sixth of the frond and its very tip without
      // leaflets.
      const float t = static_cast<float>(k) / 12.0f;
      const vec2 p = (1 - t) * (1 - t) * top + 2 * (1 - t) * t * ctrl + t * t * end;
      // The derivative of the same curve gives the frond's direction at this point. Turned by 90
      // degrees, it gives the side on which the leaflets grow.
      const vec2 tangent = glm::normalize(2 * (1 - t) * (ctrl - top) + 2 * t * (end - ctrl));
      const vec2 side(-tangent.y, tangent.x);
      const float l = 26.0f * (1.0f - t * 0.6f);
      for (float sgn : {-1.0f, 1.0f}) {
        // Each leaflet points outwards, a little forwards and a little down. Its length shrinks
        // from about 23 pixels near the trunk to about 12 near the tip.
        const vec2 tip = p + (side * sgn + tangent * 0.6f + vec2(0, 0.5f)) * l;
        img.fill(
            glm::min(p, tip) - vec2(4), glm::max(p, tip) + vec2(4), [&](vec2 q) { return sdSegment(q, p, tip) - 2.2f; },
            dark);
      }
    }
  }
}

void tikiTotem(Image& img, vec2 c, float w, float h) {
  const vec2 half(w / 2, h / 2);
  img.fill(
      c - half - vec2(4), c + half + vec2(4), [&](vec2 p) { return sdRoundBox(p, c, half + vec2(3), 16); },
      Rgba(rgb(0x1a0c06), 1));
  img.paint(
      c - half, c + half, [&](vec2 p) { return sdRoundBox(p, c, half, 14); },
      [&](vec2 p) {
        // The noise is stretched 60 pixels down but only 8 across, so it reads as vertical wood
        // grain.
        const float grain = fbm(vec2(p.x / 8.0f, p.y / 60.0f), 3, 71u);
        // The colour darkens to 60% at the sides, which makes the flat shape look like a round
        // log.
        return Rgba(rgb(0x7a4422) * (0.85f + 0.2f * grain) * (1.0f - 0.4f * std::fabs(p.x - c.x) / half.x), 1);
      });
  for (int face = 0; face < 2; ++face) {
    // The two faces are centred a quarter of the height above the middle and 0.23 of it below.
    const vec2 f = c + vec2(0, -h * 0.25f + static_cast<float>(face) * h * 0.48f);
    // The face measurements below are for a totem 90 pixels wide, and s scales them to the actual
    // width.
    const float s = w / 90.0f;
    img.fill(
        f - vec2(44 * s, 30 * s), f + vec2(44 * s, -16 * s),
        [&](vec2 p) { return sdRoundBox(p, f + vec2(0, -26 * s), vec2(40 * s, 5 * s), 4 * s); },
        Rgba(rgb(0x3a1c0c), 1));
    for (float sx : {-1.0f, 1.0f}) {
      const vec2 e = f + vec2(sx * 20 * s, -8 * s);
      img.fill(
          e - vec2(16 * s), e + vec2(16 * s), [&](vec2 p) { return sdCircle(p, e, 13 * s); }, Rgba(rgb(0xf2e2b8), 1));
      img.fill(
          e - vec2(8 * s), e + vec2(8 * s), [&](vec2 p) { return sdCircle(p, e, 6 * s); }, Rgba(rgb(0x1a0c06), 1));
    }
    img.fill(
        f - vec2(36 * s, -10 * s), f + vec2(36 * s, 42 * s),
        [&](vec2 p) { return sdRoundBox(p, f + vec2(0, 26 * s), vec2(32 * s, 13 * s), 10 * s); },
        Rgba(rgb(0x220e06), 1));
    // Gives five teeth at -24, -12, 0, 12 and 24. Each is 8 wide, so 4 units of dark mouth show
    // between them.
    for (float tx = -24; tx <= 24; tx += 12) {
      const vec2 t = f + vec2(tx * s, 20 * s);
      img.fill(
          t - vec2(6 * s), t + vec2(6 * s), [&](vec2 p) { return sdBox(p, t, vec2(4 * s, 4 * s)); },
          Rgba(rgb(0xf2e2b8), 1));
    }
  }
}

void tikiBeach(Output& out) {
  Image img(kW, kH);
  Image glow(kW, kH);
  Rng rng(800);
  constexpr float horizon = 330.0f;
  img.shade([&](vec2 p) {
    if (p.y < horizon) {
      return Rgba(
          gradient(p.y / horizon,
                   {{0.0f, rgb(0x1e0b40)}, {0.45f, rgb(0x7a2466)}, {0.78f, rgb(0xe8486a)}, {1.0f, rgb(0xffb24a)}}),
          1);
    }
    const float t = (p.y - horizon) / (kH - horizon);
    vec3 c = gradient(t, {{0.0f, rgb(0x6a2a5a)}, {1.0f, rgb(0x10203a)}});
    // The sun's reflection: broken horizontal streaks.
    const float streak = std::exp(-std::pow((p.x - 512.0f) / (60.0f + 200.0f * t), 2.0f));
    // The noise changes ten times faster down than across, which breaks the reflection into flat
    // streaks. The reflection itself widens from 60 pixels at the horizon to 260 at the bottom.
    const float ripple = smoothstep01(0.2f, 0.6f, fbm(vec2(p.x / 30.0f, p.y / 3.0f), 3, 72u) + 0.3f);
    c = glm::mix(c, rgb(0xffd27a), streak * ripple * 0.8f);
    return Rgba(c, 1);
  });
  const vec2 sunC(512, horizon + 10);
  // The centre is 10 pixels below the horizon and the disc is cut off there, so slightly less than
  // half of the sun is seen.
  img.fill(
      sunC - vec2(110), sunC + vec2(110), [&](vec2 p) { return std::max(sdCircle(p, sunC, 104), p.y - horizon); },
      Rgba(rgb(0xffe49a), 1));
  glow.fill(
      sunC - vec2(170), sunC + vec2(170), [&](vec2 p) { return std::max(sdCircle(p, sunC, 150), p.y - horizon); },
      Rgba(rgb(0xff9a40), 0.8f));
  // Islands on the horizon.
  img.paint(
      {0, 200}, {kW, horizon},
      [&](vec2 p) {
        // This is 0 within 150 pixels of the middle and 1 beyond 420, so the land sinks to the
        // horizon in front of the sun.
        const float side = smoothstep01(150.0f, 420.0f, std::fabs(p.x - 512.0f));
        // The second noise coordinate is fixed, so the height depends on x alone and forms a
        // skyline. Where the noise is 0, full height is 70 + 30 = 100 pixels.
        const float top = horizon - side * (70.0f + 60.0f * (fbm(vec2(p.x / 160.0f, 3.0f), 4, 73u) + 0.5f));
        return top - p.y;
      },
      [](vec2) { return Rgba(rgb(0x2c0f36), 1); });
  // Torches either side of the middle.
  for (float x : {300.0f, 724.0f}) {
    img.fill(
        {x - 6, 250}, {x + 6, kH},
        [&](vec2 p) {
          return sdBox(p, {x, 380}, {4.5f, 130});
        },
        Rgba(rgb(0x1a0c08), 1));
    img.fill(
        {x - 12, 236}, {x + 12, 262},
        [&](vec2 p) {
          return sdRoundBox(p, {x, 250}, {9, 12}, 3);
        },
        Rgba(rgb(0x3a1a0a), 1));
    const vec2 fc(x, 224);
    img.fill(
        fc - vec2(14, 26), fc + vec2(14, 14),
        [&](vec2 p) {
          const vec2 q = p - fc;
          // Above the centre y counts for only 0.45, so the flame reaches about 24 pixels up but
          // just 11 down and to the sides.
          return glm::length(vec2(q.x, q.y > 0 ? q.y : q.y * 0.45f)) - 11.0f;
        },
        Rgba(rgb(0xffb02a), 1));
    img.fill(
        fc - vec2(8, 14), fc + vec2(8, 8), [&](vec2 p) { return sdCircle(p, fc + vec2(0, 2), 5.0f); },
        Rgba(rgb(0xfff2a0), 1));
    glow.fill(
        fc - vec2(40), fc + vec2(40), [&](vec2 p) { return sdCircle(p, fc, 26.0f); }, Rgba(rgb(0xff8a20), 0.9f));
  }
  // The trees share one generator, so their order matters: swapping two calls changes their fronds
  // and the leaf lengths further down. The trunks start below the bottom edge, which hides their
  // feet.
  palmTree(img, {120, kH + 10}, {210, 120}, -50, rng);
  palmTree(img, {930, kH + 10}, {820, 150}, 40, rng);
  palmTree(img, {60, kH + 10}, {40, 210}, 20, rng);
  tikiTotem(img, {150, 400}, 96, 230);
  tikiTotem(img, {884, 410}, 90, 210);
  // Big leaves in the near corners.
  for (int i = 0; i < 7; ++i) {
    // Even numbers go to the left corner and odd ones to the right, so four leaves grow on the
    // left and three on the right.
    const bool left = i % 2 == 0;
    const vec2 base(left ? -20.0f : kW + 20.0f, kH + 20.0f);
    // Integer division gives both leaves of a pair the same step, and each further pair turns 0.35
    // radians more. The right side mirrors the left.
    const float a = (left ? -0.3f : kPi + 0.3f) - (left ? 1.0f : -1.0f) * static_cast<float>(i / 2) * 0.35f;
    // The vertical part is at most -0.3, so a leaf points upwards whatever its angle.
    const vec2 dir(std::cos(a), -std::abs(std::sin(a)) - 0.3f);
    const vec2 tip = base + glm::normalize(dir) * rng.range(170, 230);
    const vec2 mid = (base + tip) * 0.5f;
    const float len = glm::length(tip - base);
    const vec2 ax = glm::normalize(tip - base);
    img.paint(
        glm::min(base, tip) - vec2(60), glm::max(base, tip) + vec2(60),
        [&](vec2 p) {
          const vec2 q = p - mid;
          const float along = glm::dot(q, ax) / (len * 0.5f), across = glm::dot(q, vec2(-ax.y, ax.x));
          // along runs from -1 at the base to 1 at the tip, which makes the leaf an ellipse 48
          // pixels to either side at its middle. The max keeps the root valid beyond the ends.
          const float width = 48.0f * std::sqrt(std::max(0.0f, 1.0f - along * along));
          return std::fabs(across) - width;
        },
        [&](vec2 p) {
          const vec2 q = p - mid;
          const float across = glm::dot(q, vec2(-ax.y, ax.x));
          const float along = glm::dot(q, ax);
          // The first term is the midrib. The second repeats every 26 pixels along the leaf, and
          // its slant grows with the distance from the midrib, giving side veins in a V shape. The
          // 400 keeps the fmod argument positive.
          const float vein =
              std::exp(-across * across / 4.0f) +
              0.6f *
                  std::exp(-std::pow(std::fmod(along - std::fabs(across) * 0.8f + 400.0f, 26.0f) - 13.0f, 2.0f) / 2.0f);
          return Rgba(glm::mix(rgb(0x0b2e18), rgb(0x2f7a3a), 0.35f * saturate(vein)), 1);
        });
  }
  glow.blur(14.0f);
  img.addLight(glow, 0.9f);
  img.writePng(out.file("Textures/mask3", ".png"), false);
}

// ---- particle sprites -----------------------------------------------------------------------

void makeParticle(Output& out, int index) {
  constexpr int kS = 64;
  Image img(kS, kS, Rgba(1, 1, 1, 0));
  img.shade([&](vec2 p) {
    const vec2 q = (p - vec2(kS * 0.5f)) / (kS * 0.5f);  // -1..1
    const float r = glm::length(q);
    // Brings the alpha to 0 at the circle that touches the sprite's sides, so no glow is cut off
    // in a straight line.
    const float edge = 1.0f - smoothstep01(0.85f, 1.0f, r);
    float a = 0;
    vec3 c(1);
    switch (index) {
      case 0: {  // neon spark: hot core, pink halo, a four-way flare
        // Each product falls off quickly across an arm and slowly along it. The sum of the two is
        // a cross.
        const float flare = std::exp(-std::fabs(q.x) * 30.0f) * std::exp(-std::fabs(q.y) * 3.0f) +
                            std::exp(-std::fabs(q.y) * 30.0f) * std::exp(-std::fabs(q.x) * 3.0f);
        a = saturate(std::exp(-r * r * 40.0f) + 0.55f * std::exp(-r * r * 7.0f) + 0.6f * flare);
        c = glm::mix(vec3(1), rgb(0xff3ad0), smoothstep01(0.05f, 0.5f, r));
        break;
      }
      case 1: {  // twinkling star: thin long spikes
        // The linear factor takes each spike down to 0 exactly at the sprite's side.
        const float spikes = std::exp(-std::fabs(q.x) * 60.0f) * (1.0f - std::fabs(q.y)) +
                             std::exp(-std::fabs(q.y) * 60.0f) * (1.0f - std::fabs(q.x));
        a = saturate(std::exp(-r * r * 60.0f) + 0.3f * std::exp(-r * r * 10.0f) + spikes);
        c = glm::mix(vec3(1), rgb(0xa8c8ff), smoothstep01(0.0f, 0.6f, r));
        break;
      }
      case 2: {  // glitter: a golden diamond with a glint
        // Lines of equal value are diamonds, taller than wide: the outer edge at 0.36 is 0.36 from
        // the centre vertically and 0.225 horizontally.
        const float diamond = std::fabs(q.x) * 1.6f + std::fabs(q.y);
        const float glint = std::exp(-std::fabs(q.x + q.y) * 25.0f) * std::exp(-r * 3.0f) +
                            std::exp(-std::fabs(q.x - q.y) * 25.0f) * std::exp(-r * 3.0f);
        a = saturate((1.0f - smoothstep01(0.3f, 0.36f, diamond)) + 0.35f * std::exp(-r * r * 6.0f) + 0.5f * glint);
        c = glm::mix(rgb(0xfff4c0), rgb(0xffb820), smoothstep01(0.0f, 0.4f, diamond));
        break;
      }
      // Takes index 3, the last one the job passes.
      default: {  // firefly: a warm green-gold glow
        a = saturate(std::exp(-r * r * 50.0f) + 0.45f * std::exp(-r * r * 5.0f));
        c = glm::mix(rgb(0xfaffc0), rgb(0xb8f040), smoothstep01(0.0f, 0.4f, r));
        break;
      }
    }
    // The colour is not multiplied by the alpha, so transparent pixels keep their tint and do not
    // turn dark.
    return Rgba(c, a * edge);
  });
  img.writePng(out.file("Textures/maskParticle" + std::to_string(index), ".png"), true);
}

}  // namespace

// Each scene creates its own images and its own generator with a fixed seed and writes its own
// file, so no scene depends on another having run first.
void addBackdropJobs(std::vector<Job>& jobs) {
  jobs.push_back({"backdrop neon city", 5, neonCity});
  jobs.push_back({"backdrop deep space", 5, deepSpace});
  jobs.push_back({"backdrop retro sign", 5, retroSign});
  jobs.push_back({"backdrop tiki beach", 5, tikiBeach});
  // The four sprites share one job. The index picks both the picture and the number in the file
  // name, so it has to match the backdrop's number.
  jobs.push_back({"backdrop particles", 1, [](Output& out) {
                    for (int i = 0; i < 4; ++i) makeParticle(out, i);
                  }});
}

}  // namespace kg::assetgen
