/*
 * Turns pointer positions and assigned values into one clamped value and moves the fill and handle
 * to match. A press or drag goes through follow and setNormalizedValue to set. Changes made from
 * code end there too, so fitting, moving the parts and reporting happen in one place.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace kg {

namespace {

RectTransform* childRect(const GameObject& owner, const std::string& path, const char* what) {
  if (path.empty()) return nullptr;
  GameObject* obj = owner.findChild(path);
  RectTransform* rt = obj ? obj->rectTransform() : nullptr;
  if (!rt) throw SceneError("Slider on '" + owner.path() + "': no " + what + " element at '" + path + "'");
  return rt;
}

}  // namespace

float Slider::fit(float v) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
  // A NaN compares unequal to everything, so the test for an unchanged value below would not stop
  // it.
  if (!std::isfinite(v)) {
    logWarning("Slider on '" + gameObject().path() + "' refused a value that is not a number");
    return;
  }
  v = fit(v);
  if (v == value_) return;
  value_ = v;
  placeParts();
  if (!notify) return;
  onValueChanged.call(*this, "onValueChanged", Value{value_});
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](value_);
}

// A reversed range works too: with minValue 10 and maxValue 0, a value of 2.5 gives -7.5 / -10 =
// 0.75.
float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  return range == 0.0f ? 0.0f : clamp01((value_ - minValue) / range);
}

void Slider::resolveReferences() {
  fill_ = childRect(gameObject(), fillRect, "fill");
  handle_ = childRect(gameObject(), handleRect, "handle");
  onValueChanged.resolve(*this, "onValueChanged", Value{wholeNumbers ? 1.0f : 0.5f});
}

void Slider::onStart() {
  // The base class resolves the references, which has to come first: placeParts skips parts that
  // are still null.
  Selectable::onStart();
  value_ = fit(value_);  // the range may have been read after the value
  placeParts();
}

void Slider::follow(Vec2 pixels) {
  const RectTransform* track = nullptr;
  if (handle_) track = dynamic_cast<const RectTransform*>(handle_->parent());
  if (!track && fill_) track = dynamic_cast<const RectTransform*>(fill_->parent());
  if (!track) track = gameObject().rectTransform();
  if (!track) return;
  const Rect r = track->screenRect();
  if (r.width <= 0.0f) return;
  // With a track at x 100 that is 200 wide, pixel 150 gives 0.25; in a range of 0 to 10 that is
  // 2.5, or 3 with wholeNumbers.
  setNormalizedValue(clamp01((pixels.x - r.x) / r.width));
}

void Slider::placeParts() {
  const float n = normalizedValue();
  if (fill_) {
    fill_->anchorMin.x = 0.0f;
    fill_->anchorMax.x = n;
  }
  if (handle_) handle_->anchorMin.x = handle_->anchorMax.x = n;
}

}  // namespace kg
