/*
 * Shows the term banner: it springs up from nothing, holds, shrinks away and switches its object
 * off. showTerm takes the term from the static termToShow, which must be set first, and starts
 * bounce. From there repeating timers carry it on: bounceInvoke runs until the size settles, then
 * starts zoomOutInvoke, which ends the show. The timers change only bounceActualSize, and onFrame
 * copies it to the transform.
 */
#include "scoring/termScript.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/mainScript.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Widgets.h"
#include "ui/accessibilityOptions.h"

namespace keglaro {

int termScript::termToShow = 0;

namespace {
constexpr float kBounceDelay = 0.2f;
constexpr float kStepPeriod = 0.025f;
constexpr float kHoldSeconds = 1.0f;
constexpr float kZoomOutStep = 0.15f;
constexpr float kSettled = 0.0001f;
// With reduced motion: the time a bounced banner takes to settle (32 steps) and hold.
constexpr float kStillShowSeconds = 32 * kStepPeriod + kHoldSeconds;

void setScaleXY(kg::Transform& t, float s) {
  const kg::Vec3 scale = t.localScale();
  t.setLocalScale({s, s, scale.z});
}
}  // namespace

// Called from both onCreate and showTerm, so showing a term does not depend on onCreate having
// run; the first successful call makes later ones return at once. The particle system is optional
// and stays null when the parent or the child is not there.
void termScript::findParts() {
  if (rectTransform) return;
  rectTransform = &gameObject().requireRectTransform();
  uiImage = &gameObject().requireComponent<kg::Image>();
  kg::Transform* parent = transform().parent();
  if (parent) {
    if (kg::GameObject* particle = parent->gameObject().findChild("ParticleParent/Particle"))
      particleObjSystem = particle->getComponent<kg::ParticleSystem>();
  }
}

void termScript::onCreate() {
  findParts();
  setScaleXY(*rectTransform, 1.0f - mainScript::btnAnimValue);
}

void termScript::onFrame() { setScaleXY(*rectTransform, bounceActualSize); }

void termScript::showTerm() {
  findParts();
  // Timers left from a banner still on show would otherwise go on shrinking the new one and switch
  // it off early.
  cancelInvokes();
  // A negative termToShow turns into a huge unsigned number, so it fails the size test like one
  // that is too large, and texture 0 is used.
  const std::size_t term = static_cast<std::size_t>(termToShow) < termsTextures.size()
                               ? static_cast<std::size_t>(termToShow)
                               : 0;
  rectTransform->sizeDelta = termsTextureSize;
  setScaleXY(*rectTransform, bounceActualSize);
  uiImage->sprite = termsTextures[term];
  gameObject().setActive(true);
  bounce(1);
  // From scale 0 in the very next picture (the frame step has already run this frame).
  setScaleXY(*rectTransform, bounceActualSize);
  if (termToShow != kGutterTerm && particleObjSystem && !accessibilityOptions::reducedMotion) {
    particleObjSystem->clear();
    particleObjSystem->play();
  }
}

void termScript::bounce(int sizeEnd) {
  cancelInvoke("bounceInvoke");
  bounceEnd = sizeEnd;
  bounceActualSize = 0;
  bounceSizeAdd = 0.01f;
  if (accessibilityOptions::reducedMotion) {
    // No bounce: the banner stands at its size for as long as a bounced one shows, then goes.
    bounceActualSize = static_cast<float>(sizeEnd);
    bounceSizeAdd = 0;
    // The wait comes to 0.2 + 32 * 0.025 + 1.0 = 2 seconds, after which a single zoomOutInvoke
    // call ends the show.
    invokeRepeating("zoomOutInvoke", kBounceDelay + kStillShowSeconds, kStepPeriod);
    return;
  }
  invokeRepeating("bounceInvoke", kBounceDelay, kStepPeriod);
}

// A damped spring: each step adds a share of the distance still to go plus a share of the previous
// step, so the size can swing past its end before settling. The first step towards 1 is
// bounceConvert + 0.01 * bounceAccel. Once a step is below 0.0001 the hold begins.
void termScript::bounceInvoke() {
  const float change = (static_cast<float>(bounceEnd) - bounceActualSize) * bounceConvert + bounceSizeAdd * bounceAccel;
  bounceActualSize += change;
  bounceSizeAdd = change;
  if (std::fabs(change) < kSettled) {
    cancelInvoke("bounceInvoke");
    invokeRepeating("zoomOutInvoke", kHoldSeconds, kStepPeriod);
  }
}

void termScript::zoomOutInvoke() {
  // From size 1 the steps run 0.85, 0.70 and so on to 0.10, and the seventh goes below zero and
  // ends the show. With reduced motion, -1 ends it on the first call, with no shrinking seen.
  bounceActualSize = accessibilityOptions::reducedMotion ? -1.0f : bounceActualSize - kZoomOutStep;
  if (bounceActualSize < 0) {
    bounceActualSize = 0;
    cancelInvoke("zoomOutInvoke");
    gameObject().setActive(false);
  }
}

void termScript::cancelInvokes() {
  cancelInvoke("bounceInvoke");
  cancelInvoke("zoomOutInvoke");
}

// The names bounceInvoke and zoomOutInvoke are the same strings the timer calls use, so renaming
// one means changing both places.
void registerTermScript() {
  kg::registerType<termScript>("termScript")
      .op("bounceInvoke", &termScript::bounceInvoke)
      .op("zoomOutInvoke", &termScript::zoomOutInvoke)
      .op("showTerm", &termScript::showTerm)
      .op("cancelInvokes", &termScript::cancelInvokes)
      .field("bounceActualSize", &termScript::bounceActualSize)
      .field("bounceAccel", &termScript::bounceAccel)
      .field("bounceConvert", &termScript::bounceConvert)
      .configure([](termScript& t, const nlohmann::json& j) {
        if (j.contains("termsTextures")) {
          const auto list = j.at("termsTextures").get<std::vector<std::string>>();
          // Extra names in the list are ignored, and a shorter list leaves the remaining textures
          // as they were.
          for (std::size_t k = 0; k < list.size() && k < t.termsTextures.size(); ++k) t.termsTextures[k] = list[k];
        }
        if (j.contains("termsTextureSize")) {
          const auto size = j.at("termsTextureSize").get<std::vector<float>>();
          // A size without exactly two numbers is ignored and the current one kept.
          if (size.size() == 2) t.termsTextureSize = {size[0], size[1]};
        }
        if (j.contains("bounceAccel")) t.bounceAccel = j.at("bounceAccel").get<float>();
        if (j.contains("bounceConvert")) t.bounceConvert = j.at("bounceConvert").get<float>();
      });
}

}  // namespace keglaro
