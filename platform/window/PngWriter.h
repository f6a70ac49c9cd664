// Writing a picture to a PNG file, for screenshots.
#pragma once

#include <string>

namespace kg {

/// Writes `width` x `height` RGBA pixels given bottom row first (as OpenGL reads them) to
/// `file` as an RGB PNG, top row first. False when the file cannot be written.
bool writePngBottomUp(const std::string& file, const unsigned char* rgba, int width, int height);

}  // namespace kg
