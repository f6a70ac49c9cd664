/*
 * Works out whether a control may react, which state it shows and which tint that state gives. The
 * state is not stored: each call derives it from the press flag, the scene's event system and the
 * canvas groups, so the tint follows a change at once.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace kg {

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && groupsAllowInteraction(gameObject());
}

SelectionState Selectable::state() const {
  // The order is the precedence: a control that is both held down and selected shows the pressed
  // tint.
  if (!isInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  const EventSystem* es = EventSystem::current(scene());
  if (es && es->selectedObject() == &gameObject()) return SelectionState::Selected;
  return SelectionState::Normal;
}

Vec4 Selectable::tint() const {
  switch (state()) {
    case SelectionState::Normal: return colors.normal;
    case SelectionState::Pressed: return colors.pressed;
    case SelectionState::Selected: return colors.selected;
    case SelectionState::Disabled: return colors.disabled;
  }
  return colors.normal;
}

void Button::resolveReferences() { onClick.resolve(*this, "onClick", Value{}); }

void Button::click() {
  if (!isInteractable()) return;
  onClick.call(*this, "onClick", Value{});
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]();
}

}  // namespace kg
