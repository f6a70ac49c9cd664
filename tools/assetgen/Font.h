// The game's own lettering: rounded, blocky capitals made of thick strokes, measured as a
// distance field so a word can be filled, outlined and shadowed at any size. No font files.
#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "Image.h"

namespace kg::assetgen {

/// A line of text laid out in font units: capitals 6 units tall standing on y = 0 (y up),
/// starting at x = 0. Letters A-Z, digits, space and ! ? . , - ' : are drawn; others are blanks.
class TextShape {
 public:
  /// `weight` is the half width of the strokes in font units (0.6 is bold, 0.9 very heavy).
  explicit TextShape(std::string_view text, float weight = 0.75f, float letterGap = 0.7f);

  /// Signed distance in font units from `p` to the ink (negative inside).
  float distance(glm::vec2 p) const;
  /// Width of the inked line, font units (from the left edge of the first stroke).
  float width() const { return width_; }
  float weight() const { return weight_; }

 private:
  struct Segment {
    glm::vec2 a, b;
  };
  struct Glyph {
    float x0, x1;  // inked extent including the stroke weight
    std::vector<Segment> segments;
  };
  std::vector<Glyph> glyphs_;
  float width_ = 0.0f;
  float weight_;
};

/// How a word is painted: a vertical gradient fill with a glossy upper half, an optional rim, an
/// outline and a soft drop shadow. Sizes in pixels.
struct TextStyle {
  Rgba top{1, 1, 1, 1};
  Rgba bottom{0.8f, 0.8f, 0.8f, 1};
  Rgba outline{0, 0, 0, 1};
  float outlinePx = 6.0f;
  Rgba rim{1, 1, 1, 1};  // a band between the fill and the outline
  float rimPx = 0.0f;
  Rgba shadow{0, 0, 0, 0.5f};
  glm::vec2 shadowOffsetPx{6.0f, 8.0f};
  float shadowBlurPx = 6.0f;
  float gloss = 0.25f;  // how much the upper half is lightened
  float slant = 0.0f;   // x shear per unit of height (italic)
  float weight = 0.8f;  // stroke half width, font units
};

/// Draws `text` centred at `centre` (pixels) with capitals `capPx` tall, shrunk to fit
/// `maxWidthPx` if needed.
void drawText(Image& image, std::string_view text, glm::vec2 centre, float capPx, float maxWidthPx,
              const TextStyle& style);

}  // namespace kg::assetgen
