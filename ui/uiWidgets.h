// The small components that give the interface its motion and bind a few controls and texts to
// game values. Each works on its own element or object. Unless noted they run on real time, so
// they keep moving while the match is paused.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"

namespace kg {
class RectTransform;
class CanvasGroup;
class Graphic;
class Text;
class Toggle;
class ParticleSystem;
}  // namespace kg

namespace keglaro {

/// Follows the screen transition: moves the element toward its anchor point, shrinks it and
/// fades it as the shared transition value goes from 0 (in) to 1 (out). The title follows the
/// title position instead. An element marked for the banner stands `adDisplacement` higher.
class uiAnimator : public kg::Component {
 public:
  kg::RectTransform* rectTransform = nullptr;
  float targetPosX = 0, targetPosY = 0;  // the designed place, captured at the first switch-on
  bool animX = false, animY = false, animScaleX = false, animScaleY = false;
  bool isGameName = false, animAlpha = false, affectedByBannerAd = false;
  kg::CanvasGroup* canvasGroupComponent = nullptr;

  void onCreate() override;
  void onFrame() override;
};

/// Scales a 3D object with the transition: each chosen axis is 1 − the transition value.
class uiAnimForObjects : public kg::Component {
 public:
  kg::Transform* thisTransform = nullptr;
  bool animScaleX = false, animScaleY = false, animScaleZ = false;

  void onCreate() override;
  void onFrame() override;

 private:
  void apply();
};

/// Swings an element sideways about where it started.
class uiPingPongAnim : public kg::Component {
 public:
  kg::RectTransform* rectTransform = nullptr;
  float startPosX = 0;
  bool isFlipped = false;
  float speedVal = 30;
  float distanceVal = 10;

  void onCreate() override;
  void onFrame() override;
};

/// Swings a 3D object along the chosen local axes about where it started.
class pingPongAnimObjects : public kg::Component {
 public:
  kg::Transform* thisTransform = nullptr;
  kg::Vec3 startPos{0.0f};
  bool isFlipped = false, x = false, y = false, z = false;
  float speed = 30;
  float distance = 10;

  void onCreate() override;
  void onFrame() override;
};

/// Pulses an element's opacity between half and full, twice a second.
class blinkingText : public kg::Component {
 public:
  kg::CanvasGroup* canvasGroupComponent = nullptr;

  void onCreate() override;
  void onFrame() override;
};

/// Turns an object on game time (so it stops while paused) and pulses its size on real time.
class rotateObject : public kg::Component {
 public:
  kg::Transform* thisTransform = nullptr;
  kg::Vec3 rotationDir{0.0f};  // degrees; turned by rotationDir × 7 a game second

  void onCreate() override;
  void onFrame() override;
};

/// A tooltip that pops open and closed on its own real-time clock.
class tooltipScript : public kg::Component {
 public:
  kg::RectTransform* rectTransform = nullptr;
  bool animAlpha = false;
  kg::CanvasGroup* canvasGroupComponent = nullptr;
  float dtTimeAtLastFrame = 0, dtTimeAtCurrentFrame = 0, deltaTimeCustom = 0;
  float animValue = 0, animTarget = 0, animVel = 0;

  /// Opens a closed tooltip and closes an open one (also mid-way).
  void toggleTooltip();
  void showTooltip();
  void hideTooltip();

  void onCreate() override;
  void onFrame() override;
};

/// Reads a field by name (object path, component type, field), at first use, and fails loudly
/// naming whichever part is missing. Shared by the two widgets that show game values.
struct FieldSource {
  std::string targetGameObject;
  std::string targetScript;
  std::string targetVariable;

  /// The field's current value; throws kg::SceneError naming `owner` and the missing part.
  kg::Value read(const kg::Component& owner) const;
};

/// Sets its toggle from a stored boolean each time it is shown; the toggle's "Background" image
/// shows only while the toggle is off.
class toggleOnEnabled : public kg::Component {
 public:
  FieldSource source;
  kg::Graphic* graphic = nullptr;

  void onCreate() override;
  void onEnable() override;

 private:
  kg::Toggle* toggle_ = nullptr;
};

/// Shows a field's value as its text each time it is shown.
class setTextFromVariable : public kg::Component {
 public:
  FieldSource source;

  void onEnable() override;
};

/// Keeps its own particle system playing at normal speed while the game is paused.
class particleOnPause : public kg::Component {
 public:
  kg::ParticleSystem* _ps = nullptr;

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;
};

/// The frame rate over each half second of game time.
class fps : public kg::Component {
 public:
  static std::string prefixForDebug;
  float updateInterval = 0.5f;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  kg::Text* textComp = nullptr;

  void onCreate() override;
  void onFrame() override;
};

/// Registers the widgets by name, with their settings.
void registerUiWidgets();

}  // namespace keglaro
