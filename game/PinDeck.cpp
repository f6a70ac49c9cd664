// The lane's events and the pin deck's machinery: the first pin contact, fallen pins, the
// gutter and end triggers, the shot cycle of the pin setter, the lift and the sweeping bar,
// a fresh rack, and the sweeping bar's shadow.
#include <algorithm>
#include <cmath>

#include "game/mainScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "presentation/ExtensionMethods.h"

namespace keglaro {

using namespace ExtensionMethods;

namespace {
constexpr float kCyclePeriod = 0.006f;
constexpr float kPinLift = 7.0f;
constexpr float kSetterDown = 2.0f;
}  // namespace

void mainScript::onContactBegin(const kg::Contact& contact) {
  if (!contact.otherObject || !contact.otherObject->compareTag("pinTag") || hitStarted) return;
  kg::Random& random = *scene().services().random;
  if (!strikeSoundPlayed && soundEnabled) {
    if (totalFallenPins > 6) {
      playOneShot(onePinFallSound);
    } else {
      playOneShot(strikeSounds[static_cast<std::size_t>(random.range(0, 3))]);
      if (curShot == 0) playOneShot(strikeSounds[static_cast<std::size_t>(random.range(0, 3))]);
    }
    strikeSoundPlayed = true;
  }
  hitStarted = true;
  const kg::Vec3 ball = thisTransform->position();
  if (totalFallenPins == 0 && std::fabs(ball.x) > 0.4f && std::fabs(ball.x) < 1.5f) {
    for (kg::Rigidbody* pin : pinsRigidbodyArray) {
      pin->addExplosionForce(random.range(87.0f, 250.0f), ball, 11.0f, 3.0f, kg::ForceMode::Force);
    }
  }
}

void mainScript::onTriggerEnter(kg::Collider& other) {
  const std::string& name = other.gameObject().name();
  if (name == "endTrigger" && !ballReachedEnd) ballArrivedAtTheEnd();
  if (name == "gutterballTrigger") {
    enteredGutterballTrigger = true;
    ballGutterShadowObj->setActive(true);
  }
}

void mainScript::ballArrivedAtTheEnd() {
  ballReachedEnd = true;
  showScorecard();
  curTurnAnimTarget = 1;
  scorecardShowingFromArrow = false;
  wiperAnimatorComponent->setBool("swipeParameter", false);
  wiperAnimatorComponent->setBool("fallParameter", true);
  pinsUpDownAnimValue = 0;
  invokeRepeating("movePinSetterDownInvoke", 1.5f, kCyclePeriod);
  invokeRepeating("moveRemainingPinsUpInvoke", 2.5f, kCyclePeriod);
  invoke("gutterballSoundInvoke", 0.7f);
}

void mainScript::watchForAStrandedBall() {
  if (!shotStarted || ballReachedEnd) {
    ballRestTime = 0;
    return;
  }
  const kg::Vec3 p = thisTransform->position();
  const bool offTheTable = p.y < -8.0f || std::fabs(p.x) > 12.0f || p.z > 115.0f || p.z < -80.0f;
  const bool atRest = glm::length(thisRigidbody->velocity()) < 0.5f;
  ballRestTime = atRest ? ballRestTime + kg::Clock::kFixedDeltaTime : 0.0f;
  if (offTheTable || ballRestTime >= kStrandedBallSeconds) {
    ballRestTime = 0;
    ballArrivedAtTheEnd();
  }
}

void mainScript::gutterballSoundInvoke() {
  if (enteredGutterballTrigger && soundEnabled) playOneShot(gutterballSounds[0]);
}

void mainScript::fallTriggerOnExit(int pinName) {
  if (!needsIndex("fallTriggerOnExit", pinName, 10)) return;
  if (pinsUpDownAnimValue != 0.0f || fallenArray[static_cast<std::size_t>(pinName)] == 1) return;
  uiPinsDisplayObjArray[static_cast<std::size_t>(pinName)]->setActive(false);
  fallenArray[static_cast<std::size_t>(pinName)] = 1;
  ++totalFallenPins;
  if (totalFallenPins == 10 && soundEnabled) {
    kg::Random& random = *scene().services().random;
    if (curShot != 0) {
      playOneShot(spareCheersSounds[static_cast<std::size_t>(random.range(0, static_cast<int>(spareCheersSounds.size())))]);
    } else {
      playOneShot(strikeCheersSounds[static_cast<std::size_t>(random.range(0, static_cast<int>(strikeCheersSounds.size())))]);
    }
  }
}

void mainScript::movePinSetterDownInvoke() {
  pinSetterUpDownAnimValue -= 0.01f;
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinSetterUpDownAnimValue);
  if (pinSetterUpDownAnimValue <= 0.0f) {
    pinSetterUpDownAnimValue = 0;
    cancelInvoke("movePinSetterDownInvoke");
  }
}

void mainScript::movePinSetterUpInvoke() {
  pinSetterUpDownAnimValue += 0.01f;
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinSetterUpDownAnimValue);
  if (pinSetterUpDownAnimValue >= 1.0f) {
    pinSetterUpDownAnimValue = 1;
    cancelInvoke("movePinSetterUpInvoke");
  }
}

