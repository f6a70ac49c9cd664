// Aim, throw and spin: the gesture on the approach, the throw's speed and direction, the two
// spin modes, and the steps that follow the ball (camera rig, view angle, shadow).
#include <algorithm>
#include <cmath>

#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "presentation/ExtensionMethods.h"
#include "storage/PrefKeys.h"

namespace keglaro {

using namespace ExtensionMethods;

namespace {
// The finger's drag and steer were tuned at 60 frames a second: a pixel of finger travel moves
// the ball by the same amount at any frame rate, as much as it did in one 1/60 s frame there.
constexpr float kTuningFrame = 1.0f / 60.0f;
// One drag step is at most 50 pixels per 1/60 s of frame: a fast flick is cut the same at any rate.
float dragStepLimit(float dt) { return 50.0f * dt / kTuningFrame; }
}  // namespace

void mainScript::inGameInputStep() {
  const kg::Input& input = *scene().services().input;
  const kg::Vec2 p = input.pointerPosition();
  const float x = p.x, y = p.y;
  const bool pressed = input.pointerPressed();
  const bool held = input.pointerHeld();
  const bool released = input.pointerReleased();
  const float t = scene().clock().time();
  const float dt = scene().clock().deltaTime();
  const float W = screenWidth, H = TAP_RECT_HEIGHT, S = pauseBtnSize;

  // 1. Press.
  if (pressed) {
    if (!(x <= S && y <= S) && y < H) {
      tapStarted = true;
      prevX = x;
      tapStartPos = p;
      tapStartTime = t;
    }
    if (!spinAfterThrow) spinTouchStartX = spinTouchMinX = spinTouchMaxX = x;
  }

  // 2. Double tap on the ball opens ball selection.
  if (released) {
    if (tapStarted && t - doubleTapFirstTapTime < 0.3f && glm::distance(tapStartPos, p) < 20.0f) {
      const kg::Ray ray = cameraObjCamera->screenPointToRay(p);
      if (scene().services().physics->raycast(ray.origin, ray.direction, rayHit, 100.0f) && rayHit.collider &&
          rayHit.collider->gameObject().name() == "ball") {
        switchScreen("BallSelect");
        doThisAfterAnim("showBallSelection");
        tapStarted = false;
        bBallSelectionActive = true;
      }
    }
    doubleTapFirstTapTime = t;
  }

  // 3. The finger trail and the hook's extremes.
  if (!shotStarted && tapStarted && !spinAfterThrow && held) {
    touchTrailObjTransform->setPosition(cameraObjCamera->screenToWorldPoint({x, y, 5.0f}));
    spinTouchMinX = std::min(spinTouchMinX, x);
    spinTouchMaxX = std::max(spinTouchMaxX, x);
  }

  // 4. Release above the band throws.
  if (released && tapStarted) {
    if (y > H) {
      tapEndPos = p;
      tapEndTime = t;
      if (!spinAfterThrow) {
        const float s = spinTouchStartX, mn = spinTouchMinX, mx = spinTouchMaxX, e = x;
        if (mn < e && mn < s) {
          tapEndPos.x = mn;
          spinValue = (e - mn) / W * 20.0f;
        } else if (mx > s && mx > e) {
          tapEndPos.x = mx;
          spinValue = (e - mx) / W * 20.0f;
        } else if (mn == s || mx == s) {
          spinValue = 0;
        }
      }
      throwTheBall();
    }
    tapStarted = false;
  }

  // 5. Before the throw: slide the ball, or throw early in spin-after mode.
  if (!shotStarted && tapStarted) {
    if (y < H && held) {
      curX = x;
      if (curX != prevX) {
        const float limit = dragStepLimit(dt);
        const float d = std::clamp(curX - prevX, -limit, limit);
        AddPosition(*thisTransform, d * 500.0f / W * kTuningFrame, 0, 0);
        const float bx = thisTransform->position().x;
        if (bx > -ballOffsetLimit && bx < ballOffsetLimit) {
          innerMeshTransform->setRotation(kg::quatFromEuler({0, 0, -(d * 25000.0f / W * kTuningFrame)}) *
                                          innerMeshTransform->rotation());
        }
        prevX = curX;
      }
      const float bx = thisTransform->position().x;
      if (bx > ballOffsetLimit) SetPositionX(*thisTransform, ballOffsetLimit);
      if (bx < -ballOffsetLimit) SetPositionX(*thisTransform, -ballOffsetLimit);
    }
    if (spinAfterThrow && y - tapStartPos.y > H) {
      tapEndPos = p;
      tapEndTime = t;
      throwTheBall();
    }
  }

  // 6. After the throw: steer, or the hook's constant push.
  if (shotStarted) {
    if (spinAfterThrow) {
      if (pressed) prevX = x;
      if (held) {
        curX = x;
        if (curX != prevX) {
          kg::Vec3 v = thisRigidbody->velocity();
          const float limit = dragStepLimit(dt);
          v.x += std::clamp(curX - prevX, -limit, limit) * 800.0f / W * kTuningFrame;
          thisRigidbody->setVelocity(v);
          prevX = curX;
        }
      }
    } else {
      kg::Vec3 v = thisRigidbody->velocity();
      v.x += spinValue * dt;
      thisRigidbody->setVelocity(v);
    }
  }
}

void mainScript::throwTheBall() {
  if (!needsBallInPlay("throwTheBall")) return;
  if (shotStarted || pinsUpDownAnimValue != 0.0f) return;
  shootForce = tapEndPos.y - tapStartPos.y;
  if (shootForce < static_cast<float>(forceCancel)) return;
  tapStarted = false;
  strikeSoundPlayed = false;
  shotStarted = true;
  hitStarted = ballReachedEnd = enteredGutterballTrigger = false;

  ++totalThrowsVal;
  scene().services().prefs->setInt(keys::totalThrowsVal, totalThrowsVal);

  const float base = 20.0f + (shootForce / TAP_RECT_HEIGHT) * static_cast<float>(SHOOT_FORCE);
  const float T = std::min(tapEndTime - tapStartTime, 1.0f);
  const float r = scene().services().random->range(0.5f, 1.0f);
  tapEndDuration = r * std::fabs(T - 1.0f);
  shootForce = std::clamp(base * tapEndDuration, static_cast<float>(minForce), static_cast<float>(maxForce));
  shootAngle = (tapEndPos.x - tapStartPos.x) / screenWidth;
  thisRigidbody->setVelocity({shootAngle * static_cast<float>(MAX_SHOOT_ANGLE), 0, shootForce});

  ballRollingAudioSource->setVolume(soundEnabled ? 1.0f : 0.0f);
  ballRollingAudioSource->play();
}

void mainScript::onPhysicsStep() {
  const kg::Vec3 v = thisRigidbody->velocity();
  const float speed = glm::length(v);
  if (speed > 0.2f) {
    innerMeshTransform->setRotation(kg::quatFromEuler({v.z * 1.5f, 0, -v.x * 1.5f}) * innerMeshTransform->rotation());
  }
  if (!ballReachedEnd && thisTransform->position().y > 1.0f) SetPositionY(*thisTransform, 1.0f);
  if (soundEnabled && speed > 0.001f) ballRollingAudioSource->setVolume(std::clamp(speed / 20.0f, 0.0f, 1.0f));
  watchForAStrandedBall();
  settleThePit();
}

void mainScript::cameraFollowStep() {
  // The rig follows the ball where it is drawn, so the picture moves smoothly between steps.
  const kg::Vec3 ball = thisRigidbody->drawnPosition();
  camTargetPos.z = ball.z < static_cast<float>(CAM_TARGET_POS_LIMIT_Z) ? ball.z - 10.0f : 75.0f;
  camTargetPos.x = ballReachedEnd ? 0.0f : std::clamp(ball.x, -CAM_TARGET_POS_LIMIT_X, CAM_TARGET_POS_LIMIT_X);
  const float dt = scene().clock().deltaTime();
  const kg::Vec3 rig = camParentObjInGameTransform->position();
  SetPositionZ(*camParentObjInGameTransform, kg::smoothDamp(rig.z, camTargetPos.z, camParentPosVelocity.z, 0.5f, dt));
  SetPositionX(*camParentObjInGameTransform,
               kg::smoothDamp(camParentObjInGameTransform->position().x, camTargetPos.x, camParentPosVelocity.x, 0.3f, dt));
}

void mainScript::ballShadowStep() {
  kg::PhysicsWorld& physics = *scene().services().physics;
  const kg::Vec3 ball = thisRigidbody->drawnPosition();
  const kg::Vec3 down = -thisTransform->up();
  // A ball at rest over unchanged ground leaves its shadow where it is.
  const BallShadowInputs& last = ballShadowPlaced_ ? *ballShadowPlaced_ : BallShadowInputs{};
  if (ballShadowPlaced_ && last.revision == physics.revision(layerMaskGround) && last.ball == ball && last.down == down &&
      last.shadow == ballShadowObjTransform->position())
    return;
  if (physics.raycast(ball, down, rayHit, 100.0f, layerMaskGround)) ballShadowObjTransform->setPosition(rayHit.point);
  // The cast may have brought the world up to date: the count after it is the one it saw.
  ballShadowPlaced_ = BallShadowInputs{physics.revision(layerMaskGround), ball, down, ballShadowObjTransform->position()};
}

void mainScript::viewAngleStep() {
  cameraObjCamera->fieldOfView =
      defaultFOV + std::fabs(camParentObjInGameTransform->position().z - camTargetPos.z) / 3.0f;
}

}  // namespace keglaro
