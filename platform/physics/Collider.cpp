/*
 * Keeps a collider's settings valid and the physics world informed of them. onEnable joins the
 * scene's world if there is one; onDisable and the destructor leave it through leaveWorld. A
 * non-null state_ marks a collider that takes part. The shape setters check a value, store it and
 * then call geometryChanged, which passes the change on only while state_ is set; the friction and
 * restitution setters just store theirs.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Refusal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {
namespace {

bool acceptable(bool ok, const Collider& c, const char* what, float value) {
  // Testing ok first means the name and path are put together only for a refused value. The path
  // in the name gives each object its own warning.
  return ok || acceptOrRefuse(ok, std::string(c.typeName()) + " on '" + c.gameObject().path() + "'", what, value);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

float combineMaterial(float a, MaterialCombine ma, float b, MaterialCombine mb) {
  // max relies on the declaration order of MaterialCombine, so reordering the enum changes which
  // way wins. Friction 0.6 with Average against 0.2 with Minimum gives 0.2; with Multiply in place
  // of Minimum it gives 0.12.
  switch (std::max(ma, mb)) {
    case MaterialCombine::Average: return 0.5f * (a + b);
    case MaterialCombine::Minimum: return std::min(a, b);
    case MaterialCombine::Multiply: return a * b;
    case MaterialCombine::Maximum: return std::max(a, b);
  }
  return 0.5f * (a + b);
}

// Covers a collider destroyed while it still takes part in a world.
Collider::~Collider() { leaveWorld(); }

void Collider::onEnable() {
  if (state_) return;
  if (PhysicsWorld* world = scene().services().physics) world->impl().addCollider(*this);
}

void Collider::onDisable() { leaveWorld(); }

void Collider::leaveWorld() {
  if (world_ && state_) world_->impl().removeCollider(*this);
}

void Collider::geometryChanged() {
  if (state_) world_->impl().colliderChanged(*state_);
}

void Collider::setTrigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  geometryChanged();
}

void Collider::setFriction(float f) {
  // NaN fails the first comparison and infinity the second test, so neither is stored.
  if (acceptable(f >= 0.0f && std::isfinite(f), *this, "friction", f)) friction_ = f;
}

void Collider::setRestitution(float r) {
  if (acceptable(r >= 0.0f && r <= 1.0f, *this, "restitution", r)) restitution_ = r;
}

void Collider::setRollingFriction(float f) {
  if (acceptable(f >= 0.0f && std::isfinite(f), *this, "rolling friction", f)) rollingFriction_ = f;
}

void Collider::setCenter(Vec3 c) {
  // The warning has room for one number, so a refused vector is reported with 0.
  if (!acceptable(finite(c), *this, "center", 0.0f)) return;
  center_ = c;
  geometryChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // The search starts at the collider's own object and climbs. A body that is not simulated is
  // passed over, so the collider can belong to one further up, and the answer can change as bodies
  // are switched on or off.
  for (const GameObject* g = &gameObject(); g; g = g->parent()) {
    for (const auto& comp : g->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->isSimulated()) return rb;
    }
  }
  return nullptr;
}

void BoxCollider::setSize(Vec3 s) {
  // A zero edge is accepted, which allows a flat box, whereas the radius setters need more than
  // zero.
  if (!acceptable(finite(s) && s.x >= 0.0f && s.y >= 0.0f && s.z >= 0.0f, *this, "size", 0.0f)) return;
  size_ = s;
  geometryChanged();
}

void SphereCollider::setRadius(float r) {
  if (!acceptable(r > 0.0f && std::isfinite(r), *this, "radius", r)) return;
  radius_ = r;
  geometryChanged();
}

void CapsuleCollider::setRadius(float r) {
  if (!acceptable(r > 0.0f && std::isfinite(r), *this, "radius", r)) return;
  radius_ = r;
  geometryChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (!acceptable(h >= 0.0f && std::isfinite(h), *this, "height", h)) return;
  height_ = h;
  geometryChanged();
}

void CapsuleCollider::setDirection(int axis) {
  if (!acceptable(axis >= 0 && axis <= 2, *this, "direction", static_cast<float>(axis))) return;
  direction_ = axis;
  geometryChanged();
}

void ConvexHullCollider::setPoints(std::vector<Vec3> points) {
  // The new points must be in place before geometryChanged tells the world about them.
  points_ = std::move(points);
  geometryChanged();
}

}  // namespace kg
