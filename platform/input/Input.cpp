#include "platform/input/Input.h"

#include <algorithm>

namespace kg {

void Input::pointerDown(Vec2 p) {
  pending_.down = true;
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

void Input::keyDown(std::string_view name) { pending_.keysDown.emplace_back(name); }
void Input::keyUp(std::string_view name) { pending_.keysUp.emplace_back(name); }
void Input::typeText(std::string_view utf8) { pending_.text.append(utf8); }

void Input::setAxis(std::string_view name, float value) {
  for (auto& [n, v] : axes_) {
    if (n == name) {
      v = value;
      return;
    }
  }
  axes_.emplace_back(std::string(name), value);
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
    t.phase = pressed_ ? TouchPhase::Began
              : released_ ? TouchPhase::Ended
              : pending_.moved ? TouchPhase::Moved
                               : TouchPhase::Stationary;
    touches_.push_back(t);
  }

  keysPressed_.clear();
  keysReleased_.clear();
  for (const auto& k : pending_.keysDown) {
    if (keysHeld_.insert(k).second) keysPressed_.insert(k);
  }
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
