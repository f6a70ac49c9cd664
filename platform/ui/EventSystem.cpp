/*
 * Turns pointer and key state into calls on one control at a time. raycast() walks the active
 * canvases with hitTest(), controlAt() climbs from the hit to an enabled Selectable, and onFrame()
 * uses that for press, drag and click before passing the keys to the focused field and then to
 * navigate(). pressed_ and selected_ carry the state between frames, and a shared list lets
 * current() find a scene's system.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace kg {

namespace {

// Enabled event systems of every scene alive; scenes are few, so a list is enough.
std::vector<EventSystem*>& enabledSystems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

void forget(EventSystem* es) {
  auto& v = enabledSystems();
  v.erase(std::remove(v.begin(), v.end(), es), v.end());
}

// Depth first in drawing order, so the last hit is the one on top.
void hitTest(GameObject& obj, Vec2 p, bool letThrough, GameObject*& top) {
  if (!obj.activeInHierarchy()) return;
  for (const auto& c : obj.components()) {
    const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (!g || !g->enabled()) continue;
    // Groups apply in component order, and the result passes down to the children. A group that
    // ignores its parents discards what was gathered so far, so it can block the pointer again
    // inside a branch that lets it through.
    letThrough = g->ignoreParentGroups ? !g->blocksRaycasts : letThrough || !g->blocksRaycasts;
  }
  if (!letThrough) {
    if (const RectTransform* rt = obj.rectTransform()) {
      for (const auto& c : obj.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (!g || !g->enabled() || !g->raycastTarget) continue;
        const Rect r = rt->screenRect();
        if (r.width > 0.0f && r.height > 0.0f && r.contains(p)) top = &obj;
        break;
      }
    }
  }
  for (Transform* child : obj.transform().children()) hitTest(child->gameObject(), p, letThrough, top);
}

}  // namespace

EventSystem::~EventSystem() { forget(this); }

EventSystem* EventSystem::current(const Scene& scene) {
  for (EventSystem* es : enabledSystems())
    if (&es->scene() == &scene) return es;
  return nullptr;
}

void EventSystem::onEnable() {
  auto& v = enabledSystems();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void EventSystem::onDisable() {
  forget(this);
  if (pressed_) std::exchange(pressed_, nullptr)->pressed_ = false;
}

void EventSystem::setSelectedObject(GameObject* obj) {
  if (obj == selected_) return;
  // selected_ changes before any callback, so listeners run by deselected(), such as those of an
  // input field's end of edit, already see the new selection.
  GameObject* old = std::exchange(selected_, obj);
  if (old) {
    for (std::size_t i = 0; i < old->components().size(); ++i)
      if (auto* s = dynamic_cast<Selectable*>(old->components()[i].get())) s->deselected();
  }
  // A callback above may have moved the selection again; then this object must not be told it is
  // selected.
  if (obj && obj == selected_) {
    for (std::size_t i = 0; i < obj->components().size(); ++i)
      if (auto* s = dynamic_cast<Selectable*>(obj->components()[i].get())) s->selected();
  }
}

GameObject* EventSystem::raycast(Vec2 pixels) const {
  GameObject* top = nullptr;
  for (GameObject* root : scene().roots()) {
    auto* canvas = root->getComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    canvas->applyScale();  // the screen may have changed since the canvas's own frame step
    // Nothing of a centred layout catches the pointer beside it, where it is not drawn.
    if (!root->requireRectTransform().screenRect().contains(pixels)) continue;
    hitTest(*root, pixels, false, top);
  }
  return top;
}

Selectable* EventSystem::controlAt(Vec2 pixels) const {
  for (GameObject* o = raycast(pixels); o; o = o->parent()) {
    // An enabled control that is not interactable is still returned, so it stops the press instead
    // of leaving it to a parent control.
    for (const auto& c : o->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
  }
  return nullptr;
}

bool EventSystem::isPointerOverInterface() const {
  const Input* in = scene().services().input;
  return in && raycast(in->pointerPosition()) != nullptr;
}

void EventSystem::onFrame() {
  const Input* in = scene().services().input;
  if (!in) return;
  // Noted before any key is handled: Return may end the edit further down, and navigate() must not
  // take the same key as a press that reopens the field.
  fieldWasEditing_ = false;
  if (selected_) {
    if (auto* field = selected_->getComponent<InputField>(); field && field->isFocused()) fieldWasEditing_ = true;
  }
  const Vec2 p = in->pointerPosition();
  if (in->pointerPressed()) {
    if (pressed_) std::exchange(pressed_, nullptr)->pressed_ = false;
    Selectable* s = controlAt(p);
    if (s && s->isInteractable()) {
      pressed_ = s;
      s->pressed_ = true;
      setSelectedObject(&s->gameObject());
      s->pointerDown(p);
    } else {
      setSelectedObject(nullptr);
    }
  } else if (pressed_ && (in->pointerHeld() || in->pointerReleased()) && pressed_->isInteractable()) {
    // This also runs in the release frame, so the control gets the final position before its
    // click.
    pressed_->pointerDrag(p);
  }
  // Tested separately from the press, so a press and release in one frame still click.
  if (in->pointerReleased() && pressed_) {
    Selectable* s = std::exchange(pressed_, nullptr);
    s->pressed_ = false;
    if (s->isInteractable() && controlAt(p) == s) s->pointerClick();
  }
  // Follows the pointer handling, so a field opened by this frame's click also gets this frame's
  // typed text.
  if (selected_) {
    if (auto* field = selected_->getComponent<InputField>(); field && field->isFocused()) field->processKeyboard(*in);
  }
  navigate(*in);
}

}  // namespace kg
