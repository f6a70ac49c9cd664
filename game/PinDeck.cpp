// The lane's events and the pin deck's machinery: the first pin contact, fallen pins, the
// gutter and end triggers, the shot cycle of the pin setter, the lift and the sweeping bar,
// a fresh rack, and the sweeping bar's shadow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/mainScript.h"
#include "game/ShotCycle.h"
#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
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
// Each tick moves an animation value by 0.01, so a full travel between 0 and 1 takes about 100
// ticks, or 0.6 s.
constexpr float kCyclePeriod = 0.006f;
constexpr float kPinLift = 7.0f;
// Height of the setter at value 0; at value 1 it stands at 2 + 7 = 9.
constexpr float kSetterDown = 2.0f;
constexpr float kRackAfterSweepDelay = 2.2f;  // the bar's sweep lasts 2 s
// A pin that leaves its fall trigger counts as down only once it has tipped this far from
// upright or left the deck; one that wobbled or slid and still stands is standing.
constexpr float kFallenTiltCos = 0.8660254f;  // cos 30 degrees
constexpr float kDeckHalfWidth = 4.15f;       // the lane's edges; beyond them the gutters
constexpr float kDeckEndZ = 95.0f;            // the pit's edge
constexpr float kBelowDeckY = -0.3f;
// The pit's floor lies 3.5 below the deck: a pin whose base, or the ball whose centre, is this
// low past the pit's edge has come down there and can never reach the deck again.
constexpr float kPitRestPinY = -2.5f;
constexpr float kPitRestBallY = -2.0f;
constexpr float kPitRestZ = kDeckEndZ + 0.5f;
// Drag (linear and angular, per second) of the pit's padding: a pin rolling across the floor
// stops within half a second.
constexpr float kPitDrag = 8.0f;

std::string fixed2(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}
}  // namespace

// The y of a pin's up direction is the cosine of its tilt: at 25 degrees it is 0.91 and the pin
// stands, at 35 degrees it is 0.82 and the pin is down. Being off the deck counts as down even for
// an upright pin. The index is not checked here, so callers must pass 0 to 9.
bool mainScript::pinIsDown(int pin) const {
  const kg::Transform& t = pinsArray[static_cast<std::size_t>(pin)]->transform();
  const kg::Vec3 p = t.position();
  const bool offDeck = p.y < kBelowDeckY || std::fabs(p.x) > kDeckHalfWidth || p.z > kDeckEndZ;
  return offDeck || t.up().y < kFallenTiltCos;
}

// Leaving the trigger is only a hint. A pin that is down is counted now, and one still upright is
// flagged for watchPinsLeftStanding, which can count it later in the same shot.
void mainScript::pinLeftFallTrigger(int pinName) {
  if (pinName < 0 || pinName > 9) {
    kg::logWarning("pin " + std::to_string(pinName) + " left a fall trigger: pins are 0 to 9; ignored");
    return;
  }
  if (pinIsDown(pinName)) {
    fallTriggerOnExit(pinName);
  } else {
    pinsLeftStanding[static_cast<std::size_t>(pinName)] = true;  // watched until it falls or is counted
  }
}

void mainScript::watchPinsLeftStanding() {
  for (int pin = 0; pin < 10; ++pin) {
    const std::size_t k = static_cast<std::size_t>(pin);
    if (!pinsLeftStanding[k]) continue;
    // The lift value leaves 0 on the first lifting tick, and from then on fallTriggerOnExit would
    // ignore the pin too.
    if (pinsUpDownAnimValue != 0.0f || fallenArray[k] == 1) {
      pinsLeftStanding[k] = false;  // the count is final, or it was counted anyway
    } else if (pinIsDown(pin)) {
      pinsLeftStanding[k] = false;
      fallTriggerOnExit(pin);
    }
  }
}

