// An on/off control.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"

namespace kg {

class Graphic;

/// Flips on a click and reports the new value to its bindings and listeners. Toggles of one scene
/// that share a non-empty `group` name are exclusive once started: turning one on turns the
/// others off, and (unless `allowSwitchOff`) clicking the one that is on leaves it on. The optional `graphic`
/// (a relative path to a child graphic, the check mark) is enabled exactly while the toggle is on.
class Toggle : public Selectable {
 public:
  std::string group;
  bool allowSwitchOff = false;
  std::string graphic;
  BindingList onValueChanged;

  bool isOn() const { return isOn_; }
  /// Sets the value; a change is reported.
  void setIsOn(bool on);
  /// Sets the value without reporting it (loading, or mirroring a stored setting).
  void setIsOnWithoutNotify(bool on);
  void addListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }

  void resolveReferences() override;

 protected:
  void pointerClick() override;

 private:
  void set(bool on, bool notify);
  void showGraphic();

  bool isOn_ = true;
  bool ready_ = false;  // references resolved; before that the value is plain data
  Graphic* graphic_ = nullptr;
  std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace kg
