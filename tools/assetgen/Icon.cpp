// The game's icon (Icons/keglaro, 256 x 256, and Icons/keglaro-64): a ball rolling into three
// pins on a rounded night-blue tile, for the desktop's menus and the window's title bar.
#include <string>

#include "Art.h"
#include "Common.h"
#include "Image.h"
#include "Output.h"

namespace kg::assetgen {

namespace {

using glm::vec2;
using glm::vec3;

// Drawn in a 256-pixel design space scaled to `size`, so the small icon is drawn, not shrunk.
void makeIcon(Output& out, int size, const std::string& name) {
  const float k = static_cast<float>(size) / 256.0f;
  Image img(size, size, Rgba(0.05f, 0.08f, 0.25f, 0));
  const vec2 c(size * 0.5f);
  const float half = 120.0f * k;
  img.paint(
      {0, 0}, {static_cast<float>(size), static_cast<float>(size)},
      [&](vec2 p) { return sdRoundBox(p, c, vec2(half), 44.0f * k); },
      [&](vec2 p) {
        const float t = p.y / static_cast<float>(size);
        return Rgba(glm::mix(vec3(hex(0x2b3a9a)), vec3(hex(0x0c1038)), t), 1);
      });
  // A lane of warm light the pins stand on.
  img.paint(
      {0, 0}, {static_cast<float>(size), static_cast<float>(size)},
      [&](vec2 p) { return sdRoundBox(p, c + vec2(0, 78) * k, vec2(100, 14) * k, 12.0f * k); },
      [&](vec2) { return Rgba(vec3(hex(0xffb43a)), 0.55f); });
  drawPin(img, vec2(128, 200) * k, 150.0f * k, -0.05f);
  drawPin(img, vec2(178, 196) * k, 140.0f * k, 0.32f);
  drawPin(img, vec2(84, 202) * k, 120.0f * k, -0.38f);
  drawBowlingBall(img, vec2(88, 168) * k, 52.0f * k, vec3(hex(0x2a46d8)));
  img.writePng(out.file("Icons/" + name, ".png"), true);
}

}  // namespace

void addIconJobs(std::vector<Job>& jobs) {
  jobs.push_back({"icon", 1, [](Output& out) { makeIcon(out, 256, "keglaro"); }});
  jobs.push_back({"small icon", 1, [](Output& out) { makeIcon(out, 64, "keglaro-64"); }});
}

}  // namespace kg::assetgen
