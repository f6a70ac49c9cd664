// Pictures decoded to plain RGBA pixels with SDL2_image, from a file or from bytes in memory
// (a download). Safe on any thread, so a background load or a web fetch can decode off the
// main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kg {

/// RGBA8 pixels, rows top first, packed tight.
struct DecodedImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;  // the source had an alpha channel or a colour key
  std::vector<unsigned char> rgba;

  bool empty() const { return rgba.empty(); }
};

/// Largest side a picture may have; larger ones are refused before their pixels are decoded.
inline constexpr int kMaxImageSide = 4096;

/// Decodes a PNG or JPEG held in memory. False with `error` set for anything else: an unknown
/// or damaged format, a side over kMaxImageSide (checked from the header first, so a small file
/// cannot claim a huge picture), or a picture SDL2_image cannot read.
bool decodeImage(const unsigned char* bytes, std::size_t size, DecodedImage& out, std::string& error);
/// The same for a file (any format SDL2_image reads); `error` names the file.
bool decodeImageFile(const std::string& file, DecodedImage& out, std::string& error);

/// Frees what the decoding library keeps for the calling thread (its error text); a thread of
/// our own that decoded calls it before it ends.
void endDecoderThread();

/// The next smaller mipmap level of `channels`-byte pixels, `width` x `height` packed tight:
/// half each side (at least 1), each pixel the rounded mean of the 2 x 2 above it (edges clamped).
std::vector<unsigned char> halvePixels(const unsigned char* pixels, int width, int height, int channels);

/// Width and height from a PNG or JPEG header; false when the bytes are neither.
bool imageHeaderSize(const unsigned char* bytes, std::size_t size, int& width, int& height);
/// The same from the start of a file, without decoding it; false when it cannot be read.
bool imageFileSize(const std::string& file, int& width, int& height);

/// Width, height and whether it may have alpha, from a file's header: a PNG with an alpha channel
/// or a palette (which may hold transparent entries); never a JPEG. False when it cannot be read.
bool imageFileShape(const std::string& file, int& width, int& height, bool& hasAlpha);

/// Pictures of at least this many pixels (512 x 512, a megabyte and more on the GPU) are large:
/// they are kept on the GPU only while something shows them, and loaded when that first happens
/// unless the scene shows them from its start (small ones are loaded with their scene and kept).
inline constexpr long kLargePicturePixels = 512L * 512L;
/// Whether `file` is a large picture by its header (false when it cannot be read).
bool isLargePicture(const std::string& file);

}  // namespace kg
