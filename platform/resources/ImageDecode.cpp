/*
 * Reads the size of a PNG or JPEG from its leading bytes, decodes whole pictures into tightly
 * packed RGBA, and averages pixel buffers down to half size. The size queries parse headers by
 * hand and never start the decoder, so they cost at most a short read. In-memory decoding runs the
 * same parser first and rejects unknown or oversized data before SDL_image sees it. Both decoding
 * paths end in one conversion step that takes over the loaded surface. Failures come back as
 * false, with a message from the decoding calls.
 */
#include "platform/resources/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kg {

namespace {

// Each byte is widened before its shift, so a high top byte cannot overflow a signed int. Bytes 00
// 00 01 2C give 300.
std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool pngSize(const unsigned char* b, std::size_t n, int& w, int& h) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then 4
  // each.
  if (n < 24 || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t ww = be32(b + 16), hh = be32(b + 20);
  // Larger values would not fit the int results.
  if (ww == 0 || hh == 0 || ww > 0x7fffffffu || hh > 0x7fffffffu) return false;
  w = static_cast<int>(ww);
  h = static_cast<int>(hh);
  return true;
}

// Walks the JPEG markers up to the first start-of-frame.
bool jpegSize(const unsigned char* b, std::size_t n, int& w, int& h) {
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 4 <= n) {
    if (b[i] != 0xFF) return false;
    const unsigned char marker = b[i + 1];
    // Extra 0xFF bytes may pad a marker, so step one byte and look again.
    if (marker == 0xFF) { ++i; continue; }
    // These markers stand alone, with no length field to read.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { i += 2; continue; }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
    // the next marker at 20.
    const std::size_t len = (std::size_t{b[i + 2]} << 8) | b[i + 3];
    if (len < 2) return false;
    // C4, C8 and CC lie inside the range but do not start a frame.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > n || len < 7) return false;
      // Byte i + 4 is the sample precision; height is stored before width.
      h = (b[i + 5] << 8) | b[i + 6];
      w = (b[i + 7] << 8) | b[i + 8];
      return w > 0 && h > 0;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the image data
    i += 2 + len;
  }
  return false;
}

void initOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// Takes ownership of `loaded` and frees it on success and failure alike.
bool fromSurface(SDL_Surface* loaded, DecodedImage& out, std::string& error) {
  // Must be asked before the conversion, since the RGBA copy has an alpha channel whatever the
  // source had.
  out.hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || SDL_HasColorKey(loaded);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = std::string("cannot convert the picture: ") + SDL_GetError();
    return false;
  }
  SDL_LockSurface(rgba);
  const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(row * static_cast<std::size_t>(rgba->h));
  // Copied row by row because a surface's pitch may exceed width * 4, while `out.rgba` has no
  // padding.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace

// Releases SDL's thread-local data for the calling thread, so it has to run on the thread that is
// finishing.
void endDecoderThread() { SDL_TLSCleanup(); }

// The results mean something only on true: a JPEG frame with a zero side writes them and still
// fails.
bool imageHeaderSize(const unsigned char* bytes, std::size_t size, int& width, int& height) {
  if (!bytes) return false;
  return pngSize(bytes, size, width, height) || jpegSize(bytes, size, width, height);
}

namespace {

// The start of a file that holds its size: a PNG's first 32 bytes, or, as a JPEG's frame header
// may come after its metadata, the first 64 KiB (which hold it in practice). Empty when the file
// cannot be read.
std::vector<unsigned char> fileHead(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return {};
  std::vector<unsigned char> head(32);
  std::size_t got = std::fread(head.data(), 1, head.size(), f);
  int w = 0, h = 0;
  if (!pngSize(head.data(), got, w, h)) {
    // Growing keeps the bytes already read, and the next read continues behind them.
    head.resize(64 * 1024);
    got += std::fread(head.data() + got, 1, head.size() - got, f);
  }
  std::fclose(f);
  // Cut to what was read, so the parsers never take zero filler for file content.
  head.resize(got);
  return head;
}

}  // namespace

bool imageFileSize(const std::string& file, int& width, int& height) {
  const std::vector<unsigned char> head = fileHead(file);
  return imageHeaderSize(head.data(), head.size(), width, height);
}

bool imageFileShape(const std::string& file, int& width, int& height, bool& hasAlpha) {
  const std::vector<unsigned char> head = fileHead(file);
  if (!imageHeaderSize(head.data(), head.size(), width, height)) return false;
  // A PNG's colour type (in its header chunk): palette, grey with alpha, or colour with alpha.
  int w = 0, h = 0;
  // The colour type is byte 25, after the sizes and the bit depth. The PNG check is repeated
  // because byte 25 of a JPEG means something else.
  hasAlpha = head.size() >= 26 && pngSize(head.data(), head.size(), w, h) &&
             (head[25] == 3 || head[25] == 4 || head[25] == 6);
  return true;
}

// A file whose size cannot be read counts as not large.
bool isLargePicture(const std::string& file) {
  int w = 0, h = 0;
  return imageFileSize(file, w, h) && static_cast<long>(w) * static_cast<long>(h) >= kLargePicturePixels;
}

bool decodeImage(const unsigned char* bytes, std::size_t size, DecodedImage& out, std::string& error) {
  out = {};
  int w = 0, h = 0;
  if (!imageHeaderSize(bytes, size, w, h)) {
    error = "not a PNG or JPEG picture";
    return false;
  }
  // Checked from the header alone, before memory is spent on the pixels.
  if (w > kMaxImageSide || h > kMaxImageSide) {
    error = "picture too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    error = "picture too large";
    return false;
  }
  initOnce();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  // The 1 hands `rw` to SDL_image, which closes it even when loading fails.
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) {
    error = std::string("damaged picture: ") + IMG_GetError();
    return false;
  }
  if (loaded->w != w || loaded->h != h) {
    SDL_FreeSurface(loaded);
    error = "damaged picture: its size does not match its header";
    return false;
  }
  return fromSurface(loaded, out, error);
}

bool decodeImageFile(const std::string& file, DecodedImage& out, std::string& error) {
  out = {};
  initOnce();
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    error = "texture " + file + " cannot be read: " + IMG_GetError();
    return false;
  }
  // The surface is already freed here; only the message needs the file name added.
  if (!fromSurface(loaded, out, error)) {
    error = "texture " + file + ": " + error;
    return false;
  }
  return true;
}

// Each output pixel is the mean of a 2x2 block. An odd side loses its last column or row: width 5
// gives 2, from columns 0 to 3. The text cache computes its level sizes by the same rule, so the
// two must change together.
std::vector<unsigned char> halvePixels(const unsigned char* pixels, int width, int height, int channels) {
  const int nw = width > 1 ? width / 2 : 1, nh = height > 1 ? height / 2 : 1;
  const auto at = [&](int x, int y, int c) {
    return static_cast<int>(pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels) +
                                   static_cast<std::size_t>(c)]);
  };
  std::vector<unsigned char> out(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) *
                                 static_cast<std::size_t>(channels));
  std::size_t i = 0;
  for (int y = 0; y < nh; ++y) {
    // The clamp matters for a side of 1, where both samples fall on the same row or column.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < nw; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      for (int c = 0; c < channels; ++c) {
        // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11, not 10.
        out[i++] = static_cast<unsigned char>((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace kg
