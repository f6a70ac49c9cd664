// The root of an interface tree: scales a portrait reference layout to the screen.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {

/// On the root "Canvas" object (a root with a RectTransform). The layout is designed at the
/// reference size in canvas units; the scale factor (screen pixels per canvas unit) blends the
/// width and height ratios in log space by `matchWidthOrHeight` (0 = fit the width, 1 = fit the
/// height), so the canvas covers the whole screen with the other side growing or shrinking.
/// A screen wider than the reference shape (landscape, square) fits the height instead, and the
/// root rectangle is the reference width centred on the screen, so every control stays on it.
/// Canvas units count from the screen's bottom-left corner either way.
/// The root rectangle follows the screen size of Services every frame. At creation it makes an
/// "EventSystem" object when the scene has none, and at start it resolves the references of every
/// control in its tree (also on inactive screens), so a malformed binding fails on the first frame.
class Canvas : public Component {
 public:
  float referenceWidth = 1080.0f;
  float referenceHeight = 1920.0f;
  float matchWidthOrHeight = 0.0f;

  /// Pixels per canvas unit for a screen of `width` x `height` pixels.
  static float scaleFor(float width, float height, float referenceWidth, float referenceHeight, float match);
  /// Pixels per canvas unit for the current screen.
  float scaleFactor() const;
  /// Sets the root rectangle (canvas units, origin bottom-left) for the current screen size.
  void applyScale();
  /// A screen point (pixels, origin bottom-left) in canvas units, and back.
  Vec2 screenToCanvas(Vec2 pixels) const;
  Vec2 canvasToScreen(Vec2 units) const;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace kg
