// Routes the primary pointer and the keyboard to the interface controls.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {

class GameObject;
class Input;
class Scene;
class Selectable;

/// One per scene (the Canvas makes one when the scene has none). Each frame it finds the
/// topmost raycast target under the pointer across the canvases (tree order: later siblings and
/// children on top; inactive elements, disabled graphics and branches under a group that lets the
/// pointer through are skipped) and the control at or above it. A press makes that control
/// pressed and selected; a release over the same control clicks it. A press on nothing clears
/// the selection. The focused input field gets the keyboard.
class EventSystem : public Component {
 public:
  ~EventSystem() override;

  /// The enabled event system of `scene`, or nullptr.
  static EventSystem* current(const Scene& scene);

  GameObject* selectedObject() const { return selected_; }
  /// Moves the selection (the old one is told first: an input field ends its edit).
  void setSelectedObject(GameObject* obj);
  /// The control under a press that has not been released, or nullptr.
  Selectable* pressedControl() const { return pressed_; }

  /// The topmost raycast target at a screen point (pixels, origin bottom-left), or nullptr.
  GameObject* raycast(Vec2 pixels) const;
  /// The control that a press at `pixels` goes to, or nullptr.
  Selectable* controlAt(Vec2 pixels) const;
  /// The pointer is over an element that catches it (so a press there is the interface's).
  bool isPointerOverInterface() const;

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;

  /// Arrows, Tab, the d-pad and the left stick move the selection between the controls a tap
  /// could reach; Enter, Space or the gamepad's A press the selected one (a slider moves with
  /// Left/Right). A ring is drawn around it while the keys lead. The game switches this off
  /// while the keys steer the ball.
  bool keyNavigation = true;
  /// The ring is showing (the keys or the gamepad moved the selection last).
  bool focusVisible() const { return focusVisible_; }
  /// The controls the keys can reach now, in reading order (top to bottom, then left to right).
  std::vector<Selectable*> reachableControls() const;

 private:
  void navigate(const Input& input);
  void moveFocus(Vec2 direction);
  void moveFocusInOrder(int step);
  void pressFocused();
  void placeFocusRing();

  Selectable* pressed_ = nullptr;
  GameObject* selected_ = nullptr;
  bool focusVisible_ = false;
  bool fieldWasEditing_ = false;  // the selected field had the keys when the frame began
  GameObject* focusRing_ = nullptr;
};

}  // namespace kg
