// The event system's keyboard and gamepad side: a focus ring moved between the controls a tap
// could reach, and the press of the focused one.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace kg {

namespace {

bool anyPressed(const Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.keyPressed(k)) return true;
  return false;
}

constexpr std::initializer_list<const char*> kUp = {"up", "pad-dpup", "pad-stickup"};
constexpr std::initializer_list<const char*> kDown = {"down", "pad-dpdown", "pad-stickdown"};
constexpr std::initializer_list<const char*> kLeft = {"left", "pad-dpleft", "pad-stickleft"};
constexpr std::initializer_list<const char*> kRight = {"right", "pad-dpright", "pad-stickright"};
constexpr std::initializer_list<const char*> kPress = {"return", "keypad-enter", "space", "pad-a"};

constexpr Vec4 kRingColour{1.0f, 0.84f, 0.1f, 1.0f};
constexpr float kRingThickness = 8.0f;  // canvas units
constexpr float kRingGap = 6.0f;        // canvas units between the control and the ring

// Something of the control is drawn: an enabled graphic of it or inside it that is not clear.
bool visible(const GameObject& obj) {
  if (!obj.activeInHierarchy()) return false;
  for (const auto& c : obj.components()) {
    const auto* g = dynamic_cast<const Graphic*>(c.get());
    if (g && g->enabled() && g->color.a > 0.05f) return true;
  }
  for (const Transform* child : obj.transform().children())
    if (visible(child->gameObject())) return true;
  return false;
}

