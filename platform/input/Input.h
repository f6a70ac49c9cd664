// One frame's view of the player's input: the primary pointer, touches, keys and typed text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/Math.h"

namespace kg {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};  // pixels, origin bottom-left, y up
  TouchPhase phase = TouchPhase::Began;
};

/// The kind of device the player used last (for help texts that name its keys).
enum class InputDevice { Pointer, Keyboard, Gamepad };

/// Fed by the window's events or by a script, between frames; read by the game during a frame.
/// The primary pointer is the left mouse button or the first touching finger. Gamepad buttons
/// are keys named "pad-" and the button ("pad-a", "pad-start", "pad-dpleft"); the sticks and
/// triggers are axes "pad-leftx", "pad-lefty" (up is positive), "pad-rightx", "pad-righty",
/// "pad-lefttrigger", "pad-righttrigger", and the left stick pushed past half way also counts as
/// the keys "pad-stickleft", "pad-stickright", "pad-stickup" and "pad-stickdown".
class Input {
 public:
  /// Gamepad button names as the script and the window give them (without "pad-").
  static const std::vector<std::string>& padButtons();
  /// Gamepad axis names (without "pad-").
  static const std::vector<std::string>& padAxes();

  // Feeding (window or script), any time between frames.
  void pointerDown(Vec2 pixels);
  void pointerMove(Vec2 pixels);
  void pointerUp(Vec2 pixels);
  void keyDown(std::string_view name);
  void keyUp(std::string_view name);
  void typeText(std::string_view utf8);
  /// Axis value in [-1, 1] by name ("Horizontal", "Mouse X", ...), held until changed.
  void setAxis(std::string_view name, float value);

  /// Starts a new frame: what was fed since the last call becomes this frame's snapshot.
  void beginFrame();

  // Reading, during a frame.
  bool pointerPressed() const { return pressed_; }    // went down this frame
  bool pointerHeld() const { return held_; }          // down now
  bool pointerReleased() const { return released_; }  // went up this frame
  Vec2 pointerPosition() const { return position_; }
  const std::vector<Touch>& touches() const { return touches_; }
  bool keyPressed(std::string_view name) const;
  bool keyHeld(std::string_view name) const;
  bool keyReleased(std::string_view name) const;
  /// Text typed this frame (UTF-8).
  const std::string& typedText() const { return typed_; }
  float axis(std::string_view name) const;

  /// The back key (Escape, the phone's back button or the gamepad's B) went up this frame.
  bool backReleased() const { return keyReleased("escape") || keyReleased("pad-b"); }

  /// The device of the last press, key or stick push (the pointer until anything else).
  InputDevice lastDevice() const { return lastDevice_; }

 private:
  struct Pending {
    bool down = false, up = false;
    bool moved = false;
    Vec2 position{0.0f};
    std::vector<std::string> keysDown, keysUp;
    std::string text;
  } pending_;
  bool held_ = false, pressed_ = false, released_ = false;
  bool pendingHeld_ = false;
  Vec2 position_{0.0f};
  Vec2 pendingPosition_{0.0f};
  std::vector<Touch> touches_;
  std::unordered_set<std::string> keysHeld_, keysPressed_, keysReleased_;
  std::string typed_;
  std::vector<std::pair<std::string, float>> axes_;
  InputDevice lastDevice_ = InputDevice::Pointer;
};

}  // namespace kg
