// What a component learns about a collision: the colliders, the other body and the impact.
#pragma once

#include "platform/core/Math.h"

namespace kg {

class Collider;
class Rigidbody;
class GameObject;

/// One contact-begin as seen from the receiving side. The pointers are valid during the hook
/// only; keep none of them beyond it.
struct Contact {
  /// This side's collider (for a body's object: the collider of the body that touched).
  Collider* collider = nullptr;
  Collider* otherCollider = nullptr;
  /// The body the other collider belongs to, or nullptr when it is static.
  Rigidbody* otherRigidbody = nullptr;
  /// The other body's object, or the other collider's object when it has no body.
  GameObject* otherObject = nullptr;
  /// World point midway between the two surfaces, world units.
  Vec3 point{0.0f};
  /// Unit normal pointing from the other collider towards this one.
  Vec3 normal{0.0f};
  /// Velocity of the other side minus this side at the point, just before the impact, units/s.
  Vec3 relativeVelocity{0.0f};
  /// Normal impulse the solver applied in the tick of the impact, kg x units/s (0 if none yet).
  float impulse = 0.0f;
};

}  // namespace kg
