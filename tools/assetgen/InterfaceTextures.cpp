// Interface sprites (Textures/UI/...), the KEGLARO logo and the five term banners
// (Textures/Terms/0..4). The plain shapes are white on transparent so the interface can tint
// them; rounded rectangles keep their corners within the outer 24..32 pixels for 9-slicing.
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

const Rgba kWhite(1, 1, 1, 1);

void saveUi(Output& out, const Image& img, const std::string& name) {
  img.writePng(out.file("Textures/UI/" + name, ".png"), true);
}

// The half extents stop one pixel short of the image, so a transparent margin stays around the
// shape. `radius` must not exceed the smaller half extent: the 256 by 32 slider bar has a half
// height of 16 - 1 = 15 and a radius of 15, so its ends become full half circles.
Image roundRect(int w, int h, float radius) {
  Image img(w, h, Rgba(1, 1, 1, 0));
  const vec2 c(w * 0.5f, h * 0.5f);
  img.fill(
      {0, 0}, {w, h}, [&](vec2 p) { return sdRoundBox(p, c, c - vec2(1.0f), radius); }, kWhite);
  return img;
}

// A button for nine-slicing (corners within the outer 40 pixels): a face lit from above over a
// darker lip along the bottom, so a tinted button reads as pressable at any size.
Image buttonSprite() {
  // The layers must be painted in this order, as each partly covers the one before. The grey lip
  // spans y 1 to 127 and the face y 1 to 119, which leaves 8 pixels of lip showing at the bottom.
  // The highlight is a smaller box minus the same box moved 3 pixels down, so only a thin crescent
  // from about y 5 to 8 remains.
  constexpr int kS = 128;
  Image img(kS, kS, Rgba(1, 1, 1, 0));
  img.paint(
      {0, 0}, {kS, kS}, [](vec2 p) { return sdRoundBox(p, {64, 64}, {63, 63}, 34); },
      [](vec2) { return Rgba(0.62f, 0.62f, 0.62f, 1); });
  img.paint(
      {0, 0}, {kS, kS}, [](vec2 p) { return sdRoundBox(p, {64, 60}, {63, 59}, 34); },
      [](vec2 p) {
        // The face runs from y 1 to 119, so brightness falls from 1.0 at its top to 0.84 at its
        // bottom.
        const float t = saturate((p.y - 1.0f) / 118.0f);  // 0 at the top
        return Rgba(vec3(1.0f - 0.16f * t), 1);
      });
  // A thin highlight just inside the top edge.
  img.paint(
      {0, 0}, {kS, kS},
      [](vec2 p) { return std::max(sdRoundBox(p, {64, 60}, {59, 55}, 30), -sdRoundBox(p, {64, 63}, {59, 55}, 30)); },
      [](vec2) { return Rgba(1, 1, 1, 0.55f); });
  return img;
}

