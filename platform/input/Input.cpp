/*
 * Gathers input events between frames and turns them into a snapshot that stays fixed while the
 * game reads it. The feeding methods write to pending_ and its two companions, and beginFrame
 * moves these into the fields behind the queries, then empties pending_. Axis values and the last
 * device skip this step and change at once. setAxis also feeds keyDown and keyUp, so stick
 * directions reach the game as ordinary keys.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kg {

const std::vector<std::string>& Input::padButtons() {
  static const std::vector<std::string> names = {
      "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
      "dpup", "dpdown", "dpleft", "dpright"};
  return names;
}

const std::vector<std::string>& Input::padAxes() {
  static const std::vector<std::string> names = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
  return names;
}

void Input::pointerDown(Vec2 p) {
  lastDevice_ = InputDevice::Pointer;
  pending_.down = true;
  // Kept outside pending_, which is emptied each frame, so a pointer that stays down remains held
  // without further events.
  pendingHeld_ = true;
  pendingPosition_ = p;
}

void Input::pointerMove(Vec2 p) {
  pending_.moved = true;
  pendingPosition_ = p;
}

void Input::pointerUp(Vec2 p) {
  pending_.up = true;
  pendingHeld_ = false;
  pendingPosition_ = p;
}

void Input::keyDown(std::string_view name) {
  lastDevice_ = name.substr(0, 4) == "pad-" ? InputDevice::Gamepad : InputDevice::Keyboard;
  pending_.keysDown.emplace_back(name);
}
void Input::keyUp(std::string_view name) { pending_.keysUp.emplace_back(name); }
void Input::typeText(std::string_view utf8) { pending_.text.append(utf8); }

void Input::setAxis(std::string_view name, float value) {
  float before = 0.0f;
  bool found = false;
  for (auto& [n, v] : axes_) {
    if (n == name) {
      before = std::exchange(v, value);
      found = true;
      break;
    }
  }
  if (!found) axes_.emplace_back(std::string(name), value);
  // The left stick also works as four buttons, pressed past half way and let go below a third,
  // so a stick resting near the middle cannot chatter.
  if (name == "pad-leftx" || name == "pad-lefty") {
    const bool x = name == "pad-leftx";
    const char* plus = x ? "pad-stickright" : "pad-stickup";
    const char* minus = x ? "pad-stickleft" : "pad-stickdown";
    for (const auto& [key, sign] : {std::pair{plus, 1.0f}, std::pair{minus, -1.0f}}) {
      // keyHeld changes only in beginFrame, so a press still waiting in pending_ counts as on too;
      // otherwise two stick events before one frame would queue the key twice.
      const bool wasOn = keyHeld(key) || std::find(pending_.keysDown.begin(), pending_.keysDown.end(), key) != pending_.keysDown.end();
      // A push to 0.6 presses the key, falling back to 0.4 keeps it, and 0.3 lets it go.
      const bool nowOn = value * sign > (wasOn ? 1.0f / 3.0f : 0.5f);
      if (nowOn && !wasOn) keyDown(key);
      // Only a stick that was on this key's side queues a release. Swinging leftx from 0.8 to -0.8
      // releases pad-stickright and presses pad-stickleft in one call.
      if (!nowOn && wasOn && before * sign > 0.0f) keyUp(key);
    }
  }
  if ((name.substr(0, 4) == "pad-") && std::fabs(value) > 0.5f) lastDevice_ = InputDevice::Gamepad;
}

float Input::axis(std::string_view name) const {
  for (const auto& [n, v] : axes_)
    if (n == name) return v;
  return 0.0f;
}

void Input::beginFrame() {
  pressed_ = pending_.down;
  released_ = pending_.up;
  held_ = pendingHeld_;
  // A press and release between two frames still shows as held for this frame, so a quick tap
  // is seen both ways.
  if (pressed_ && released_) held_ = true;
  position_ = pendingPosition_;

  touches_.clear();
  if (pressed_ || held_ || released_) {
    Touch t;
    t.position = position_;
    // Began wins over Ended, and Ended over Moved, so a tap that fits between two frames arrives
    // as Began.
    t.phase = pressed_ ? TouchPhase::Began
              : released_ ? TouchPhase::Ended
              : pending_.moved ? TouchPhase::Moved
                               : TouchPhase::Stationary;
    touches_.push_back(t);
  }

  keysPressed_.clear();
  keysReleased_.clear();
  for (const auto& k : pending_.keysDown) {
    // insert fails for a key already held, so repeated key-down events do not count as new
    // presses.
    if (keysHeld_.insert(k).second) keysPressed_.insert(k);
  }
  // Releases are applied after presses: a key tapped between two frames reads as pressed and
  // released in this frame, but not as held.
  for (const auto& k : pending_.keysUp) {
    keysHeld_.erase(k);
    keysReleased_.insert(k);
  }
  typed_ = std::move(pending_.text);
  pending_ = Pending{};
}

bool Input::keyPressed(std::string_view name) const { return keysPressed_.count(std::string(name)) > 0; }
bool Input::keyHeld(std::string_view name) const { return keysHeld_.count(std::string(name)) > 0; }
bool Input::keyReleased(std::string_view name) const { return keysReleased_.count(std::string(name)) > 0; }

}  // namespace kg