// Drag is written on every call, in both directions, so a pin or ball taken out of the pit gets
// its own drag back without a separate step. Both tests must hold: a pin at z 96 and y -3 is
// slowed, while one at z 96 and y -1 is still falling and keeps its normal drag.
void mainScript::settleThePit() {
  auto settle = [](kg::Rigidbody& body, bool inPit, float drag, float angularDrag) {
    body.setDrag(inPit ? kPitDrag : drag);
    body.setAngularDrag(inPit ? kPitDrag : angularDrag);
  };
  for (std::size_t pin = 0; pin < 10; ++pin) {
    const kg::Vec3 p = pinsArray[pin]->transform().position();
    settle(*pinsRigidbodyArray[pin], p.z > kPitRestZ && p.y < kPitRestPinY, pinDrag, pinAngularDrag);
  }
  const kg::Vec3 b = thisTransform->position();
  settle(*thisRigidbody, b.z > kPitRestZ && b.y < kPitRestBallY, ballDrag, ballAngularDrag);
}

// The event log is optional; without one the event is dropped and play is unaffected.
void mainScript::logGameEvent(std::string_view kind, const std::string& text) {
  if (kg::EventLog* events = scene().services().events) events->add(kind, text);
}

// Reads the velocity and position at the moment of the call, so it must run after the ball has
// been given its speed. The slot is the zero-based turn.
void mainScript::logThrow(bool byComputer) {
  const kg::Vec3 v = thisRigidbody->velocity();
  logGameEvent("throw", "slot " + std::to_string(currentTurn) + (byComputer ? " cpu" : " person") + " velocity " +
                            fixed2(v.x) + " " + fixed2(v.y) + " " + fixed2(v.z) + " x " +
                            fixed2(thisTransform->position().x) + " spin " +
                            (byComputer ? std::string("none") : (spinAfterThrow ? "steer " : "hook ") + fixed2(spinValue)));
}

