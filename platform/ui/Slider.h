// A value picked by dragging along a track.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"

namespace kg {

class RectTransform;

/// A value in [minValue, maxValue], left to right. A press on the slider jumps the value to the
/// pointer and dragging follows it. The track is the parent of the handle (or of the fill, or
/// the slider itself). `fillRect` and `handleRect` are optional relative paths of children whose
/// anchors follow the value: the fill spans 0..value, the handle sits at the value.
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  std::string fillRect;
  std::string handleRect;
  BindingList onValueChanged;

  float value() const { return value_; }
  /// Clamps (and rounds for whole numbers); a change is reported.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  /// The value as a fraction of the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * n); }
  void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

  void resolveReferences() override;
  void onStart() override;

 protected:
  void pointerDown(Vec2 pixels) override { follow(pixels); }
  void pointerDrag(Vec2 pixels) override { follow(pixels); }

 private:
  float fit(float v) const;
  void set(float v, bool notify);
  void follow(Vec2 pixels);
  void placeParts();

  float value_ = 0.0f;
  RectTransform* fill_ = nullptr;
  RectTransform* handle_ = nullptr;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace kg
