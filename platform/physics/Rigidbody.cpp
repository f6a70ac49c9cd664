/*
 * Keeps a body's settings in plain fields and passes them on to the Bullet world while the body
 * takes part in it. Joining sets `world_` and `state_` and leaving clears both, so a non-null
 * `state_` is what lets a method reach the world. Motion getters and setters ask `ready()` for the
 * Bullet body, which may rebuild it first, and otherwise fall back to the transform or the pending
 * velocities. A new mass or centre of mass only marks the body for a rebuild.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/Refusal.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {
namespace {

// The path and the message are put together only when the check fails, so an accepted value costs
// no string work. After a failure the answer of `acceptOrRefuse` decides whether the setter goes
// on.
bool acceptable(bool ok, const Rigidbody& rb, const char* what, float value) {
  return ok || acceptOrRefuse(ok, "Rigidbody on '" + rb.gameObject().path() + "'", what, value);
}

}  // namespace

Rigidbody::~Rigidbody() { leaveWorld(); }

void Rigidbody::onEnable() {
  // `addBody` asserts that the body has no state yet, so a second enable has to stop here.
  if (state_) return;
  if (PhysicsWorld* world = scene().services().physics) world->impl().addBody(*this);
}

void Rigidbody::onDisable() { leaveWorld(); }

// Reached from both `onDisable` and the destructor. `removeBody` nulls both pointers, which turns
// the second call into a no-op.
void Rigidbody::leaveWorld() {
  if (world_ && state_) world_->impl().removeBody(*this);
}

void Rigidbody::setMass(float kg) {
  if (!acceptable(kg > 0.0f && std::isfinite(kg), *this, "mass", kg)) return;
  mass_ = kg;
  // Inertia is scaled by the mass, so a new mass needs the mass properties worked out again at the
  // next flush.
  if (state_) world_->impl().bodyShapeChanged(*state_);
}

void Rigidbody::setDrag(float perSecond) {
  // Nothing is sent to Bullet: its own damping is held at zero by `applyBodySettings`, and the
  // stored value is what counts. NaN fails the comparison and is refused.
  if (acceptable(perSecond >= 0.0f && std::isfinite(perSecond), *this, "drag", perSecond)) drag_ = perSecond;
}

void Rigidbody::setAngularDrag(float perSecond) {
  if (acceptable(perSecond >= 0.0f && std::isfinite(perSecond), *this, "angular drag", perSecond))
    angularDrag_ = perSecond;
}

void Rigidbody::setMaxAngularVelocity(float radiansPerSecond) {
  if (acceptable(radiansPerSecond > 0.0f, *this, "max angular velocity", radiansPerSecond))
    maxAngularVelocity_ = radiansPerSecond;
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (state_) world_->impl().applyBodySettings(*state_);
}

void Rigidbody::setKinematic(bool on) {
  // Setting the same value again must not reach `applyKinematic`, which zeroes the velocities.
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (state_) world_->impl().applyKinematic(*state_);
}

void Rigidbody::setFreezeRotation(bool on) {
  freezeRotation_ = on;
  if (state_) world_->impl().applyBodySettings(*state_);
}

void Rigidbody::setContinuousCollision(bool on) {
  ccd_ = on;
  if (state_) world_->impl().applyBodySettings(*state_);
}

Vec3 Rigidbody::centerOfMass() const {
  if (customCenterOfMass_) return centerOfMass_;
  // `ready()` comes first because it may rebuild the body and with it recompute `com`.
  if (state_ && world_->impl().ready(*state_)) return state_->com;
  return Vec3(0.0f);
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  if (state_) world_->impl().bodyShapeChanged(*state_);
}

void Rigidbody::resetCenterOfMass() {
  customCenterOfMass_ = false;
  if (state_) world_->impl().bodyShapeChanged(*state_);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) return detail::toVec(rb->getCenterOfMassPosition());
  }
  return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 Rigidbody::velocity() const {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) return detail::toVec(rb->getLinearVelocity());
  }
  return pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) {
      rb->setLinearVelocity(detail::toBt(v));
      // A zero velocity leaves a sleeping body asleep; a non-zero one has to wake it, or Bullet
      // would not move it.
      if (!kinematic_ && v != Vec3(0.0f)) rb->activate(true);
      return;
    }
  }
  pendingVelocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) return detail::toVec(rb->getAngularVelocity());
  }
  return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (freezeRotation_) w = Vec3(0.0f);
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) {
      rb->setAngularVelocity(detail::toBt(w));
      if (!kinematic_ && w != Vec3(0.0f)) rb->activate(true);
      return;
    }
  }
  pendingAngularVelocity_ = w;
}

Vec3 Rigidbody::position() const {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) {
      const btTransform& t = rb->getWorldTransform();
      // Bullet's origin is the centre of mass, so the rotated offset is taken off again. With
      // `com` (0, 1, 0), no rotation and a Bullet origin of (0, 3, 0), the object is at (0, 2, 0).
      return detail::toVec(t.getOrigin()) - detail::toQuat(t.getRotation()) * state_->com;
    }
  }
  return transform().position();
}

void Rigidbody::setPosition(Vec3 p) {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) {
      const Quat rot = detail::toQuat(rb->getWorldTransform().getRotation());
      world_->impl().teleport(*state_, detail::WorldImpl::massFrame(*state_, p, rot));
      return;
    }
  }
  transform().setPosition(p);
}

Quat Rigidbody::rotation() const {
  if (state_) {
    if (btRigidBody* rb = world_->impl().ready(*state_)) return detail::toQuat(rb->getWorldTransform().getRotation());
  }
  return transform().rotation();
}

void Rigidbody::setRotation(Quat q) {
  q = glm::normalize(q);
  if (state_) {
    if (world_->impl().ready(*state_)) {
      // `position()` is read before the pose changes, so the body turns about its object's origin
      // and not about its centre of mass.
      world_->impl().teleport(*state_, detail::WorldImpl::massFrame(*state_, position(), q));
      return;
    }
  }
  transform().setRotation(q);
}

Vec3 Rigidbody::drawnPosition() const {
  Vec3 p;
  Quat q;
  if (state_ && world_->impl().drawnPose(*state_, p, q)) return p;
  return transform().position();
}

Quat Rigidbody::drawnRotation() const {
  Vec3 p;
  Quat q;
  if (state_ && world_->impl().drawnPose(*state_, p, q)) return q;
  return transform().rotation();
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  if (!state_ || kinematic_) return;
  btRigidBody* rb = world_->impl().ready(*state_);
  if (!rb) return;
  switch (mode) {
    case ForceMode::Force:
      state_->pendingForce += detail::toBt(force);
      break;
    case ForceMode::Acceleration:
      // Multiplied by the mass so that the later division by it cancels out.
      state_->pendingForce += detail::toBt(force * mass_);
      break;
    case ForceMode::Impulse:
      // Takes effect at once: an impulse of 10 on a mass of 2 adds 5 units/s.
      rb->setLinearVelocity(rb->getLinearVelocity() + detail::toBt(force / mass_));
      break;
    case ForceMode::VelocityChange:
      rb->setLinearVelocity(rb->getLinearVelocity() + detail::toBt(force));
      break;
  }
  rb->activate(true);
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (!state_ || kinematic_) return;
  const Vec3 com = worldCenterOfMass();
  const float distance = glm::length(com - centre);
  if (radius > 0.0f && distance > radius) return;
  // A force of 100 with radius 10 at distance 4 gives 100 x 0.6 = 60.
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  const Vec3 away = com - (centre - Vec3(0.0f, upwardsModifier, 0.0f));
  const float len = glm::length(away);
  // With the centre of mass on the lowered centre there is no direction to normalise, so the push
  // goes straight up.
  const Vec3 dir = len > 1e-6f ? away / len : Vec3(0.0f, 1.0f, 0.0f);
  addForce(dir * (force * falloff), mode);
}

bool Rigidbody::isSleeping() const {
  if (!state_ || kinematic_) return false;
  btRigidBody* rb = world_->impl().ready(*state_);
  return rb && !rb->isActive();
}

void Rigidbody::wakeUp() {
  if (!state_ || kinematic_) return;
  if (btRigidBody* rb = world_->impl().ready(*state_)) rb->activate(true);
}

void Rigidbody::sleep() {
  if (!state_ || kinematic_) return;
  if (btRigidBody* rb = world_->impl().ready(*state_)) {
    // Cleared before sleeping, so that the body does not resume its old motion when something
    // wakes it.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
  }
}

}  // namespace kg
