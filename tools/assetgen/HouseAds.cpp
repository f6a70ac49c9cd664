// The start-up scene's loading ring (Textures/UI/loadingRing), the house ads the game shows in
// its banner strip and full-screen slot (Textures/HouseAds/...), which advertise the game's own
// modes and alleys, and the sample promotion picture the promotion tests serve
// (Textures/Promo/newGame).
#include <cmath>
#include <string>

#include "Art.h"
#include "Common.h"
#include "Font.h"
#include "Image.h"
#include "Output.h"

namespace kg::assetgen {

namespace {

using glm::vec2;
using glm::vec3;

void makeLoadingRing(Output& out) {
  constexpr int n = 256;
  Image img(n, n, Rgba(1, 1, 1, 0));
  // Three quarters of a ring whose tail fades, so the spin reads at a glance.
  img.paint(
      {0, 0}, {n, n}, [](vec2 p) { return std::abs(sdCircle(p, {128, 128}, 100)) - 14.0f; },
      [](vec2 p) {
        const float a = std::atan2(p.y - 128.0f, p.x - 128.0f);  // -pi..pi
        const float t = (a + kPi) / kTau;                         // 0..1 round the ring
        return Rgba(1, 1, 1, t < 0.25f ? 0.0f : (t - 0.25f) / 0.75f);
      });
  img.writePng(out.file("Textures/UI/loadingRing", ".png"), true);
}

struct Ad {
  const char* headline;
  const char* line;
  std::uint32_t top, bottom;
};

const Ad kBanners[] = {
    {"PLAY VS CPU", "BEAT THE COMPUTER", 0x2a6aff, 0x0a1a5a},
    {"PASS AND PLAY", "UP TO FOUR FRIENDS", 0xff7a2a, 0x6a1a04},
    {"NEW ALLEYS", "CHANGE YOUR LANE", 0x2ac88a, 0x04402a},
    {"16 BALLS", "PICK YOUR FAVOURITE", 0xd04aff, 0x3a0a5a},
};

Image gradient(int w, int h, std::uint32_t top, std::uint32_t bottom) {
  Image img(w, h);
  const Rgba a = hex(top), b = hex(bottom);
  img.shade([&](vec2 p) { return glm::mix(a, b, p.y / static_cast<float>(h)); });
  return img;
}

TextStyle adText(float slant) {
  TextStyle style;
  style.top = hex(0xffffff);
  style.bottom = hex(0xe8e8f0);
  style.outline = hex(0x000000, 0.7f);
  style.outlinePx = 4;
  style.shadowOffsetPx = {3, 4};
  style.shadowBlurPx = 3;
  style.slant = slant;
  style.weight = 0.9f;
  return style;
}

// 1080 x 100 canvas units on screen: a wide strip with a pin, a headline and a line.
void makeBanner(Output& out, int index) {
  const Ad& ad = kBanners[index];
  Image img = gradient(1024, 96, ad.top, ad.bottom);
  drawPin(img, {60, 88}, 80, -0.2f);
  drawText(img, ad.headline, {380, 36}, 34, 520, adText(0.12f));
  TextStyle small = adText(0.0f);
  small.outlinePx = 3;
  drawText(img, ad.line, {380, 79}, 16, 520, small);
  // A "play" button on the right.
  Image button(1024, 96, Rgba(1, 1, 1, 0));
  button.fill({800, 14}, {1000, 82}, [](vec2 p) { return sdRoundBox(p, {900, 48}, {96, 32}, 28); }, hex(0xffd030));
  img.overlay(button);
  TextStyle dark = adText(0.0f);
  dark.top = dark.bottom = hex(0x2a1a00);
  dark.outlinePx = 0;
  dark.shadow = Rgba(0, 0, 0, 0);
  drawText(img, "PLAY", {900, 50}, 26, 180, dark);
  img.writePng(out.file("Textures/HouseAds/banner" + std::to_string(index), ".png"), false);
}

// The full-screen house ad: portrait, a ball rolling at a rack.
void makeFull(Output& out, const std::string& name, const Ad& ad, std::uint32_t ball) {
  constexpr int w = 540, h = 960;
  Image img = gradient(w, h, ad.top, ad.bottom);
  drawText(img, ad.headline, {270, 170}, 70, 500, adText(0.12f));
  drawText(img, ad.line, {270, 260}, 30, 500, adText(0.0f));
  const float x0 = 270, y0 = 560;
  const vec2 spots[] = {{0, 3}, {-0.5f, 2}, {0.5f, 2}, {-1, 1}, {0, 1}, {1, 1}, {-1.5f, 0}, {-0.5f, 0}, {0.5f, 0}, {1.5f, 0}};
  for (const vec2& s : spots) drawPin(img, {x0 + s.x * 60.0f, y0 + s.y * 34.0f}, 110);
  drawBowlingBall(img, {270, 800}, 80, vec3(hex(ball)));
  img.writePng(out.file("Textures/HouseAds/" + name, ".png"), false);
}

void makePromo(Output& out) {
  Ad ad{"KEGLARO 2", "COMING SOON", 0x1a1a3a, 0x5a1a6a};
  constexpr int w = 540, h = 960;
  Image img = gradient(w, h, ad.top, ad.bottom);
  drawText(img, "NEW GAME", {270, 160}, 60, 500, adText(0.1f));
  drawText(img, ad.headline, {270, 300}, 90, 500, adText(0.14f));
  drawBowlingBall(img, {270, 620}, 150, vec3(hex(0xffc020)));
  drawText(img, ad.line, {270, 860}, 36, 500, adText(0.0f));
  img.writePng(out.file("Textures/Promo/newGame", ".png"), false);
}

}  // namespace

void addHouseAdJobs(std::vector<Job>& jobs) {
  jobs.push_back({"loading ring", 1, makeLoadingRing});
  for (int i = 0; i < 4; ++i) jobs.push_back({"house banner " + std::to_string(i), 1, [i](Output& o) { makeBanner(o, i); }});
  jobs.push_back({"house ad full0", 2, [](Output& o) { makeFull(o, "full0", kBanners[0], 0x2a6aff); }});
  jobs.push_back({"house ad full1", 2, [](Output& o) { makeFull(o, "full1", kBanners[2], 0x20c080); }});
  jobs.push_back({"house ad fallback", 2, [](Output& o) {
                    makeFull(o, "fallback", {"KEGLARO", "TEN-PIN BOWLING", 0x202040, 0x080810}, 0xe03030);
                  }});
  jobs.push_back({"promotion picture", 2, makePromo});
}

}  // namespace kg::assetgen