// Draws each sprite in its own image from signed distances, which are negative inside a shape.
// `min` joins two shapes, `max` with a negated distance cuts one out of the other, subtracting a
// constant grows a shape by that many pixels, and adding one shrinks it.
void makeShapes(Output& out) {
  saveUi(out, buttonSprite(), "button");
  saveUi(out, roundRect(128, 128, 32), "panel");  // nine-sliced with 40-pixel borders
  {
    Image img(128, 128, Rgba(1, 1, 1, 0));
    // Taking the absolute distance to the circle of radius 56 turns the disc into a band, here
    // from radius 50 to 62.
    img.fill({0, 0}, {128, 128}, [](vec2 p) { return std::fabs(sdCircle(p, {64, 64}, 56)) - 6.0f; }, kWhite);
    saveUi(out, img, "ring");
  }
  saveUi(out, roundRect(256, 32, 15), "sliderBar");
  {
    Image img(128, 128, Rgba(1, 1, 1, 0));
    img.fill(
        {0, 0}, {128, 128},
        [](vec2 p) {
          return sdCircle(p, {64, 64}, 62);
        },
        kWhite);
    saveUi(out, img, "buttonRound");
  }
  {
    Image img(128, 128, Rgba(1, 1, 1, 0));
    const std::array<vec2, 7> arrow = {vec2(18, 50),  vec2(62, 50), vec2(62, 22), vec2(112, 64),
                                       vec2(62, 106), vec2(62, 78), vec2(18, 78)};
    // Growing the polygon by 4 pixels also rounds its outer corners; the tip at x 112 then ends at
    // 116, still inside the image.
    img.fill(
        {0, 0}, {128, 128}, [&](vec2 p) { return sdPolygon(p, arrow) - 4.0f; }, kWhite);
    saveUi(out, img, "arrow");
  }
  {
    Image img(128, 128, Rgba(1, 1, 1, 0));
    img.fill(
        {0, 0}, {128, 128},
        [](vec2 p) {
          return std::min(sdRoundBox(p, {44, 64}, {14, 44}, 7), sdRoundBox(p, {84, 64}, {14, 44}, 7));
        },
        kWhite);
    saveUi(out, img, "pause");
  }
  {
    Image img(128, 128, Rgba(1, 1, 1, 0));
    const std::vector<vec2> star = starPoints({64, 68}, 60, 25, 5, 0);
    // The opposite sign to the arrow: the edge moves 2 pixels inward.
    img.fill(
        {0, 0}, {128, 128}, [&](vec2 p) { return sdPolygon(p, star) + 2.0f; }, kWhite);
    saveUi(out, img, "star");
  }
  {
    Image img(128, 128, Rgba(1, 1, 1, 0));
    img.fill(
        {0, 0}, {128, 128},
        [](vec2 p) {
          return std::min(sdSegment(p, {24, 66}, {52, 94}), sdSegment(p, {52, 94}, {106, 34})) - 11.0f;
        },
        kWhite);
    saveUi(out, img, "check");
  }
  {
    Image img(64, 64, Rgba(1, 1, 1, 0));
    // Only alpha varies, so a tint colours the whole spark. A tight core, a wider glow and two
    // thin rays along the axes are summed and clamped. The final factor fades everything to zero
    // between radius 0.85 and 1, so the square border of the sprite never shows.
    img.shade([](vec2 p) {
      const vec2 q = (p - vec2(32)) / 32.0f;
      const float r = glm::length(q);
      const float rays = std::exp(-std::fabs(q.x) * 22.0f) * (1 - std::fabs(q.y)) +
                         std::exp(-std::fabs(q.y) * 22.0f) * (1 - std::fabs(q.x));
      const float a = saturate(std::exp(-r * r * 30.0f) + 0.35f * std::exp(-r * r * 6.0f) + 0.8f * rays);
      return Rgba(1, 1, 1, a * (1.0f - smoothstep01(0.85f, 1.0f, r)));
    });
    saveUi(out, img, "particleSpark");
  }
  {
    // The knob: white with a soft grey rim and shadow, so it reads on a white bar.
    Image img(64, 64, Rgba(0, 0, 0, 0));
    // The shadow gets its own image because the blur acts on the whole image; the knob painted
    // afterwards keeps a sharp edge. Its centre is 3 pixels lower than the knob's, so it shows
    // mostly underneath.
    Image shadow(64, 64, Rgba(0, 0, 0, 0));
    shadow.fill(
        {0, 0}, {64, 64},
        [](vec2 p) {
          return sdCircle(p, {32, 34}, 26);
        },
        Rgba(0, 0, 0, 0.45f));
    shadow.blur(3.0f);
    img.overlay(shadow);
    img.paint(
        {0, 0}, {64, 64},
        [](vec2 p) {
          return sdCircle(p, {32, 31}, 26);
        },
        [](vec2 p) {
          // `t` goes from 0 at the knob's top (31 - 26 = 5) to 1 at its bottom (57), and the rim
          // darkens the outer 6 pixels, so the darkest point is 1 - 0.08 - 0.12 = 0.8 at the
          // bottom edge.
          const float t = (p.y - 5.0f) / 52.0f;
          const float rim = smoothstep01(20.0f, 26.0f, glm::length(p - vec2(32, 31)));
          return Rgba(glm::vec3(1.0f - 0.08f * t - 0.12f * rim), 1);
        });
    saveUi(out, img, "sliderKnob");
  }
  // Unlike the white shapes, both toggles have their track colour baked in. The knob centres, 34
  // and 94, mirror each other about the middle of the 128-pixel width.
  for (bool on : {true, false}) {
    Image img(128, 64, Rgba(0, 0, 0, 0));
    const vec3 track = on ? vec3(hex(0x34c759)) : vec3(hex(0x9a9ca4));
    img.paint(
        {0, 0}, {128, 64},
        [](vec2 p) {
          return sdRoundBox(p, {64, 32}, {62, 28}, 28);
        },
        [&](vec2 p) { return Rgba(track * (1.0f - 0.15f * (p.y - 4.0f) / 56.0f), 1); });
    const vec2 knob(on ? 94.0f : 34.0f, 32.0f);
    Image shadow(128, 64, Rgba(0, 0, 0, 0));
    shadow.fill(
        {0, 0}, {128, 64}, [&](vec2 p) { return sdCircle(p, knob + vec2(0, 2), 23); }, Rgba(0, 0, 0, 0.4f));
    shadow.blur(3.0f);
    img.overlay(shadow);
    img.fill(
        {0, 0}, {128, 64}, [&](vec2 p) { return sdCircle(p, knob, 23); }, kWhite);
    saveUi(out, img, on ? "toggleOn" : "toggleOff");
  }
}

