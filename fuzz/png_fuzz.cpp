// Pictures as the renderer reads them: SDL_image decodes, then the surface becomes tight RGBA
// rows for the upload.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kgfuzz::quiet();
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return 0;
  SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (!loaded) return 0;
  // Larger pictures than any texture would be refused by the renderer's size check anyway.
  if (SDL_Surface* rgba = loaded->w <= 4096 && loaded->h <= 4096
                              ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)
                              : nullptr) {
    SDL_LockSurface(rgba);
    std::vector<unsigned char> px(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                  static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                  static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
  }
  SDL_FreeSurface(loaded);
  return 0;
}