Canvas* canvasOf(const Selectable& s) {
  for (GameObject* o = &s.gameObject(); o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace

std::vector<Selectable*> EventSystem::reachableControls() const {
  const Services& sv = scene().services();
  const float w = static_cast<float>(sv.screenWidth), h = static_cast<float>(sv.screenHeight);
  struct Entry {
    Selectable* control;
    float row, x;
  };
  std::vector<Entry> found;
  for (GameObject* root : scene().roots()) {
    auto* canvas = root->getComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    for (Selectable* s : root->getComponentsInChildren<Selectable>(false)) {
      if (!s->enabled() || !s->isInteractable()) continue;
      const RectTransform* rt = s->gameObject().rectTransform();
      if (!rt) continue;
      const Rect r = rt->screenRect();
      const Vec2 c = r.center();
      if (r.width <= 0.0f || r.height <= 0.0f || c.x < 0.0f || c.y < 0.0f || c.x > w || c.y > h) continue;
      // Reachable exactly when a tap on its centre would reach it: on screen, on top, and not
      // under a group that lets the pointer through (a screen fading out); and seen, so a
      // hidden tap area keeps its secret.
      if (controlAt(c) != s || !visible(s->gameObject())) continue;
      // Rows a fortieth of the screen high, so controls side by side read left to right.
      found.push_back({s, -std::round(c.y / std::max(h / 40.0f, 1.0f)), c.x});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    return a.row != b.row ? a.row < b.row : a.x < b.x;
  });
  std::vector<Selectable*> out;
  out.reserve(found.size());
  for (const Entry& e : found) out.push_back(e.control);
  return out;
}

void EventSystem::navigate(const Input& in) {
  if (in.pointerPressed()) focusVisible_ = false;
  if (!keyNavigation) {
    focusVisible_ = false;
    placeFocusRing();
    return;
  }
  // A field being typed into keeps its keys; only Tab and Up/Down leave it.
  const InputField* editing = nullptr;
  if (selected_) {
    if (const auto* f = selected_->getComponent<InputField>(); f && f->isFocused()) editing = f;
  }
  const bool shift = in.keyHeld("left-shift") || in.keyHeld("right-shift");
  Slider* slider = selected_ && focusVisible_ ? selected_->getComponent<Slider>() : nullptr;
  if (in.keyPressed("tab")) {
    moveFocusInOrder(shift ? -1 : 1);
  } else if (anyPressed(in, kUp)) {
    moveFocus({0.0f, 1.0f});
  } else if (anyPressed(in, kDown)) {
    moveFocus({0.0f, -1.0f});
  } else if (!editing && (anyPressed(in, kLeft) || anyPressed(in, kRight))) {
    const float sign = anyPressed(in, kRight) ? 1.0f : -1.0f;
    if (slider && slider->isInteractable()) {
      const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 10.0f;
      slider->setValue(slider->value() + sign * step);
    } else {
      moveFocus({sign, 0.0f});
    }
  } else if (!editing && !fieldWasEditing_ && anyPressed(in, kPress)) {
    pressFocused();
  }
  placeFocusRing();
}

void EventSystem::moveFocus(Vec2 dir) {
  const std::vector<Selectable*> all = reachableControls();
  if (all.empty()) return;
  Selectable* current = nullptr;
  if (selected_) {
    for (Selectable* s : all)
      if (&s->gameObject() == selected_) current = s;
  }
  // The first key only shows where the focus is.
  if (!current || !focusVisible_) {
    focusVisible_ = true;
    setSelectedObject(&(current ? current : all.front())->gameObject());
    return;
  }
  const Vec2 from = current->gameObject().requireRectTransform().screenRect().center();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : all) {
    if (s == current) continue;
    const Vec2 d = s->gameObject().requireRectTransform().screenRect().center() - from;
    const float along = d.x * dir.x + d.y * dir.y;
    if (along <= 1.0f) continue;
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    // Nearest in the direction, straying sideways counting double.
    const float score = along + 2.0f * across;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  if (best) setSelectedObject(&best->gameObject());
}

void EventSystem::moveFocusInOrder(int step) {
  const std::vector<Selectable*> all = reachableControls();
  if (all.empty()) return;
  const int n = static_cast<int>(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (&all[static_cast<std::size_t>(i)]->gameObject() == selected_) at = i;
  if (at < 0 || !focusVisible_) {
    at = at < 0 ? (step > 0 ? 0 : n - 1) : at;
  } else {
    at = ((at + step) % n + n) % n;
  }
  focusVisible_ = true;
  setSelectedObject(&all[static_cast<std::size_t>(at)]->gameObject());
}

void EventSystem::pressFocused() {
  if (!selected_) return;
  Selectable* s = nullptr;
  for (Selectable* r : reachableControls())
    if (&r->gameObject() == selected_) s = r;
  if (!s) return;
  focusVisible_ = true;
  s->pointerClick();  // what a tap's release does: a button clicks, a toggle flips, a field opens
}

void EventSystem::placeFocusRing() {
  Selectable* target = nullptr;
  if (focusVisible_ && selected_) {
    for (const auto& c : selected_->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isInteractable()) target = s;
  }
  Canvas* canvas = target ? canvasOf(*target) : nullptr;
  if (!canvas) {
    if (focusRing_) focusRing_->setActive(false);
    return;
  }
  GameObject& root = canvas->gameObject();
  if (!focusRing_ || focusRing_->parent() != &root) {
    if (focusRing_) focusRing_->setActive(false);
    focusRing_ = &scene().createObject("FocusRing", &root, true);
    struct Bar {
      const char* name;
      Vec2 anchorMin, anchorMax, pivot, size;
    };
    const Bar bars[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, kRingThickness}},
                        {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, kRingThickness}},
                        {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {kRingThickness, 0}},
                        {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {kRingThickness, 0}}};
    for (const Bar& b : bars) {
      GameObject& bar = scene().createObject(b.name, focusRing_, true);
      RectTransform& rt = bar.requireRectTransform();
      rt.anchorMin = b.anchorMin;
      rt.anchorMax = b.anchorMax;
      rt.pivot = b.pivot;
      rt.anchoredPosition = {0, 0};
      rt.sizeDelta = b.size;
      auto& image = bar.addComponent<Image>();
      image.color = kRingColour;
      image.raycastTarget = false;
    }
  }
  // The ring is the last child of the canvas, so it is drawn over everything.
  const float k = canvas->scaleFactor();
  const Rect base = root.requireRectTransform().rect();
  const Rect r = target->gameObject().requireRectTransform().screenRect();
  RectTransform& rt = focusRing_->requireRectTransform();
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  const float pad = kRingGap + kRingThickness;
  rt.anchoredPosition = {r.x / k - base.x - pad, r.y / k - base.y - pad};
  rt.sizeDelta = {r.width / k + 2 * pad, r.height / k + 2 * pad};
  focusRing_->setActive(true);
}

}  // namespace kg