// The pin indicator: a standing pin is bright; a fallen one is the same outline, dim and empty,
// so the ten icons keep their places.
void makePinIcons(Output& out) {
  const std::vector<vec2> profile = pinProfile();
  // Turns the profile of (radius, height) pairs into a closed polygon: along the right side, then
  // back in reverse along the mirrored left side. One profile unit is 118 / 3, about 39.3 pixels,
  // and y is negated because image rows run downward, so height 0 lands on y 123 and height 3 on y
  // 5. Clamping at 0 keeps an inset side from crossing the axis.
  auto outline = [&](float inset) {
    std::vector<vec2> pts;
    const float s = 118.0f / 3.0f;
    const vec2 base(32, 123);
    for (const vec2& q : profile) pts.push_back(base + vec2(std::max(q.x * s - inset, 0.0f), -q.y * s));
    for (auto it = profile.rbegin(); it != profile.rend(); ++it)
      pts.push_back(base + vec2(-std::max(it->x * s - inset, 0.0f), -it->y * s));
    return pts;
  };
  const std::vector<vec2> pin = outline(0.0f);
  {
    Image img(64, 128, Rgba(0.1f, 0.05f, 0.05f, 0));
    // The dark shape is 2 pixels larger than the pin painted over it, and what sticks out is the
    // outline.
    img.fill(
        {0, 0}, {64, 128}, [&](vec2 p) { return sdPolygon(p, pin) - 2.0f; }, Rgba(0.12f, 0.06f, 0.06f, 1));
    img.paint(
        {0, 0}, {64, 128}, [&](vec2 p) { return sdPolygon(p, pin); },
        [](vec2 p) {
          // Inverts the scaling in `outline` to get back a height in profile units, so the stripes
          // stay tied to the profile. Each is 0.14 units high, about 5.5 pixels, and replaces the
          // side shading instead of being darkened by it.
          const float h = (123.0f - p.y) / (118.0f / 3.0f);
          vec3 c = vec3(1.0f) * (1.0f - 0.22f * smoothstep01(4.0f, 18.0f, p.x - 32.0f));
          if (std::fabs(h - 1.94f) < 0.07f || std::fabs(h - 2.17f) < 0.07f) c = vec3(hex(0xe0202a));
          return Rgba(c, 1);
        });
    saveUi(out, img, "pinIconUp");
  }
  {
    Image img(64, 128, Rgba(1, 1, 1, 0));
    img.fill(
        {0, 0}, {64, 128}, [&](vec2 p) { return std::fabs(sdPolygon(p, pin) + 1.5f) - 2.0f; }, Rgba(1, 1, 1, 0.75f));
    img.fill(
        {0, 0}, {64, 128}, [&](vec2 p) { return sdPolygon(p, pin) + 3.5f; }, Rgba(0.3f, 0.3f, 0.35f, 0.35f));
    saveUi(out, img, "pinIconDown");
  }
}

