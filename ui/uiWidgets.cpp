/*
 * Drives interface elements and scene objects from shared or looked-up values. In the animated
 * widgets, `onCreate` caches the component pointers and any starting place, and `onFrame` computes
 * the pose afresh from those plus the current transition value, clock or eased value. The
 * transition widgets read their progress from `mainScript`, while the swinging, pulsing and
 * turning ones consult `accessibilityOptions::reducedMotion` every frame. The two value-bound
 * widgets share `FieldSource` and read their field when enabled. `registerUiWidgets` ties these
 * classes to the names and settings that scene data uses.
 */
#include "ui/uiWidgets.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "game/mainScript.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Toggle.h"
#include "ui/accessibilityOptions.h"

namespace keglaro {

namespace {

// The swings and pulses feed this absolute time into `pingPong` instead of adding up steps, so
// they store no phase and widgets with equal settings move in step.
float realTime(const kg::Component& c) { return c.scene().clock().realtimeSinceStartup(); }

// Elements travel to their anchor point and a tenth beyond it once the transition runs.
constexpr float kOvershoot = 1.1f;

// Reads the whole scale, changes the chosen axes and writes it back, so z and any unchosen axis
// keep their values.
void setScaleXY(kg::Transform& t, bool sx, bool sy, float value) {
  kg::Vec3 s = t.localScale();
  if (sx) s.x = value;
  if (sy) s.y = value;
  t.setLocalScale(s);
}

}  // namespace

// ---- uiAnimator ---------------------------------------------------------------------------

void uiAnimator::onCreate() {
  // The starting pose is applied here as well as in `onFrame`, because `onFrame` leaves the
  // element alone while `bAnimateGui` is false.
  const float v = mainScript::btnAnimValue;
  rectTransform = &gameObject().requireRectTransform();
  if (animAlpha) {
    canvasGroupComponent = &gameObject().requireComponent<kg::CanvasGroup>();
    canvasGroupComponent->alpha = 1 - v;
  }
  setScaleXY(*rectTransform, animScaleX, animScaleY, 1 - v);
  if (isGameName) {
    // The designed position must be captured before the next line moves the element; every later
    // position is computed from it. The capture replaces a `targetPosY` set through the registered
    // field.
    targetPosY = rectTransform->anchoredPosition.y;
    rectTransform->anchoredPosition.y = targetPosY - mainScript::gameNamePos * targetPosY;
    // The title follows `gameNamePos` instead of the button value, so the `animX` and `animY`
    // settings have no effect on it here.
    return;
  }
  if (animX) {
    targetPosX = rectTransform->anchoredPosition.x;
    rectTransform->anchoredPosition.x = targetPosX - v * targetPosX;
  }
  if (animY) {
    targetPosY = rectTransform->anchoredPosition.y;
    rectTransform->anchoredPosition.y = targetPosY - v * targetPosY;
  }
}

void uiAnimator::onFrame() {
  const float v = mainScript::btnAnimValue;
  if (mainScript::bAnimateGui) {
    if (animAlpha) canvasGroupComponent->alpha = 1 - v;
    setScaleXY(*rectTransform, animScaleX, animScaleY, 1 - v);
    if (isGameName) {
      // Positions are scaled from the captured place, not from the current one, so nothing drifts
      // over many frames. With `targetPosY` 200, a `gameNamePos` of 0 gives 200, 0.5 gives 90 and
      // 1 gives -20, a tenth past the anchor.
      rectTransform->anchoredPosition.y = targetPosY * (1 - kOvershoot * mainScript::gameNamePos);
      return;
    }
    if (animX) rectTransform->anchoredPosition.x = targetPosX * (1 - kOvershoot * v);
    if (animY) rectTransform->anchoredPosition.y = targetPosY * (1 - kOvershoot * v);
  }
  // Runs even when `bAnimateGui` is false, so a change in `adDisplacement` takes effect outside a
  // transition too. It replaces the y written above and starts from `targetPosY`, so the
  // displacement never accumulates: 200 with a displacement of 50 stays at 250 while the
  // transition value is 0.
  if (affectedByBannerAd) {
    rectTransform->anchoredPosition.y =
        targetPosY * (1 - kOvershoot * v) + static_cast<float>(mainScript::adDisplacement);
  }
}

// ---- uiAnimForObjects ---------------------------------------------------------------------

void uiAnimForObjects::apply() {
  // Shared by `onCreate` and `onFrame`. Unlike `uiAnimator`, it does not look at `bAnimateGui` and
  // uses no overshoot: a transition value of 0.25 gives a scale of 0.75 on each chosen axis.
  const float s = 1 - mainScript::btnAnimValue;
  kg::Vec3 scale = thisTransform->localScale();
  if (animScaleX) scale.x = s;
  if (animScaleY) scale.y = s;
  if (animScaleZ) scale.z = s;
  thisTransform->setLocalScale(scale);
}

void uiAnimForObjects::onCreate() {
  thisTransform = &transform();
  apply();
}

void uiAnimForObjects::onFrame() { apply(); }

// ---- uiPingPongAnim, pingPongAnimObjects ---------------------------------------------------

void uiPingPongAnim::onCreate() {
  rectTransform = &gameObject().requireRectTransform();
  startPosX = rectTransform->anchoredPosition.x;
}

void uiPingPongAnim::onFrame() {
  if (accessibilityOptions::reducedMotion) {
    // Returns to the starting place, since the option may be switched on in the middle of a swing.
    rectTransform->anchoredPosition.x = startPosX;
    return;
  }
  // Subtracting half the distance centres the swing on the start. With the defaults, speed 30 and
  // distance 10, `p` runs from -5 to 5 and back in 20/30, about 0.67 seconds.
  const float p = kg::pingPong(realTime(*this) * speedVal, distanceVal) - distanceVal / 2;
  // Flipping only mirrors the direction, so a flipped and an unflipped element with equal settings
  // move exactly opposite to each other.
  rectTransform->anchoredPosition.x = isFlipped ? startPosX + p : startPosX - p;
}

void pingPongAnimObjects::onCreate() {
  thisTransform = &transform();
  startPos = thisTransform->localPosition();
}

void pingPongAnimObjects::onFrame() {
  const float p = kg::pingPong(realTime(*this) * speed, distance) - distance / 2;
  // A zero offset under reduced motion puts the chosen axes back at `startPos` through the same
  // writes below.
  const float offset = accessibilityOptions::reducedMotion ? 0.0f : isFlipped ? p : -p;
  // Starts from the current position so that axes not chosen keep whatever other code gave them;
  // chosen axes are set from `startPos` and cannot drift.
  kg::Vec3 pos = thisTransform->localPosition();
  if (x) pos.x = startPos.x + offset;
  if (y) pos.y = startPos.y + offset;
  if (z) pos.z = startPos.z + offset;
  thisTransform->setLocalPosition(pos);
}

// ---- blinkingText, rotateObject -------------------------------------------------------------

void blinkingText::onCreate() { canvasGroupComponent = &gameObject().requireComponent<kg::CanvasGroup>(); }

void blinkingText::onFrame() {
  // Reduced motion: held at full opacity.
  canvasGroupComponent->alpha =
      accessibilityOptions::reducedMotion ? 1.0f : 0.5f + kg::pingPong(2 * realTime(*this), 0.5f);
}

void rotateObject::onCreate() { thisTransform = &transform(); }

void rotateObject::onFrame() {
  if (accessibilityOptions::reducedMotion) {
    // Restores x and y to full size, as the pulse may have stopped anywhere. The rotation stays at
    // the angle it had reached.
    setScaleXY(*thisTransform, true, true, 1.0f);
    return;
  }
  const float dt = scene().clock().deltaTime();  // game time: the turn stops while paused
  // The step is multiplied on the right, so each turn is about the object's own, already rotated
  // axes. A `rotationDir` of (0, 10, 0) turns 70 degrees per game second.
  thisTransform->setLocalRotation(thisTransform->localRotation() * kg::quatFromEuler(rotationDir * 7.0f * dt));
  // Scale runs from 0.8 to 1.2 and back; dividing the time by 3 makes each way take 1.2 seconds.
  const float s = 0.8f + kg::pingPong(realTime(*this) / 3, 0.4f);
  setScaleXY(*thisTransform, true, true, s);
}

// ---- tooltipScript --------------------------------------------------------------------------

void tooltipScript::onCreate() {
  rectTransform = &gameObject().requireRectTransform();
  if (animAlpha) canvasGroupComponent = &gameObject().requireComponent<kg::CanvasGroup>();
  // Starts collapsed on x and y; `onFrame` then sets the scale from `animValue`.
  setScaleXY(*rectTransform, true, true, 0);
}

void tooltipScript::onFrame() {
  const float r = realTime(*this);
  dtTimeAtCurrentFrame = r;
  // The step is the difference between real-time readings, not the clock's game delta, so easing
  // goes on while the game is paused.
  deltaTimeCustom = r - dtTimeAtLastFrame;
  dtTimeAtLastFrame = r;
  // `animVel` carries the easing's speed from one frame to the next, so it must persist between
  // calls.
  animValue = accessibilityOptions::ease(animValue, animTarget, animVel, 0.08f, deltaTimeCustom);
  if (animAlpha) canvasGroupComponent->alpha = animValue;
  setScaleXY(*rectTransform, true, true, animValue);
}

void tooltipScript::toggleTooltip() {
  // Tests the target, not the eased value, so a toggle halfway through reverses the movement at
  // once. The exact comparison works because these methods store only 0 and 1; a configured target
  // of any other value is left unchanged.
  if (animTarget == 1) {
    animTarget = 0;
  } else if (animTarget == 0) {
    animTarget = 1;
  }
}

void tooltipScript::showTooltip() { animTarget = 1; }
void tooltipScript::hideTooltip() { animTarget = 0; }

// ---- toggleOnEnabled, setTextFromVariable ---------------------------------------------------

kg::Value FieldSource::read(const kg::Component& owner) const {
  const std::string who = std::string(owner.typeName()) + " on '" + owner.gameObject().path() + "'";
  // The lookup is repeated on every call and no pointer is kept, so a replaced target object is
  // found the next time.
  kg::GameObject* obj = owner.scene().tryFind(targetGameObject);
  if (!obj) throw kg::SceneError(who + ": no object '" + targetGameObject + "'");
  const kg::Component* target = nullptr;
  for (const auto& c : obj->components()) {
    // Components without type information are skipped, and the first one whose registered name
    // matches wins if the object has several.
    if (c->typeInfo() && c->typeInfo()->name == targetScript) {
      target = c.get();
      break;
    }
  }
  if (!target) throw kg::SceneError(who + ": '" + targetGameObject + "' has no " + targetScript);
  const kg::FieldInfo* field = target->typeInfo()->findField(targetVariable);
  if (!field) throw kg::SceneError(who + ": " + targetScript + " has no field '" + targetVariable + "'");
  // A static field has no instance, so null is passed. The object and component must still exist,
  // as they were needed to find the field's description.
  return field->get(field->isStatic ? nullptr : target);
}

void toggleOnEnabled::onCreate() {
  toggle_ = &gameObject().requireComponent<kg::Toggle>();
  kg::GameObject* background = gameObject().findChild("Background");
  // The background is optional: without that child or its graphic, `graphic` stays null and only
  // the toggle is driven.
  graphic = background ? background->getComponent<kg::Graphic>() : nullptr;
  toggle_->addListener([this](bool value) {
    if (graphic) graphic->setEnabled(!value);
  });
  if (graphic) graphic->setEnabled(!toggle_->isOn());
}

void toggleOnEnabled::onEnable() {
  // A null `toggle_` means setup has not run yet, and the code below needs the pointer.
  if (!toggle_) onCreate();
  const kg::Value value = source.read(*this);
  // Checked before `std::get`, whose own exception would not name the widget or the field.
  if (kg::kindOf(value) != kg::ValueKind::Bool) {
    throw kg::SceneError("toggleOnEnabled on '" + gameObject().path() + "': " + source.targetScript + "." +
                         source.targetVariable + " is not a boolean");
  }
  const bool on = std::get<bool>(value);
  toggle_->setIsOn(on);
  if (graphic) graphic->setEnabled(!on);  // also when the value was already the toggle's
}

void setTextFromVariable::onEnable() {
  kg::Text& text = gameObject().requireComponent<kg::Text>();
  // The text is a snapshot: a value that changes while the text is visible appears only at the
  // next enable.
  text.text = kg::toText(source.read(*this));
}

// ---- particleOnPause ------------------------------------------------------------------------

void particleOnPause::onCreate() { _ps = &gameObject().requireComponent<kg::ParticleSystem>(); }

void particleOnPause::onEnable() {
  if (!_ps) onCreate();
  // Unscaled time keeps advancing when the time scale is zero, so the particles are stepped by
  // hand with it.
  _ps->simulate(scene().clock().unscaledDeltaTime(), true);
}

void particleOnPause::onFrame() { _ps->simulate(scene().clock().unscaledDeltaTime(), false); }

// ---- fps ------------------------------------------------------------------------------------

std::string fps::prefixForDebug;

void fps::onCreate() {
  timeleft = updateInterval;
  textComp = &gameObject().requireComponent<kg::Text>();
}

void fps::onFrame() {
  const kg::Clock& clock = scene().clock();
  const float dt = clock.deltaTime();
  // A paused frame has no game time: it counts for nothing rather than for an infinite rate.
  if (dt <= 0) return;
  timeleft -= dt;
  // Dividing the time scale by the scaled delta cancels the scale: a 0.02 second real frame at
  // scale 0.5 has a delta of 0.01, and 0.5/0.01 gives 50.
  accum += clock.timeScale() / dt;
  frames += 1;
  if (timeleft <= 0) {
    char buf[32];
    // Shows the mean of the per-frame rates. `frames` is at least 1 here because it is incremented
    // before the interval is tested.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(accum / static_cast<float>(frames)));
    textComp->text = prefixForDebug + "  " + buf;
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
  }
}

// ---- registration ---------------------------------------------------------------------------

namespace {

// Works for any widget with a `source` member of type `FieldSource`. An unknown key or a
// non-string value throws, so a misspelt setting is reported instead of ignored.
template <class T>
void readSource(T& widget, const nlohmann::json& j) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    std::string* slot = key == "targetGameObject" ? &widget.source.targetGameObject
                        : key == "targetScript"   ? &widget.source.targetScript
                        : key == "targetVariable" ? &widget.source.targetVariable
                                                  : nullptr;
    // Must precede the check below, because "type" has no slot and would be rejected there.
    if (key == "type") continue;
    if (!slot || !it.value().is_string()) throw std::runtime_error("has no text setting '" + key + "'");
    *slot = it.value().get<std::string>();
  }
  // Catches names that were left out as well as those given as empty text.
  if (widget.source.targetGameObject.empty() || widget.source.targetScript.empty() ||
      widget.source.targetVariable.empty()) {
    throw std::runtime_error("needs targetGameObject, targetScript and targetVariable");
  }
}

}  // namespace