// While hitStarted is set, further pin contacts end here, so the sound, the log entry and the push
// below belong to the first contact alone.
void mainScript::onContactBegin(const kg::Contact& contact) {
  if (!contact.otherObject || !contact.otherObject->compareTag("pinTag") || hitStarted) return;
  kg::Random& random = *scene().services().random;
  if (!strikeSoundPlayed && soundEnabled) {
    // With seven or more pins already down at most three remain, and a single-pin sound replaces
    // the crash. Otherwise a first ball plays two strike sounds on top of each other, drawn
    // separately, so they may be the same one.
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
  logGameEvent("contact", contact.otherObject->name() + " ball " + fixed2(ball.x) + " " + fixed2(ball.y) + " " +
                              fixed2(ball.z) + " speed " + fixed2(glm::length(thisRigidbody->velocity())));
  // Helps a ball that meets a full rack off centre: at x 0.9 the pins are pushed, at 0.2 or 1.6
  // they are not. Each pin draws its own force, so equal hits scatter differently.
  if (totalFallenPins == 0 && std::fabs(ball.x) > 0.4f && std::fabs(ball.x) < 1.5f) {
    for (kg::Rigidbody* pin : pinsRigidbodyArray) {
      pin->addExplosionForce(random.range(87.0f, 250.0f), ball, 11.0f, 3.0f, kg::ForceMode::Force);
    }
  }
}

void mainScript::onTriggerEnter(kg::Collider& other) {
  const std::string& name = other.gameObject().name();
  // Only a ball in play starts the shot cycle (not one still rolling when the match was left).
  if (name == "endTrigger" && !ballReachedEnd && shotStarted) ballArrivedAtTheEnd();
  // Only notes the gutter; the sound waits for gutterballSoundInvoke, which reads this flag after
  // the ball has arrived.
  if (name == "gutterballTrigger") {
    enteredGutterballTrigger = true;
    ballGutterShadowObj->setActive(true);
  }
}

// Common start of the pin cycle for the end trigger and for a stranded ball. Setting
// ballReachedEnd first makes both callers' checks fail afterwards, so one ball starts one cycle.
void mainScript::ballArrivedAtTheEnd() {
  ballReachedEnd = true;
  showScorecard();
  curTurnAnimTarget = 1;
  scorecardShowingFromArrow = false;
  wiperAnimatorComponent->setBool("swipeParameter", false);
  wiperAnimatorComponent->setBool("fallParameter", true);
  // Zero keeps falling pins countable until the lift begins, and lets the first lifting tick
  // recognise itself.
  pinsUpDownAnimValue = 0;
  // The setter starts down at 1.5 s and needs about 0.6 s, so it is in place near 2.1 s, before
  // the lift at 2.5 s.
  invokeRepeating(shotCycle::movePinSetterDown, 1.5f, kCyclePeriod);
  invokeRepeating(shotCycle::moveRemainingPinsUp, 2.5f, kCyclePeriod);
  invoke(shotCycle::gutterballSound, 0.7f);
}

// Must run once per physics step, because each call adds one fixed step to the rest time.
void mainScript::watchForAStrandedBall() {
  watchPinsLeftStanding();
  // The flag gives one log entry per throw and is cleared once shotStarted drops.
  if (shotStarted && !throwLogged) {
    throwLogged = true;
    if (!aiPlaying) logThrow(false);  // the computer's throw is logged where it throws
  }
  if (!shotStarted) throwLogged = false;
  if (!shotStarted || ballReachedEnd) {
    ballRestTime = 0;
    return;
  }
  const kg::Vec3 p = thisTransform->position();
  // Bounds well outside the lane: a ball beyond them is given up at once, without waiting for it
  // to come to rest.
  const bool offTheTable = p.y < -8.0f || std::fabs(p.x) > 12.0f || p.z > 115.0f || p.z < -80.0f;
  const bool atRest = glm::length(thisRigidbody->velocity()) < 0.5f;
  // A single step at speed 0.5 or more starts the count again, so only unbroken rest adds up to
  // kStrandedBallSeconds.
  ballRestTime = atRest ? ballRestTime + kg::Clock::kFixedDeltaTime : 0.0f;
  if (offTheTable || ballRestTime >= kStrandedBallSeconds) {
    ballRestTime = 0;
    ballArrivedAtTheEnd();
  }
}

void mainScript::gutterballSoundInvoke() {
  if (enteredGutterballTrigger && soundEnabled) playOneShot(gutterballSounds[0]);
}

// The one place where a pin is counted. The fallenArray test stops a second count for the same
// pin, and the lift test keeps pins moved by the setter from being taken for falls.
void mainScript::fallTriggerOnExit(int pinName) {
  if (!needsIndex("fallTriggerOnExit", pinName, 10)) return;
  if (pinsUpDownAnimValue != 0.0f || fallenArray[static_cast<std::size_t>(pinName)] == 1) return;
  uiPinsDisplayObjArray[static_cast<std::size_t>(pinName)]->setActive(false);
  fallenArray[static_cast<std::size_t>(pinName)] = 1;
  ++totalFallenPins;
  logGameEvent("pinFall", "pin" + std::to_string(pinName) + " down " + std::to_string(totalFallenPins));
  if (totalFallenPins == 10 && soundEnabled) {
    kg::Random& random = *scene().services().random;
    // The tenth pin on the first ball is a strike. Seven pins and then three also make ten, but
    // with curShot at 1, so the spare cheers play.
    if (curShot != 0) {
      playOneShot(spareCheersSounds[static_cast<std::size_t>(random.range(0, static_cast<int>(spareCheersSounds.size())))]);
    } else {
      playOneShot(strikeCheersSounds[static_cast<std::size_t>(random.range(0, static_cast<int>(strikeCheersSounds.size())))]);
    }
  }
}

// Runs the value from 1 to 0, taking the setter from height 9 to 2. Repeated float steps may miss
// 0 slightly, hence the comparison with <= and the exact value set before the timer stops itself.
void mainScript::movePinSetterDownInvoke() {
  pinSetterUpDownAnimValue -= 0.01f;
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinSetterUpDownAnimValue);
  if (pinSetterUpDownAnimValue <= 0.0f) {
    pinSetterUpDownAnimValue = 0;
    cancelInvoke(shotCycle::movePinSetterDown);
  }
}

