/*
 * Holds the pixel work behind Image and the distance functions that shapes are drawn from. Pixels
 * keep straight alpha between calls: over() is the one place where two colours are composited, and
 * blur() premultiplies for its own duration and converts back. overlay() and addLight() walk both
 * pixel arrays with one index, so the layer must have the same size as the target. The distance
 * functions are independent of the unit used, as long as all their arguments share it.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace kg::assetgen {

Rgba hex(std::uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Rgba hsv(float h, float s, float v, float alpha) {
  // Wraps the hue, so 1.25 and -0.75 both mean 0.25. At full saturation and value that gives hp =
  // 1.5, x = 0.5 and the colour (0.5, 1, 0).
  h = h - std::floor(h);
  const float c = v * s;
  const float hp = h * 6.0f;
  const float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
  glm::vec3 rgb;
  if (hp < 1)
    rgb = {c, x, 0};
  else if (hp < 2)
    rgb = {x, c, 0};
  else if (hp < 3)
    rgb = {0, c, x};
  else if (hp < 4)
    rgb = {0, x, c};
  else if (hp < 5)
    rgb = {x, 0, c};
  else
    rgb = {c, 0, x};
  return Rgba(rgb + glm::vec3(v - c), alpha);
}

Rgba over(Rgba dst, Rgba src) {
  const float a = src.a + dst.a * (1.0f - src.a);
  // Two transparent colours would divide by zero below; the result keeps the source colour at
  // alpha 0.
  if (a <= 1e-6f) return Rgba(glm::vec3(src), 0.0f);
  // Dividing by the combined alpha returns to straight alpha. Half-opaque over half-opaque gives a
  // = 0.75, with the source weighing two thirds and the destination one third.
  const glm::vec3 c = (glm::vec3(src) * src.a + glm::vec3(dst) * dst.a * (1.0f - src.a)) / a;
  return Rgba(c, a);
}

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

Rgba Image::sample(glm::vec2 p) const {
  // Centres lie at +0.5, so x = 2.0 becomes 1.5 and averages pixels 1 and 2. The clamp keeps the
  // value non-negative, which lets the integer cast below act as a floor.
  const float fx = std::clamp(p.x - 0.5f, 0.0f, static_cast<float>(width_ - 1));
  const float fy = std::clamp(p.y - 0.5f, 0.0f, static_cast<float>(height_ - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float tx = fx - x0, ty = fy - y0;
  return glm::mix(glm::mix(at(x0, y0), at(x1, y0), tx), glm::mix(at(x0, y1), at(x1, y1), tx), ty);
}

void Image::overlay(const Image& layer, float opacity) {
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    Rgba src = layer.pixels_[i];
    src.a *= opacity;
    if (src.a > 0.0f) pixels_[i] = over(pixels_[i], src);
  }
}

void Image::addLight(const Image& layer, float strength) {
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Rgba& src = layer.pixels_[i];
    Rgba& dst = pixels_[i];
    const glm::vec3 light = glm::vec3(src) * src.a * strength;
    // Alpha rises with the light, otherwise a glow on a transparent picture would stay invisible.
    dst = Rgba(glm::min(glm::vec3(dst) + light, glm::vec3(1.0f)), std::min(1.0f, dst.a + src.a * strength));
  }
}

void Image::scaleAlpha(float factor) {
  for (Rgba& p : pixels_) p.a = std::clamp(p.a * factor, 0.0f, 1.0f);
}

void Image::blur(float radius) {
  // Premultiply so transparent pixels do not darken the edges, then three box passes each way.
  for (Rgba& p : pixels_) p = Rgba(glm::vec3(p) * p.a, p.a);
  // A radius of 6 gives r = 4, a window of 9 pixels. The minimum of 1 means that a radius of 0
  // still blurs, so callers wanting none must skip the call.
  const int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
  std::vector<Rgba> line;
  auto boxPass = [&](int count, int length, auto&& get) {
    line.resize(static_cast<std::size_t>(length));
    for (int l = 0; l < count; ++l) {
      // The line is copied first because get() also writes, and the window still needs the old
      // values.
      for (int i = 0; i < length; ++i) line[i] = get(l, i);
      Rgba sum(0.0f);
      for (int i = -r; i <= r; ++i) sum += line[std::clamp(i, 0, length - 1)];
      for (int i = 0; i < length; ++i) {
        get(l, i) = sum / static_cast<float>(2 * r + 1);
        // Sliding the window costs one addition and one subtraction however large r is. Indices
        // past either end repeat the edge pixel.
        sum += line[std::min(i + r + 1, length - 1)] - line[std::max(i - r, 0)];
      }
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(height_, width_, [this](int y, int x) -> Rgba& { return at(x, y); });
    boxPass(width_, height_, [this](int x, int y) -> Rgba& { return at(x, y); });
  }
  for (Rgba& p : pixels_) {
    // Nearly transparent pixels stay as they are, as dividing by their alpha would blow up
    // rounding errors.
    if (p.a > 1e-5f) p = Rgba(glm::vec3(p) / p.a, p.a);
  }
}

// Without alpha the colour is written as stored, not blended onto a background.
void Image::writePng(const std::filesystem::path& file, bool withAlpha) const {
  const int channels = withAlpha ? 4 : 3;
  std::vector<unsigned char> bytes(pixels_.size() * channels);
  std::size_t k = 0;
  for (const Rgba& p : pixels_) {
    for (int c = 0; c < channels; ++c) {
      const float v = c < 3 ? p[c] : p.a;
      bytes[k++] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
  }
  if (!stbi_write_png(file.string().c_str(), width_, height_, channels, bytes.data(), width_ * channels)) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

float sdCircle(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

float sdBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize) {
  const glm::vec2 d = glm::abs(p - centre) - halfSize;
  // The first term is the distance outside, the second the depth inside. With half size (10, 5),
  // an offset of (13, 9) gives 5 and the centre gives -5.
  return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

// Shrinking the box and growing it back keeps the outer size. `radius` must not exceed the smaller
// half size.
float sdRoundBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius) {
  return sdBox(p, centre, halfSize - glm::vec2(radius)) - radius;
}

float sdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 pa = p - a, ba = b - a;
  const float len2 = glm::dot(ba, ba);
  // A segment of zero length falls back to the distance to point a, which is how the font's dots
  // are drawn.
  const float h = len2 > 0.0f ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(pa - ba * h);
}

// Needs at least one point, and neighbouring points must differ because each edge's squared length
// is a divisor. Distances stay squared until the end to save roots.
float sdPolygon(glm::vec2 p, std::span<const glm::vec2> v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i];
    const glm::vec2 w = p - v[i];
    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each edge crossed by a ray from p flips the sign, so an odd number of crossings means
    // inside, whichever way the points run.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

std::vector<glm::vec2> starPoints(glm::vec2 centre, float outer, float inner, int points, float rotation) {
  std::vector<glm::vec2> out;
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner points alternate in equal steps, 36 degrees for five points. Angle 0 is
    // straight up and angles grow clockwise, as y points down.
    const float a = rotation + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    out.emplace_back(centre.x + r * std::sin(a), centre.y - r * std::cos(a));
  }
  return out;
}

}  // namespace kg::assetgen
