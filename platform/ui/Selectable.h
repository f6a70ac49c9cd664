// Controls the player presses: the common base and the button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Binding.h"

namespace kg {

class EventSystem;

enum class SelectionState { Normal, Pressed, Selected, Disabled };

/// Tints of a control's own graphic by state, multiplied into the graphic's colour when drawn.
struct ColorBlock {
  Vec4 normal{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 selected{0.96f, 0.96f, 0.96f, 1.0f};
  Vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

/// A control the event system sends the pointer to: the nearest one at or above the topmost
/// raycast target under the pointer. A control that is not interactable still takes the press
/// (nothing behind it reacts) but does nothing with it.
class Selectable : public Component {
 public:
  bool interactable = true;
  ColorBlock colors;

  /// Interactable, active and enabled, and no canvas group above forbids it.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  SelectionState state() const;
  Vec4 tint() const;

  /// Finds the objects and operations the control refers to; throws SceneError naming a missing
  /// one. Runs at start (and from the canvas for its whole tree); safe to call again.
  virtual void resolveReferences() {}

  void onStart() override { resolveReferences(); }

 protected:
  friend class EventSystem;
  // From the event system; positions are screen pixels.
  virtual void pointerDown(Vec2) {}
  virtual void pointerDrag(Vec2) {}
  virtual void pointerClick() {}
  virtual void selected() {}
  virtual void deselected() {}

 private:
  bool pressed_ = false;
};

/// Calls its bindings, then its listeners, when pressed and released over it.
class Button : public Selectable {
 public:
  BindingList onClick;
  /// Listeners from code; they live as long as the button.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  /// Whether code (rather than the scene) listens to the clicks.
  bool hasListeners() const { return !listeners_.empty(); }
  /// What a click does, also for scripted calls. Does nothing when not interactable.
  void click();

  void resolveReferences() override;

 protected:
  void pointerClick() override { click(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace kg
