// Inside the renderer only: interface texts rasterised with SDL2_ttf into textures, found by
// their words, size and layout, and freed once they have not been drawn for a while.
#pragma once

#include <memory>
#include <string>

#include "platform/render/gl/GlCommon.h"

namespace kg::gl {

/// A laid-out text: one alpha texture (white, coverage in alpha; t = 0 at the bottom) of
/// `width` x `height` pixels holding every line, each aligned within the block's width.
struct TextBlock {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
};

enum class TextAlign { Left, Center, Right };

/// The fonts are "DejaVu Sans" and "DejaVu Sans:bold", found through fontconfig; a font file
/// that is missing or damaged is reported once and the next font fontconfig offers is used;
/// without any font texts are not drawn and one warning says so.
class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The block for `text` at `pixelSize` pixels per em; lines wrap at `wrapWidth` pixels
  /// (0: only at '\n') and stand `lineSpacing` line heights apart. nullptr for a blank text or
  /// when there is no font. Valid until the next call of endFrame.
  const TextBlock* get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                       float lineSpacing);
  /// Frees the blocks that no frame has asked for in a while.
  void endFrame();
  std::size_t size() const;
  /// Blocks rasterised so far (a block found in the cache does not count).
  std::size_t rasterCount() const;
  /// Whether the block for these arguments is in the cache (it is then kept as if drawn).
  bool has(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align, float lineSpacing);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kg::gl
