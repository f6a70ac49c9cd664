// An RGBA picture in floating point (straight alpha, 0..1), the shape drawing the textures are
// made of (signed distance fields in pixel units, antialiased by coverage), and PNG output.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace kg::assetgen {

using Rgba = glm::vec4;

/// 0xRRGGBB to a colour, with alpha.
Rgba hex(std::uint32_t rgb, float alpha = 1.0f);
/// Hue in turns (0..1), saturation and value 0..1.
Rgba hsv(float h, float s, float v, float alpha = 1.0f);
/// `src` composited over `dst` (both straight alpha).
Rgba over(Rgba dst, Rgba src);

class Image {
 public:
  Image(int width, int height, Rgba fill = Rgba(0.0f));

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Rgba& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  /// Bilinear, clamped at the edges; `p` in pixels (pixel centres at +0.5).
  Rgba sample(glm::vec2 p) const;

  /// Sets every pixel to f(centre), the centre in pixels (x right, y down from the top row).
  template <class F>
  void shade(F&& f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = f(glm::vec2(x + 0.5f, y + 0.5f));
  }

  /// Composites paint(p) over the pixels where sdf(p) < 0 (antialiased over `feather` pixels),
  /// within the box lo..hi (pixels; clipped to the picture).
  template <class Sdf, class Paint>
  void paint(glm::vec2 lo, glm::vec2 hi, Sdf&& sdf, Paint&& paintAt, float feather = 1.0f) {
    const int x0 = std::max(0, static_cast<int>(lo.x) - 1), y0 = std::max(0, static_cast<int>(lo.y) - 1);
    const int x1 = std::min(width_ - 1, static_cast<int>(hi.x) + 1);
    const int y1 = std::min(height_ - 1, static_cast<int>(hi.y) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const glm::vec2 p(x + 0.5f, y + 0.5f);
        const float d = sdf(p);
        const float cover = glm::clamp(0.5f - d / feather, 0.0f, 1.0f);
        if (cover <= 0.0f) continue;
        Rgba c = paintAt(p);
        c.a *= cover;
        at(x, y) = over(at(x, y), c);
      }
  }
  /// The same with one colour.
  template <class Sdf>
  void fill(glm::vec2 lo, glm::vec2 hi, Sdf&& sdf, Rgba colour, float feather = 1.0f) {
    paint(
        lo, hi, sdf, [colour](glm::vec2) { return colour; }, feather);
  }

  /// Composites `layer` (same size) over this picture, its alpha scaled by `opacity`.
  void overlay(const Image& layer, float opacity = 1.0f);
  /// Adds `layer`'s colour times its alpha times `strength` (light: glows, neon).
  void addLight(const Image& layer, float strength = 1.0f);
  /// A soft blur of about `radius` pixels (three box passes), colour weighted by alpha.
  void blur(float radius);
  /// Multiplies every alpha by `factor`.
  void scaleAlpha(float factor);

  /// Writes an 8-bit PNG, RGBA or RGB; throws naming the file on failure.
  void writePng(const std::filesystem::path& file, bool withAlpha) const;

 private:
  int width_;
  int height_;
  std::vector<Rgba> pixels_;
};

// Signed distances in pixels (negative inside).
float sdCircle(glm::vec2 p, glm::vec2 centre, float radius);
float sdBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize);
float sdRoundBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius);
/// Distance to the segment a..b (not signed; subtract a half width for a capsule).
float sdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
/// A closed polygon (any winding).
float sdPolygon(glm::vec2 p, std::span<const glm::vec2> points);
/// The points of an n-pointed star around `centre`.
std::vector<glm::vec2> starPoints(glm::vec2 centre, float outer, float inner, int points, float rotation);

}  // namespace kg::assetgen