void mainScript::moveRemainingPinsUpInvoke() {
  if (!needsMatch("moveRemainingPinsUpInvoke")) return;
  if (pinsUpDownAnimValue == 0.0f) {
    for (std::size_t pin = 0; pin < 10; ++pin)
      if (fallenArray[pin] == 0) pinsRigidbodyArray[pin]->setKinematic(true);
    decideTerm();
  }
  pinsUpDownAnimValue += 0.01f;
  for (std::size_t pin = 0; pin < 10; ++pin)
    if (fallenArray[pin] == 0) SetPositionY(pinsArray[pin]->transform(), kPinLift * pinsUpDownAnimValue);
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinsUpDownAnimValue);
  if (pinsUpDownAnimValue >= 1.0f) {
    cancelInvoke("moveRemainingPinsUpInvoke");
    if (totalFallenPins == 10 || curShot != 0) {
      invoke("resetBall", 2.0f);
    } else {
      for (std::size_t pin = 0; pin < 10; ++pin) {
        if (fallenArray[pin] != 0) continue;
        pinsRigidbodyArray[pin]->setVelocity(kg::Vec3(0.0f));
        pinsRigidbodyArray[pin]->setAngularVelocity(kg::Vec3(0.0f));
        pinsArray[pin]->transform().setRotation(kg::Quat(1, 0, 0, 0));
        SetPositionY(pinsArray[pin]->transform(), kPinLift);
      }
      invokeRepeating("moveRemainingPinsDownInvoke", 2.0f, kCyclePeriod);
    }
    wiperSwipe();
  }
}

void mainScript::moveRemainingPinsDownInvoke() {
  if (!needsMatch("moveRemainingPinsDownInvoke")) return;
  pinsUpDownAnimValue -= 0.01f;
  for (std::size_t pin = 0; pin < 10; ++pin)
    if (fallenArray[pin] == 0) SetPositionY(pinsArray[pin]->transform(), kPinLift * pinsUpDownAnimValue);
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinsUpDownAnimValue);
  if (pinsUpDownAnimValue <= 0.0f) {
    pinsUpDownAnimValue = 0;
    cancelInvoke("moveRemainingPinsDownInvoke");
    pinSetterUpDownAnimValue = 0;
    invokeRepeating("movePinSetterUpInvoke", 0.2f, kCyclePeriod);
    for (std::size_t pin = 0; pin < 10; ++pin)
      if (fallenArray[pin] == 0) pinsRigidbodyArray[pin]->setKinematic(false);
    resetBall();
  }
}

void mainScript::moveAllPinsDownInvoke() {
  pinsUpDownAnimValue -= 0.01f;
  for (kg::GameObject* pin : pinsArray) SetPositionY(pin->transform(), kPinLift * pinsUpDownAnimValue);
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinsUpDownAnimValue);
  if (pinsUpDownAnimValue <= 0.0f) {
    pinsUpDownAnimValue = 0;
    cancelInvoke("moveAllPinsDownInvoke");
    pinSetterUpDownAnimValue = 0;
    invokeRepeating("movePinSetterUpInvoke", 0.2f, kCyclePeriod);
    for (std::size_t pin = 0; pin < 10; ++pin)
      if (fallenArray[pin] == 0) pinsRigidbodyArray[pin]->setKinematic(false);
  }
}

void mainScript::wiperSwipe() {
  wiperAnimatorComponent->setBool("fallParameter", false);
  wiperAnimatorComponent->setBool("swipeParameter", true);
}

void mainScript::resetPins() {
  if (!needsMatch("resetPins")) return;
  calculateFrameScores();
  const std::vector<int>& marks = strikeSpareArray[static_cast<std::size_t>(currentTurn)];
  if (static_cast<std::size_t>(curFrame) < marks.size() && marks[static_cast<std::size_t>(curFrame)] == 0) {
    calculateFrameScores();
  }
  totalFallenPins = 0;
  fallenArray = {};
  curShot = 0;
  for (std::size_t pin = 0; pin < 10; ++pin) {
    pinsArray[pin]->setActive(true);
    pinsRigidbodyArray[pin]->setVelocity(kg::Vec3(0.0f));
    pinsRigidbodyArray[pin]->setAngularVelocity(kg::Vec3(0.0f));
    pinsArray[pin]->transform().setRotation(kg::Quat(1, 0, 0, 0));
    pinsArray[pin]->transform().setPosition(pinPosArray[pin]);
    uiPinsDisplayObjArray[pin]->setActive(true);
    pinsRigidbodyArray[pin]->setKinematic(true);
    SetPositionY(pinsArray[pin]->transform(), kPinLift);
  }
  SetPositionY(*pinSetterObjTransform, 14.0f);
  pinsUpDownAnimValue = 1;
  cancelInvoke("moveAllPinsDownInvoke");
  invokeRepeating("moveAllPinsDownInvoke", 1.0f, kCyclePeriod);
}

void mainScript::wiperShadowStep() {
  const kg::Vec3 p = wiperShadowPosTargetTransform->position();
  if (p.y >= 9.65f) return;
  SetPositionZ(*wiperShadowObjTransform, p.z - 1.0f);
  SetScaleY(*wiperShadowObjTransform, 4.0f + (p.y - 1.8f) * 0.5f);
  wiperShadowObjRenderer->sharedMaterial()->color = {1, 1, 1, 1.0f - std::clamp((p.y - 1.8f) / 7.9f, 0.0f, 1.0f)};
}

}  // namespace keglaro
