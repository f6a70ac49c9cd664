#include "presentation/pinShadowScript.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace keglaro {

namespace {

// Turns `t` so its forward axis runs along `forward` with world up as the up hint. A forward
// along the vertical keeps the current right axis; a zero forward changes nothing.
void setForwardAxis(kg::Transform& t, kg::Vec3 forward) {
  const float length = glm::length(forward);
  if (length < 1e-6f) return;
  const kg::Vec3 f = forward / length;
  kg::Vec3 right = glm::cross(kg::Vec3(0, 1, 0), f);
  if (glm::length(right) < 1e-6f) right = t.right() - f * glm::dot(t.right(), f);
  if (glm::length(right) < 1e-6f) right = glm::cross(kg::Vec3(0, 0, 1), f);
  right = glm::normalize(right);
  const kg::Vec3 up = glm::cross(f, right);
  t.setRotation(glm::quat_cast(glm::mat3(right, up, f)));
}

}  // namespace

void pinShadowScript::configure(pinShadowScript& self, const nlohmann::json& entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    if (key == "targetPinRigidbody") {
      if (!it->is_string()) throw std::runtime_error("'targetPinRigidbody' must be an object path");
      self.targetPinPath_ = it->get<std::string>();
    } else if (key == "layerMaskGround") {
      if (!it->is_number_integer()) throw std::runtime_error("'layerMaskGround' must be a layer mask (integer)");
      self.layerMaskGround = static_cast<std::uint32_t>(it->get<std::int64_t>());
    } else {
      throw std::runtime_error("has no field '" + key + "'");
    }
  }
}

void pinShadowScript::onCreate() {
  thisTransform = &transform();
  if (!targetPinPath_.empty()) {
    kg::GameObject& pin = scene().find(targetPinPath_);
    targetPinRigidbody = &pin.requireComponent<kg::Rigidbody>();
  }
  if (!targetPinRigidbody) {
    throw kg::SceneError("pinShadowScript on '" + gameObject().path() + "' has no targetPinRigidbody");
  }
  targetPinTransform = &targetPinRigidbody->transform();
  if (!scene().services().physics) {
    throw kg::SceneError("pinShadowScript on '" + gameObject().path() + "' needs a physics world for its rays");
  }
}

void pinShadowScript::onFrame() {
  kg::PhysicsWorld* physics = scene().services().physics;
  const kg::Vec3 pinPosition = targetPinRigidbody->position();
  if (!readKnown_ || targetPinTransform->changedSince(readAt_) || thisTransform->changedSince(readAt_)) {
    readAt_ = kg::Transform::revision();
    readPinRotation_ = targetPinTransform->rotation();
    readShadowPosition_ = thisTransform->position();
    readShadowRotation_ = thisTransform->rotation();
    readKnown_ = true;
  }
  // The same pin, shadow and world as when the rays were last cast give the same placement:
  // a standing rack costs no rays while nothing on the table moves.
  const Inputs now{physics->revision(layerMaskGround), pinPosition, readPinRotation_, readShadowPosition_,
                   readShadowRotation_};
  if (last_ && std::memcmp(&*last_, &now, sizeof(Inputs)) == 0) return;

  // Under the pin: straight down along the shadow's own down axis; and away from the light:
  // where the light through the pin's top meets the ground. Both rays go before the shadow
  // moves, so the world is brought up to date for them once.
  kg::RaycastHit under;
  const bool hitUnder = physics->raycast(pinPosition, -(readShadowRotation_ * kg::Vec3(0, 1, 0)), under, kRayLength, layerMaskGround);
  const kg::Vec3 top = pinPosition + (readPinRotation_ * kg::Vec3(0, 1, 0)) * kPinTopHeight;
  const bool hitAway = physics->raycast(top, kLightDirection, rayHit, kRayLength, layerMaskGround);
  if (hitUnder) thisTransform->setPosition(under.point);
  if (hitAway) setForwardAxis(*thisTransform, rayHit.point - thisTransform->position());
  // The casts may have brought the world up to date: the count after them is the one they saw.
  last_ = now;
  last_->revision = physics->revision(layerMaskGround);
}

}  // namespace keglaro
