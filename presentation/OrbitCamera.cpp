/*
 * Turns drag, scroll and key input into yaw and pitch velocities, and places the camera on a
 * sphere around the target. onFrame handles the keys and the automatic turn; lateFrame, run by a
 * routine started in onStart, adds the drag, moves the camera and damps the velocities. The two
 * halves share velocityX, so the automatic turn coasts and slows just as a drag does.
 */
#include "presentation/OrbitCamera.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"

namespace keglaro {

namespace {
constexpr const char* kToggleKey = "r";
constexpr const char* kFastKey = "left-shift";
}  // namespace

// With limits -20 and 80, -370 wraps to -10 and stays there, while 800 wraps only to 440 and is
// clamped to 80. min must not exceed max, as std::clamp requires.
float OrbitCamera::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

// Accepts "type" and the registered fields without reading their values here, and throws on any
// other key except "target", so a misspelt setting is reported.
void OrbitCamera::configure(OrbitCamera& self, const nlohmann::json& entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || (self.typeInfo() && self.typeInfo()->findField(key))) continue;
    if (key != "target") throw std::runtime_error("has no field '" + key + "'");
    if (!it->is_string()) throw std::runtime_error("'target' must be an object path");
    self.targetPath_ = it->get<std::string>();
  }
}

void OrbitCamera::onCreate() {
  if (!targetPath_.empty()) target = &scene().find(targetPath_).transform();
}

// Takes yaw and pitch from the placed camera, so the orbit starts from its present angles. The
// normal speed is saved here, and releasing the fast key restores that value.
void OrbitCamera::onStart() {
  autoRotateValue = 1.0f;
  rkeyActive = autoRotateOn;
  const kg::Vec3 angles = transform().eulerAngles();
  rotationYAxis = angles.y;
  rotationXAxis = angles.x;
  originalAutoRotateSpeed = autoRotateSpeed;
  if (auto* body = gameObject().getComponent<kg::Rigidbody>()) body->setFreezeRotation(true);
  startRoutine(afterFrameHooks());
}

void OrbitCamera::onFrame() {
  const kg::Input& input = *scene().services().input;
  // Together with the damping in lateFrame this settles at autoRotateSpeed / smoothTime: 1 / 2
  // gives 0.5 degrees per frame.
  if (autoRotateOn) velocityX += autoRotateSpeed * autoRotateValue * scene().clock().deltaTime();

  if (input.keyReleased(kToggleKey)) {
    autoRotateOn = !autoRotateOn;
    rkeyActive = autoRotateOn;
  }

  // Forces the turn on but leaves rkeyActive alone, so that releasing the key can return to the
  // toggle's own state.
  if (input.keyPressed(kFastKey) && !faster) {
    faster = true;
    autoRotateOn = true;
    autoRotateSpeed = autoRotateSpeedFast;
  }
  if (input.keyReleased(kFastKey) && faster) {
    faster = false;
    autoRotateSpeed = originalAutoRotateSpeed;
    if (!rkeyActive) autoRotateOn = false;
  }

  autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
}

// The routine pass comes after every frame hook of the frame; a condition that always holds
// resumes this once in each pass.
kg::Routine OrbitCamera::afterFrameHooks() {
  for (;;) {
    co_await kg::WaitUntil{[] { return true; }};
    // Checked in every pass, so the routine outlasts a disabled spell and resumes moving the
    // camera afterwards.
    if (isActiveAndEnabled()) lateFrame();
  }
}

void OrbitCamera::lateFrame() {
  if (!target) {
    kg::logWarning("Orbit Camera - No Target Set");
    return;
  }
  const kg::Input& input = *scene().services().input;
  const float dt = scene().clock().deltaTime();

  if (input.pointerHeld()) {
    velocityX += xSpeed * input.axis("Mouse X") * distance * 0.02f;
    velocityY += ySpeed * input.axis("Mouse Y") * 0.02f;
  }
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  const kg::Quat orbit = kg::quatFromEuler({rotationXAxis, rotationYAxis, 0.0f});

  distance = std::clamp(distance - input.axis("Mouse ScrollWheel") * 5.0f, distanceMin, distanceMax);

  const kg::Vec3 targetPosition = target->position();
  if (kg::PhysicsWorld* physics = scene().services().physics) {
    kg::RaycastHit hit;
    if (physics->linecast(targetPosition, transform().position(), hit)) {
      distance -= glm::distance(targetPosition, hit.point);
    }
  }

  transform().setRotation(orbit);
  // At zero yaw and pitch with distance 1.5, the camera sits at the target's position plus (0, 0,
  // -1.5).
  transform().setPosition(orbit * kg::Vec3(0.0f, 0.0f, -distance) + targetPosition);

  // The clamp keeps a long frame from reversing the turn: a 1 second frame at rate 2 would give a
  // factor of 2 and flip the velocity's sign, but clamped to 1 it stops it.
  const float damping = kg::clamp01(dt * smoothTime);
  velocityX = kg::lerpUnclamped(velocityX, 0.0f, damping);
  velocityY = kg::lerpUnclamped(velocityY, 0.0f, damping);
}

void registerOrbitCamera() {
  // A new scene setting needs a field entry here, or configure rejects its name.
  kg::registerType<OrbitCamera>("OrbitCamera")
      .field("autoRotateOn", &OrbitCamera::autoRotateOn)
      .field("autoRotateReverse", &OrbitCamera::autoRotateReverse)
      .field("autoRotateSpeed", &OrbitCamera::autoRotateSpeed)
      .field("autoRotateSpeedFast", &OrbitCamera::autoRotateSpeedFast)
      .field("distance", &OrbitCamera::distance)
      .field("xSpeed", &OrbitCamera::xSpeed)
      .field("ySpeed", &OrbitCamera::ySpeed)
      .field("yMinLimit", &OrbitCamera::yMinLimit)
      .field("yMaxLimit", &OrbitCamera::yMaxLimit)
      .field("distanceMin", &OrbitCamera::distanceMin)
      .field("distanceMax", &OrbitCamera::distanceMax)
      .field("smoothTime", &OrbitCamera::smoothTime)
      .field("autoTimer", &OrbitCamera::autoTimer)
      .configure(&OrbitCamera::configure);
}

}  // namespace keglaro
