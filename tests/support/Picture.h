// A screenshot read back for checks: colours, bright pixels and differences over boxes given
// in fractions of the picture, y measured from the top.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace kgtest {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;

  bool load(const std::filesystem::path& file) {
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
  }

  /// Calls `fn(pixel)` for each pixel of the box.
  template <class F>
  void forEach(float x0, float y0, float x1, float y1, F fn) const {
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x)
        fn((static_cast<std::size_t>(y) * w + x) * 3);
  }

  /// Mean colour of the box, 0..1 a channel.
  std::array<float, 3> mean(float x0, float y0, float x1, float y1) const {
    std::array<float, 3> sum{};
    int count = 0;
    forEach(x0, y0, x1, y1, [&](std::size_t k) {
      for (int c = 0; c < 3; ++c) sum[c] += rgb[k + c];
      ++count;
    });
    for (float& v : sum) v /= static_cast<float>(std::max(count, 1)) * 255.0f;
    return sum;
  }

  /// Pixels of the box that are nearly white.
  int brightPixels(float x0, float y0, float x1, float y1) const {
    int count = 0;
    forEach(x0, y0, x1, y1, [&](std::size_t k) { count += rgb[k] > 190 && rgb[k + 1] > 190 && rgb[k + 2] > 190; });
    return count;
  }

  /// Mean of |this - other| over the box, 0..255.
  float meanDifference(const Picture& o, float x0, float y0, float x1, float y1) const {
    double sum = 0;
    int count = 0;
    forEach(x0, y0, x1, y1, [&](std::size_t k) {
      for (int c = 0; c < 3; ++c) sum += std::abs(rgb[k + c] - o.rgb[k + c]);
      count += 3;
    });
    return static_cast<float>(sum / std::max(count, 1));
  }

  /// Share of all pixels that differ noticeably from another picture of the same size.
  float differenceFrom(const Picture& o) const {
    std::size_t changed = 0;
    forEach(0, 0, 1, 1, [&](std::size_t k) {
      changed += std::abs(rgb[k] - o.rgb[k]) + std::abs(rgb[k + 1] - o.rgb[k + 1]) + std::abs(rgb[k + 2] - o.rgb[k + 2]) > 30;
    });
    return static_cast<float>(changed) / static_cast<float>(rgb.size() / 3);
  }
};

}  // namespace kgtest
