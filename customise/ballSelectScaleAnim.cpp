/*
 * Places and scales one carousel ball from the set position that mainScript eases between 0 and 1.
 * The number read from the object's name at creation goes through slide on each frame, which gives
 * the z and the scale target. That target takes effect in the next frame's easing. A leaving ball
 * switches itself off when tiny and stays off until switchBallSelectSet wakes it.
 */
#include "customise/ballSelectScaleAnim.h"

#include <string>

#include "game/mainScript.h"
#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Clock.h"

namespace keglaro {

namespace {
constexpr float kScaleSmoothTime = 0.1f;
constexpr float kGoneScale = 0.005f;
}  // namespace

int ballSelectScaleAnim::ballNumberFromName(const std::string& name) {
  if (name.empty() || name.size() > 2) return -1;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  if (name.size() == 2 && name[0] == '0') return -1;  // "07" is not a ball's name
  return n <= 15 ? n : -1;
}

ballSelectScaleAnim::Step ballSelectScaleAnim::slide(int n, float G, float v) {
  const float fn = static_cast<float>(n);
  // An exact comparison works because the target is only ever assigned 0 or 1.
  if (G == 0.0f) {
    if (n <= 7) {
      // As v falls from 1 to 0, ball 3 slides from 10 to -6 and grows once below 0.8.
      const float z = 16.0f * v - 2.0f * fn;
      return {z, z < 0.8f ? 1 : -1, false};
    }
    // The leaving set gathers at -16: ball 10 goes from -4 to -16.
    const float z = v * (32.0f - 2.0f * fn) - 16.0f;
    return {z, z < -14.0f ? 0 : -1, true};
  }
  if (n >= 8) {
    const float z = 16.0f * v - 2.0f * fn;
    return {z, z > -14.8f ? 1 : -1, false};
  }
  // Here the leaving set gathers at 2: ball 3 goes from -6 to 2.
  const float z = -2.0f * fn + v * (2.0f * fn + 2.0f);
  return {z, z > -2.0f ? 0 : -1, true};
}

void ballSelectScaleAnim::onCreate() {
  thisTransform = &transform();
  intName = ballNumberFromName(gameObject().name());
  if (intName < 0) {
    throw kg::SceneError("carousel ball '" + gameObject().path() + "' must be named with its number, 0 to 15");
  }
}

void ballSelectScaleAnim::onFrame() {
  const float dt = scene().clock().deltaTime();
  animValue = kg::smoothDamp(animValue, animTarget, animVel, kScaleSmoothTime, dt);
  thisTransform->setLocalScale(kg::Vec3(animValue));

  const Step s = slide(intName, mainScript::ballSelectMoveGroupTarget, mainScript::ballSelectMoveGroupValue);
  kg::Vec3 p = thisTransform->localPosition();
  p.z = s.z;
  thisTransform->setLocalPosition(p);
  if (s.target >= 0) animTarget = static_cast<float>(s.target);
  // Easing only creeps towards zero, so a small threshold counts as gone.
  if (s.leaving && animValue < kGoneScale) gameObject().setActive(false);
}

}  // namespace keglaro
