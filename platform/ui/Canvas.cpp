#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"

namespace kg {

float Canvas::scaleFor(float width, float height, float refWidth, float refHeight, float match) {
  if (!(width > 0.0f && height > 0.0f && refWidth > 0.0f && refHeight > 0.0f)) return 1.0f;
  // A screen wider than the reference's shape (landscape, square, a tablet) fits its height:
  // the whole layout stays on screen, centred (see applyScale).
  if (width * refHeight > height * refWidth) return height / refHeight;
  // In log space, so that a screen twice as wide and half as high comes out even at 0.5.
  const float byWidth = std::log2(width / refWidth);
  const float byHeight = std::log2(height / refHeight);
  return std::exp2(byWidth + (byHeight - byWidth) * clamp01(match));
}

float Canvas::scaleFactor() const {
  const Services& s = scene().services();
  return scaleFor(static_cast<float>(s.screenWidth), static_cast<float>(s.screenHeight), referenceWidth,
                  referenceHeight, matchWidthOrHeight);
}

void Canvas::applyScale() {
  const Services& s = scene().services();
  const float k = scaleFactor();
  const float w = static_cast<float>(std::max(s.screenWidth, 0));
  const float h = static_cast<float>(std::max(s.screenHeight, 0));
  // Wider than the layout: the reference width, centred; the sides show the 3D view behind.
  const float width = std::min(w / k, referenceWidth);
  gameObject().requireRectTransform().setRootRect({(w / k - width) * 0.5f, 0.0f, width, h / k}, k);
}

Vec2 Canvas::screenToCanvas(Vec2 pixels) const { return pixels / scaleFactor(); }
Vec2 Canvas::canvasToScreen(Vec2 units) const { return units * scaleFactor(); }

void Canvas::onCreate() {
  if (gameObject().parent()) throw SceneError("Canvas on '" + gameObject().path() + "' must be on a root object");
  if (!gameObject().rectTransform()) throw SceneError("Canvas on '" + gameObject().path() + "' needs a \"rect\"");
  applyScale();
  for (GameObject* root : scene().roots()) {
    if (root->getComponentInChildren<EventSystem>(true)) return;
  }
  scene().createObject("EventSystem").addComponent<EventSystem>();
}

void Canvas::onStart() {
  for (Selectable* s : gameObject().getComponentsInChildren<Selectable>(true)) s->resolveReferences();
}

void Canvas::onFrame() { applyScale(); }

}  // namespace kg