void mainScript::movePinSetterUpInvoke() {
  pinSetterUpDownAnimValue += 0.01f;
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinSetterUpDownAnimValue);
  if (pinSetterUpDownAnimValue >= 1.0f) {
    pinSetterUpDownAnimValue = 1;
    cancelInvoke(shotCycle::movePinSetterUp);
  }
}

// Lifts the standing pins with the setter and leaves the fallen ones lying for the bar. At the top
// it chooses how the shot continues.
void mainScript::moveRemainingPinsUpInvoke() {
  if (!needsMatch("moveRemainingPinsUpInvoke")) return;
  // True on the first tick only, so decideTerm runs once per lift. The standing pins become
  // kinematic before they are moved, which keeps physics from pulling against the setter.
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
    cancelInvoke(shotCycle::moveRemainingPinsUp);
    // A cleared rack or a second ball needs no pins put back, so only resetBall is due. After
    // seven pins on a first ball, the other three are straightened and lowered again.
    if (totalFallenPins == 10 || curShot != 0) {
      invoke(shotCycle::resetBall, 2.0f);
    } else {
      // Pins are set upright and still while held up, so they land standing. Only the height is
      // written, so a pin that had slid comes down where it had slid to.
      for (std::size_t pin = 0; pin < 10; ++pin) {
        if (fallenArray[pin] != 0) continue;
        pinsRigidbodyArray[pin]->setVelocity(kg::Vec3(0.0f));
        pinsRigidbodyArray[pin]->setAngularVelocity(kg::Vec3(0.0f));
        pinsArray[pin]->transform().setRotation(kg::Quat(1, 0, 0, 0));
        SetPositionY(pinsArray[pin]->transform(), kPinLift);
      }
      // The wait of 2 s matches the bar's sweep, which starts just below, so the pins stay up
      // until it has passed.
      invokeRepeating(shotCycle::moveRemainingPinsDown, 2.0f, kCyclePeriod);
    }
    wiperSwipe();
  }
}

// The lift in reverse, for the same standing pins. The value must start at 1, where the lift
// leaves it.
void mainScript::moveRemainingPinsDownInvoke() {
  if (!needsMatch("moveRemainingPinsDownInvoke")) return;
  pinsUpDownAnimValue -= 0.01f;
  for (std::size_t pin = 0; pin < 10; ++pin)
    if (fallenArray[pin] == 0) SetPositionY(pinsArray[pin]->transform(), kPinLift * pinsUpDownAnimValue);
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinsUpDownAnimValue);
  if (pinsUpDownAnimValue <= 0.0f) {
    pinsUpDownAnimValue = 0;
    cancelInvoke(shotCycle::moveRemainingPinsDown);
    // The setter is down at this point; starting its own value from 0 makes the climb begin at
    // height 2 without a jump.
    pinSetterUpDownAnimValue = 0;
    invokeRepeating(shotCycle::movePinSetterUp, 0.2f, kCyclePeriod);
    // Physics takes the pins back only once they are at deck height; released earlier, they would
    // drop.
    for (std::size_t pin = 0; pin < 10; ++pin)
      if (fallenArray[pin] == 0) pinsRigidbodyArray[pin]->setKinematic(false);
    resetBall();
  }
}

// Lowers a fresh rack, so it moves all ten pins without asking which fell. Unlike
// moveRemainingPinsDownInvoke it leaves the ball alone.
void mainScript::moveAllPinsDownInvoke() {
  pinsUpDownAnimValue -= 0.01f;
  for (kg::GameObject* pin : pinsArray) SetPositionY(pin->transform(), kPinLift * pinsUpDownAnimValue);
  SetPositionY(*pinSetterObjTransform, kSetterDown + kPinLift * pinsUpDownAnimValue);
  if (pinsUpDownAnimValue <= 0.0f) {
    pinsUpDownAnimValue = 0;
    cancelInvoke(shotCycle::moveAllPinsDown);
    pinSetterUpDownAnimValue = 0;
    invokeRepeating(shotCycle::movePinSetterUp, 0.2f, kCyclePeriod);
    for (std::size_t pin = 0; pin < 10; ++pin)
      if (fallenArray[pin] == 0) pinsRigidbodyArray[pin]->setKinematic(false);
  }
}

