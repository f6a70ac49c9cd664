/*
 * Flips a bottom-up RGBA picture into a packed top-down RGB copy, which stb_image_write then
 * encodes to the file.
 */
#include "platform/window/PngWriter.h"

#include <cstddef>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC  // private to this file, whoever else uses the library
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace kg {

bool writePngBottomUp(const std::string& file, const unsigned char* rgba, int width, int height) {
  if (width <= 0 || height <= 0 || !rgba) return false;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<unsigned char> rgb(w * h * 3);
  for (std::size_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 reads source row 2; y stays below h, so the unsigned subtraction
    // cannot wrap.
    const unsigned char* src = rgba + (h - 1 - y) * w * 4;
    unsigned char* dst = rgb.data() + y * w * 3;
    for (std::size_t x = 0; x < w; ++x) {
      // Alpha is dropped without blending, so translucent pixels keep their stored colour.
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  // The last argument is the row stride in bytes; rows have no padding.
  return stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace kg