void makeLogo(Output& out) {
  constexpr int kW = 1024, kH = 512;
  Image img(kW, kH, Rgba(0.05f, 0.08f, 0.25f, 0));
  // Speed streaks behind the ball.
  for (int i = 0; i < 5; ++i) {
    // The middle streak is the longest: `x0` is 230, 190, 150, 190, 230 for `i` from 0 to 4. Each
    // fades in from its left end, and the ball drawn afterwards hides the blunt right ends, so the
    // streaks have to come first.
    const float y = 150.0f + static_cast<float>(i) * 26.0f,
                x0 = 150.0f + std::fabs(static_cast<float>(i) - 2.0f) * 40.0f;
    img.paint(
        {x0 - 10, y - 10}, {470, y + 10},
        [&](vec2 p) {
          return sdSegment(p, {x0, y}, {440, y}) - 6.0f;
        },
        [&](vec2 p) { return Rgba(1.0f, 0.75f, 0.2f, 0.85f * smoothstep01(x0, 440.0f, p.x)); });
  }
  drawBowlingBall(img, {430, 200}, 110, vec3(hex(0x2a46d8)));
  drawPin(img, {598, 300}, 230, 0.30f);
  drawPin(img, {690, 296}, 250, -0.08f);
  drawPin(img, {790, 290}, 230, 0.42f);
  TextStyle style;
  style.top = hex(0xffe45a);
  style.bottom = hex(0xff7a12);
  style.outline = hex(0x14123a);
  style.outlinePx = 9;
  style.rim = hex(0xffffff);
  style.rimPx = 7;
  style.shadow = Rgba(0, 0, 0, 0.55f);
  style.shadowOffsetPx = {8, 12};
  style.shadowBlurPx = 8;
  style.slant = 0.14f;
  style.weight = 0.95f;
  drawText(img, "KEGLARO", {512, 395}, 150, 960, style);
  img.writePng(out.file("Textures/UI/logo", ".png"), true);
}

// The wording and colours of one banner. Colours are 0xRRGGBB, and `word` is not owned, so it must
// outlive the jobs that use it; string literals do.
struct Term {
  const char* word;
  std::uint32_t top, bottom, outline;
  float slant;
};

// `index` becomes the file name, so a term's place in the table decides which banner file it
// fills.
void makeTerm(Output& out, int index, const Term& term) {
  constexpr int kW = 1024, kH = 256;
  // Fully transparent, but already in the outline colour, so untouched pixels do not hold black.
  Image img(kW, kH, Rgba(vec3(hex(term.outline)), 0));
  TextStyle style;
  style.top = hex(term.top);
  style.bottom = hex(term.bottom);
  style.outline = hex(term.outline);
  style.outlinePx = 8;
  style.rim = hex(0xffffff);
  style.rimPx = 6;
  style.shadow = Rgba(0, 0, 0, 0.5f);
  style.shadowOffsetPx = {7, 10};
  style.shadowBlurPx = 7;
  style.slant = term.slant;
  style.weight = 0.9f;
  drawText(img, term.word, {512, 126}, 150, 960, style);
  img.writePng(out.file("Textures/Terms/" + std::to_string(index), ".png"), true);
}

}  // namespace

void addInterfaceTextureJobs(std::vector<Job>& jobs) {
  jobs.push_back({"interface shapes", 1, makeShapes});
  jobs.push_back({"pin icons", 1, makePinIcons});
  jobs.push_back({"logo", 3, makeLogo});
  // Static because the jobs run after this function has returned and read the table then; a local
  // array would be gone.
  static const std::array<Term, 5> terms = {{
      {"STRIKE!", 0xfff04a, 0xff8a00, 0x5a1a00, 0.16f},
      {"SPARE!", 0x8af4ff, 0x1a7aff, 0x0a1a5a, 0.16f},
      {"DOUBLE!", 0xffc04a, 0xff2a2a, 0x4a0a0a, 0.16f},
      {"TURKEY!", 0xffd84a, 0xd0501a, 0x3a1404, 0.16f},
      {"GUTTER BALL", 0xd8dde6, 0x6a7282, 0x1a1c24, -0.08f},
  }};
  // `i` is captured by value so that each job keeps its own index. The bound must match the
  // table's size.
  for (int i = 0; i < 5; ++i) {
    jobs.push_back({std::string("term ") + terms[i].word, 2, [i](Output& out) { makeTerm(out, i, terms[i]); }});
  }
}

}  // namespace kg::assetgen
