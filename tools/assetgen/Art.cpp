/*
 * Draws a ten-pin and a bowling ball into an image the caller owns, using signed distances for the
 * shapes. Each is built back to front: a dark silhouette grown by the outline width, then the
 * shaded body over it, so only a rim of the silhouette shows. Sizes scale with the requested
 * height or radius.
 */
#include "Art.h"

#include <cmath>
#include <vector>

#include "Common.h"

namespace kg::assetgen {

void drawPin(Image& img, glm::vec2 base, float height, float angle) {
  using glm::vec2;
  const std::vector<vec2> profile = pinProfile();
  const float s = height / 3.0f;
  const float ca = std::cos(angle), sa = std::sin(angle);
  // Pin space (x across, h up, in pin units) to pixels.
  auto toPixel = [&](vec2 q) { return base + vec2(q.x * ca + q.y * sa, q.x * sa - q.y * ca) * s; };
  // The same matrix as toPixel: it is a reflection, since picture y runs down, and so its own
  // inverse.
  auto toPin = [&](vec2 p) {
    const vec2 d = (p - base) / s;
    return vec2(d.x * ca + d.y * sa, d.x * sa - d.y * ca);
  };
  std::vector<vec2> pts;
  for (const vec2& q : profile) pts.push_back(toPixel(q));
  // The mirrored half is walked backwards so the points form one closed loop.
  for (auto it = profile.rbegin(); it != profile.rend(); ++it) pts.push_back(toPixel(vec2(-it->x, it->y)));
  vec2 lo(1e9f), hi(-1e9f);
  for (const vec2& p : pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float outline = std::max(1.5f, height / 80.0f);
  img.fill(
      lo - vec2(outline + 2), hi + vec2(outline + 2), [&](vec2 p) { return sdPolygon(p, pts) - outline; },
      hex(0x1a0a0a));
  img.paint(
      lo, hi, [&](vec2 p) { return sdPolygon(p, pts); },
      [&](vec2 p) {
        // Shading in pin space makes the stripes and the dark side lean with the pin. At height
        // 300, s is 100 and a stripe is 10 pixels wide.
        const vec2 q = toPin(p);
        const float across = q.x / std::max(0.05f, 0.47f);
        glm::vec3 c = glm::vec3(hex(0xfbf8f0)) * (1.0f - 0.35f * smoothstep01(0.05f, 0.95f, across));
        c += glm::vec3(0.04f) * (1.0f - smoothstep01(-0.6f, -0.2f, across));
        if (std::fabs(q.y - 1.94f) < 0.05f || std::fabs(q.y - 2.17f) < 0.05f) {
          c = glm::vec3(hex(0xd81a22)) * (1.0f - 0.35f * smoothstep01(0.05f, 0.95f, across));
        }
        return Rgba(glm::min(c, glm::vec3(1.0f)), 1);
      });
}

void drawBowlingBall(Image& img, glm::vec2 c, float r, glm::vec3 colour) {
  using glm::vec2;
  using glm::vec3;
  const float outline = std::max(1.5f, r / 18.0f);
  img.fill(
      c - vec2(r + outline + 2), c + vec2(r + outline + 2), [&](vec2 p) { return sdCircle(p, c, r + outline); },
      Rgba(0.04f, 0.04f, 0.08f, 1));
  img.paint(
      c - vec2(r), c + vec2(r), [&](vec2 p) { return sdCircle(p, c, r); },
      [&](vec2 p) {
        const vec2 q = (p - c) / r;
        // Height of the unit sphere: q = (0.6, 0) gives 0.8. The clamp avoids the root of a
        // negative number at edge pixels just outside the circle.
        const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
        const float light = saturate(glm::dot(vec3(q, z), glm::normalize(vec3(-0.5f, -0.6f, 0.7f))));
        const float highlight = std::pow(light, 40.0f);
        return Rgba(glm::min(colour * (0.25f + 0.8f * light) + vec3(highlight), vec3(1.0f)), 1);
      });
  // Offsets are in radii, negative y upwards; the lowest hole passes the -0.1 test and is larger,
  // 13 pixels against 11 at r = 100.
  for (const vec2& h : {vec2(-0.22f, -0.42f), vec2(0.12f, -0.48f), vec2(-0.02f, -0.05f)}) {
    const vec2 hc = c + h * r;
    const float hr = r * (h.y > -0.1f ? 0.13f : 0.11f);
    img.fill(
        hc - vec2(hr + 2), hc + vec2(hr + 2), [&](vec2 p) { return sdCircle(p, hc, hr); },
        Rgba(0.02f, 0.02f, 0.04f, 1));
  }
}

}  // namespace kg::assetgen
