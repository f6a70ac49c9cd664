// What an interface element shows: texts, sprites and raw textures, as plain data for the
// interface renderer.
#pragma once

#include <array>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace kg {

/// Something drawn in the element's rectangle. Drawn in tree order: later siblings and children
/// on top. Only raycast targets catch the pointer for the event system.
class Graphic : public Component {
 public:
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // rgba, 0..1; multiplied by the canvas groups' alpha
  bool raycastTarget = true;
};

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

/// A text in the element's rectangle. Not a raycast target unless asked: a button's label must
/// not stop the press from reaching the button behind it.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;                                    // UTF-8; '\n' breaks lines
  float fontSize = 14.0f;                              // canvas units
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool bold = false;
  bool wrap = true;                                    // wrap words at the rectangle's width
  float lineSpacing = 1.0f;                            // times the normal line height
  float charWidthEm = 0.55f;                           // the layout estimate's mean character width
  /// Nothing is drawn outside the rectangle: a text too wide for it is cut at the edge (its
  /// start shown, or its end with `showEnd`, as a field being typed into shows the caret's side).
  bool clip = false;
  bool showEnd = false;

  /// Estimated layout in canvas units: characters `charWidthEm` wide (0.55 em suits mixed case;
  /// capitals in the bold face need about 0.72), lines 1.2 em high, words wrapped at the
  /// rectangle's current width. An empty text is 0 high.
  int lineCount() const;
  float preferredHeight() const;
  float preferredWidth() const;  // the longest line, unwrapped
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A sprite from the resources ("Textures/ball3"), tinted by `color`. A filled image shows the
/// `fillAmount` fraction of itself (clamped to 0..1 when drawn) from `fillOrigin` (0: left or
/// bottom or, radially, the bottom; 1: right or top, ...).
/// A sliced image keeps its corners: the sprite's `border` (left, bottom, right, top, in sprite
/// pixels, drawn at `borderScale` canvas units a pixel) stays that size whatever the rectangle's,
/// the edges stretch along and the middle both ways.
class Image : public Graphic {
 public:
  std::string sprite;  // resource path; empty draws a plain rectangle of `color`
  ImageType type = ImageType::Simple;
  Vec4 border{0.0f};  // sliced only: left, bottom, right, top, in sprite pixels
  float borderScale = 1.0f;
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
};

/// A texture drawn as is: a resource path, or a texture made at run time (a downloaded picture,
/// a render target) by its handle. `uvRect` picks the part of the texture shown (0..1).
/// The four cut lines of a sliced image along one axis from `lo` to `hi`: lo, lo + a, hi - b, hi.
/// Borders that together exceed the length shrink in proportion, so the corners meet.
std::array<float, 4> sliceLines(float lo, float hi, float a, float b);

class RawImage : public Graphic {
 public:
  std::string texture;
  int textureHandle = 0;  // 0: none; wins over `texture` when set
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace kg