// The opposite pair of settings to those in ballArrivedAtTheEnd, so the two animator flags are not
// left on together.
void mainScript::wiperSwipe() {
  wiperAnimatorComponent->setBool("fallParameter", false);
  wiperAnimatorComponent->setBool("swipeParameter", true);
}

// The finished rack's frames are scored where the ball is recorded (scoring::recordBall), before
// this is called, so a fresh rack only puts the pins back.
void mainScript::resetPins() {
  // The refusal comes before any change, so without a match the pins and counts stay as they are.
  if (!needsMatch("resetPins")) return;
  totalFallenPins = 0;
  fallenArray = {};
  pinsLeftStanding = {};
  curShot = 0;
  for (std::size_t pin = 0; pin < 10; ++pin) {
    pinsArray[pin]->setActive(true);
    pinsRigidbodyArray[pin]->setVelocity(kg::Vec3(0.0f));
    pinsRigidbodyArray[pin]->setAngularVelocity(kg::Vec3(0.0f));
    pinsArray[pin]->transform().setRotation(kg::Quat(1, 0, 0, 0));
    // The stored spot supplies x and z; the height is replaced below, so the rack hangs 7 above
    // the deck until it is lowered.
    pinsArray[pin]->transform().setPosition(pinPosArray[pin]);
    uiPinsDisplayObjArray[pin]->setActive(true);
    pinsRigidbodyArray[pin]->setKinematic(true);
    SetPositionY(pinsArray[pin]->transform(), kPinLift);
  }
  // Parks the setter above its usual top of 9. The first lowering tick then places it by formula,
  // at 2 + 7 * 0.99 = 8.93.
  SetPositionY(*pinSetterObjTransform, 14.0f);
  // A value of 1 marks the rack as raised, so pins leaving a trigger because they were moved here
  // are not counted as fallen.
  pinsUpDownAnimValue = 1;
  // Cancelling first keeps one lowering timer; two running together would lower the rack at double
  // speed.
  cancelInvoke(shotCycle::moveAllPinsDown);
  invokeRepeating(shotCycle::moveAllPinsDown, 1.0f, kCyclePeriod);
}

// Every timer is stopped before the rack is rebuilt, because one left from the last ball could
// still lift pins or reset the ball.
void mainScript::setRackAtRest() {
  for (std::string_view timer : shotCycle::everything) cancelInvoke(timer);
  // A fresh rack held up while the sweeping bar goes home, then lowered onto the deck.
  resetPins();
  // Replaces the 1 s delay that resetPins has just set with the longer one, so the pins come down
  // after the bar's 2 s sweep.
  cancelInvoke(shotCycle::moveAllPinsDown);
  invokeRepeating(shotCycle::moveAllPinsDown, kRackAfterSweepDelay, kCyclePeriod);
  thisRigidbody->setVelocity(kg::Vec3(0.0f));
  thisRigidbody->setAngularVelocity(kg::Vec3(0.0f));
  thisTransform->setPosition(ballStartPos);
  ballGutterShadowObj->setActive(false);
}

// The shadow grows and fades as the bar rises. At height 1.8 the scale is 4 and the shadow is
// opaque; at 5.75 the scale is 5.975 and the opacity 0.5. From 9.65 up it is left as it was, by
// then nearly invisible.
void mainScript::wiperShadowStep() {
  const kg::Vec3 p = wiperShadowPosTargetTransform->position();
  if (p.y >= 9.65f) return;
  SetPositionZ(*wiperShadowObjTransform, p.z - 1.0f);
  SetScaleY(*wiperShadowObjTransform, 4.0f + (p.y - 1.8f) * 0.5f);
  wiperShadowObjRenderer->sharedMaterial()->color = {1, 1, 1, 1.0f - std::clamp((p.y - 1.8f) / 7.9f, 0.0f, 1.0f)};
}

}  // namespace keglaro