// The quoted names are the ones scene data is matched against, so renaming a C++ member is
// harmless but changing a string breaks data that uses it.
void registerUiWidgets() {
  kg::registerType<uiAnimator>("uiAnimator")
      .field("animX", &uiAnimator::animX)
      .field("animY", &uiAnimator::animY)
      .field("animScaleX", &uiAnimator::animScaleX)
      .field("animScaleY", &uiAnimator::animScaleY)
      .field("isGameName", &uiAnimator::isGameName)
      .field("animAlpha", &uiAnimator::animAlpha)
      .field("affectedByBannerAd", &uiAnimator::affectedByBannerAd)
      .field("targetPosX", &uiAnimator::targetPosX)
      .field("targetPosY", &uiAnimator::targetPosY);
  kg::registerType<uiAnimForObjects>("uiAnimForObjects")
      .field("animScaleX", &uiAnimForObjects::animScaleX)
      .field("animScaleY", &uiAnimForObjects::animScaleY)
      .field("animScaleZ", &uiAnimForObjects::animScaleZ);
  kg::registerType<uiPingPongAnim>("uiPingPongAnim")
      .field("isFlipped", &uiPingPongAnim::isFlipped)
      .field("speedVal", &uiPingPongAnim::speedVal)
      .field("distanceVal", &uiPingPongAnim::distanceVal);
  kg::registerType<pingPongAnimObjects>("pingPongAnimObjects")
      .field("isFlipped", &pingPongAnimObjects::isFlipped)
      .field("x", &pingPongAnimObjects::x)
      .field("y", &pingPongAnimObjects::y)
      .field("z", &pingPongAnimObjects::z)
      .field("speed", &pingPongAnimObjects::speed)
      .field("distance", &pingPongAnimObjects::distance);
  kg::registerType<blinkingText>("blinkingText");
  // The vector is parsed by a custom function, which therefore also has to reject unknown keys
  // itself.
  kg::registerType<rotateObject>("rotateObject").configure([](rotateObject& r, const nlohmann::json& j) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() != "type" && it.key() != "rotationDir") throw std::runtime_error("has no field '" + it.key() + "'");
    }
    // Without this setting the vector stays zero, so the object only pulses and does not turn.
    if (j.contains("rotationDir")) {
      const auto& v = j.at("rotationDir");
      if (!v.is_array() || v.size() != 3) throw std::runtime_error("'rotationDir' must be [x, y, z] in degrees");
      r.rotationDir = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
  });
  kg::registerType<tooltipScript>("tooltipScript")
      .field("animAlpha", &tooltipScript::animAlpha)
      .field("animValue", &tooltipScript::animValue)
      .field("animTarget", &tooltipScript::animTarget)
      .op("toggleTooltip", &tooltipScript::toggleTooltip)
      .op("showTooltip", &tooltipScript::showTooltip)
      .op("hideTooltip", &tooltipScript::hideTooltip);
  kg::registerType<toggleOnEnabled>("toggleOnEnabled").configure(&readSource<toggleOnEnabled>);
  kg::registerType<setTextFromVariable>("setTextFromVariable").configure(&readSource<setTextFromVariable>);
  kg::registerType<particleOnPause>("particleOnPause");
  kg::registerType<fps>("fps").field("updateInterval", &fps::updateInterval);
}

}  // namespace keglaro
