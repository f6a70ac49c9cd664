// Playing a match with the keyboard or a gamepad, beside the touch and mouse play: Left/Right
// (the d-pad or the left stick) slide the ball, holding Space (or A) and letting go throws with a
// power that grows while it is held, Left/Right after the throw steer (or, in hook mode, draw the
// hook), P (or Start) pauses and resumes. Enter, Space or A also put the help and the scorecard
// away, as a tap does. The throw goes through the controller's own throwTheBall. The help
// screen names the keys of the device the player used last.
#pragma once

#include <string>

#include "platform/input/Input.h"
#include "platform/scene/Component.h"

namespace keglaro {

class mainScript;

/// Rides on the ball beside the controller (the game adds it when the scene loads).
class KeyboardPlay : public kg::Component {
 public:
  /// Seconds of holding for the full power.
  static constexpr float kFullPowerSeconds = 1.2f;
  /// How fast the held keys slide the ball across the approach, world units a second.
  static constexpr float kSlideSpeed = 6.0f;
  /// Sideways push while steering the rolling ball, world units a second per second.
  static constexpr float kSteerAcceleration = 7.0f;
  /// How fast held keys draw the hook, and its strongest value (as a swipe's hook).
  static constexpr float kHookRate = 12.0f;
  static constexpr float kMaxHook = 12.0f;

  /// The power the throw would have now, 0..1 (0 when nothing is held).
  float power() const;
  bool charging() const { return charging_; }

  void onStart() override;
  void onFrame() override;

 private:
  float direction() const;
  void showHelpFor(kg::InputDevice device);
  void aimAndThrow(float dt, float now);
  void steer(float dt);

  mainScript* game_ = nullptr;
  std::string touchHelp_;  // the help screen's own text, for the pointer
  bool touchHelpKept_ = false;
  bool charging_ = false;
  float chargeStart_ = 0;
};

/// Adds the keyboard and gamepad play to the controller's object of a freshly loaded scene.
void addKeyboardPlay(kg::Scene& scene);

}  // namespace keglaro
