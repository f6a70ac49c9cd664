#include "game/KeyboardPlay.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "game/mainScript.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace keglaro {

namespace {

bool anyHeld(const kg::Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.keyHeld(k)) return true;
  return false;
}
bool anyPressed(const kg::Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.keyPressed(k)) return true;
  return false;
}
bool anyReleased(const kg::Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.keyReleased(k)) return true;
  return false;
}

// The throw key: Space or the gamepad's A.
constexpr std::initializer_list<const char*> kThrowKeys = {"space", "pad-a"};
// What a tap does on the help and the scorecard.
constexpr std::initializer_list<const char*> kGoOnKeys = {"return", "keypad-enter", "space", "pad-a"};
constexpr float kStickDeadZone = 0.25f;

}  // namespace

void addKeyboardPlay(kg::Scene& scene) {
  kg::GameObject* ball = scene.tryFind("ball");
  if (!ball || !ball->getComponent<mainScript>() || ball->getComponent<KeyboardPlay>()) return;
  ball->addComponent<KeyboardPlay>();
}

void KeyboardPlay::onStart() { game_ = gameObject().getComponent<mainScript>(); }

float KeyboardPlay::power() const {
  if (!charging_) return 0.0f;
  return std::clamp((scene().clock().time() - chargeStart_) / kFullPowerSeconds, 0.0f, 1.0f);
}

float KeyboardPlay::direction() const {
  const kg::Input& in = *scene().services().input;
  float d = 0.0f;
  if (anyHeld(in, {"left", "pad-dpleft"})) d -= 1.0f;
  if (anyHeld(in, {"right", "pad-dpright"})) d += 1.0f;
  const float stick = in.axis("pad-leftx");
  if (d == 0.0f && std::fabs(stick) > kStickDeadZone) d = stick;
  return std::clamp(d, -1.0f, 1.0f);
}

void KeyboardPlay::onFrame() {
  if (!game_) return;
  mainScript& m = *game_;
  const kg::Input& in = *scene().services().input;
  const std::string& screen = mainScript::curScreen;
  const bool inMatch = screen == "InGame" && !m.bGamePaused && !m.bGameComplete && !m.bBallSelectionActive;

  // In the match the arrows are the ball's; on every other screen they move the focus ring.
  if (kg::EventSystem* events = kg::EventSystem::current(scene())) events->keyNavigation = !inMatch;

  if (screen == "Help") showHelpFor(in.lastDevice());
  if (screen == "Help" && anyPressed(in, kGoOnKeys)) {
    m.backButtonFunctions();  // what a tap on the help does
    return;
  }
  if ((screen == "InGame" || screen == "Pause") && anyPressed(in, {"p", "pad-start"})) {
    charging_ = false;
    m.backButtonFunctions();  // pauses in the match, resumes on the pause screen
    return;
  }
  if (!inMatch || m.aiPlaying) {
    charging_ = false;
    return;
  }
  // The scorecard after a ball goes away as a tap in the lower part of the screen sends it.
  if (m.scorecardActive && !m.ballReachedEnd && m.scorecardAnimValue < 0.02f && anyPressed(in, kGoOnKeys)) {
    m.hideScorecard();
    return;
  }
  const float dt = scene().clock().deltaTime();
  if (m.shotStarted) {
    charging_ = false;
    steer(dt);
  } else {
    aimAndThrow(dt, scene().clock().time());
  }
}

void KeyboardPlay::showHelpFor(kg::InputDevice device) {
  kg::GameObject* obj = scene().tryFind("Canvas/Help/Texts");
  kg::Text* text = obj ? obj->getComponent<kg::Text>() : nullptr;
  if (!text) return;
  if (!touchHelpKept_) {
    touchHelp_ = text->text;
    touchHelpKept_ = true;
  }
  const char* wanted = nullptr;
  switch (device) {
    case kg::InputDevice::Pointer: wanted = touchHelp_.c_str(); break;
    case kg::InputDevice::Keyboard:
      wanted = "LEFT / RIGHT: SLIDE THE BALL\n\nHOLD SPACE, LET GO TO THROW\n\nLEFT / RIGHT AS IT ROLLS: CURVE IT\n\n"
               "P: PAUSE\n\nPRESS ENTER TO START";
      break;
    case kg::InputDevice::Gamepad:
      wanted = "D-PAD: SLIDE THE BALL\n\nHOLD A, LET GO TO THROW\n\nD-PAD AS IT ROLLS: CURVE IT\n\n"
               "START: PAUSE\n\nPRESS A TO START";
      break;
  }
  if (text->text != wanted) text->text = wanted;
}

void KeyboardPlay::aimAndThrow(float dt, float now) {
  mainScript& m = *game_;
  const kg::Input& in = *scene().services().input;
  const bool ready = !m.scorecardActive && m.pinsUpDownAnimValue == 0.0f;
  if (!ready) {
    charging_ = false;
    return;
  }
  // Slide the ball, turning it as the finger's drag does.
  if (const float d = direction(); d != 0.0f) {
    const float x0 = m.thisTransform->position().x;
    const float x = std::clamp(x0 + d * kSlideSpeed * dt, -mainScript::ballOffsetLimit, mainScript::ballOffsetLimit);
    kg::Vec3 p = m.thisTransform->position();
    p.x = x;
    m.thisTransform->setPosition(p);
    m.innerMeshTransform->setRotation(kg::quatFromEuler({0, 0, -(x - x0) * 50.0f}) * m.innerMeshTransform->rotation());
  }
  if (anyPressed(in, kThrowKeys)) {
    charging_ = true;
    chargeStart_ = now;
  }
  if (charging_ && anyReleased(in, kThrowKeys)) {
    const float p = power();
    charging_ = false;
    // The swipe a finger would make for this power: straight up, two bands long, quicker for
    // more power; throwTheBall turns it into speed exactly as it does a finger's.
    const float band = m.TAP_RECT_HEIGHT;
    m.tapStartPos = {m.screenWidth * 0.5f, band * 0.5f};
    m.tapEndPos = {m.screenWidth * 0.5f, band * 2.5f};
    m.tapEndTime = now;
    m.tapStartTime = now - (1.0f - 0.9f * p);
    if (!m.spinAfterThrow) m.spinValue = 0;  // no hook in a key's throw until one is drawn
    m.throwTheBall();
  }
}

void KeyboardPlay::steer(float dt) {
  mainScript& m = *game_;
  const float d = direction();
  if (d == 0.0f) return;
  if (m.spinAfterThrow) {
    kg::Vec3 v = m.thisRigidbody->velocity();
    v.x += d * kSteerAcceleration * dt;
    m.thisRigidbody->setVelocity(v);
  } else {
    // The controller pushes the ball by the hook every frame; the keys and the stick draw it.
    m.spinValue = std::clamp(m.spinValue + d * kHookRate * dt, -kMaxHook, kMaxHook);
  }
}

}  // namespace keglaro
