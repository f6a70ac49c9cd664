// Collision shapes: box, sphere, capsule and convex hull, solid or trigger, with a material.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderState;
class WorldImpl;
}  // namespace detail

enum class ColliderShape { Box, Sphere, Capsule, ConvexHull };

/// How a touching pair makes one value of two colliders' friction (or restitution): their mean,
/// the smaller, the product or the larger. When the two ask for different ways, the one later
/// in this list wins, so a collider can set its value against everything it meets (Minimum:
/// its own value wherever the other's is higher) without touching any other pair.
enum class MaterialCombine { Average, Minimum, Multiply, Maximum };

/// One pair's value: the way the two colliders ask for, their two values.
float combineMaterial(float a, MaterialCombine ma, float b, MaterialCombine mb);

/// A shape on an object, in the object's local frame; the object's world scale applies. It
/// belongs to the nearest Rigidbody on its object or an ancestor; without one it is static.
/// A trigger reports overlaps (trigger enter/exit hooks) and never pushes anything; casts pass
/// through triggers. Takes part in Services::physics while active and enabled.
class Collider : public Component {
 public:
  ~Collider() override;

  virtual ColliderShape shape() const = 0;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on);
  /// Coulomb friction, >= 0 (default 0.6). Two colliders touching combine theirs as
  /// frictionCombine says (default the mean).
  float friction() const { return friction_; }
  void setFriction(float f);
  /// Bounciness 0..1 (default 0); the pair's is combined as restitutionCombine says.
  float restitution() const { return restitution_; }
  void setRestitution(float r);
  /// Resistance to rolling and to spinning in place, >= 0 (default 0); combined as friction is.
  float rollingFriction() const { return rollingFriction_; }
  void setRollingFriction(float f);
  MaterialCombine frictionCombine() const { return frictionCombine_; }
  void setFrictionCombine(MaterialCombine m) { frictionCombine_ = m; }
  MaterialCombine restitutionCombine() const { return restitutionCombine_; }
  void setRestitutionCombine(MaterialCombine m) { restitutionCombine_ = m; }
  /// Offset of the shape in the object's local frame (scaled with the object).
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);

  /// The body this collider belongs to, or nullptr when it is static.
  Rigidbody* attachedRigidbody() const;
  /// True while it takes part in a physics world.
  bool isSimulated() const { return state_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 protected:
  Collider() = default;
  /// Subclasses call this when their geometry changes.
  void geometryChanged();

 private:
  friend class detail::WorldImpl;
  void leaveWorld();

  bool trigger_ = false;
  float friction_ = 0.6f;
  float restitution_ = 0.0f;
  float rollingFriction_ = 0.0f;
  MaterialCombine frictionCombine_ = MaterialCombine::Average;
  MaterialCombine restitutionCombine_ = MaterialCombine::Average;
  Vec3 center_{0.0f};
  PhysicsWorld* world_ = nullptr;
  detail::ColliderState* state_ = nullptr;
};

/// A box of `size` (full edge lengths, local units) about `center`. Default 1 x 1 x 1.
class BoxCollider final : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Box; }
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);

 private:
  Vec3 size_{1.0f};
};

/// A sphere; the largest axis of the object's scale scales the radius. Default radius 0.5.
class SphereCollider final : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

/// A capsule along local axis `direction` (0 x, 1 y, 2 z); `height` is the full length, caps
/// included (never less than the diameter). Default radius 0.5, height 2, along y.
class CapsuleCollider final : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

/// The convex hull of points in the object's local frame (a pin's lathed profile), rounded
/// by a 0.01 margin. Needs at least four points that are not all in one plane; each hull
/// vertex costs time in every contact test, so a hundred or so is plenty.
class ConvexHullCollider final : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::ConvexHull; }
  const std::vector<Vec3>& points() const { return points_; }
  void setPoints(std::vector<Vec3> points);

 private:
  std::vector<Vec3> points_;
};

}  // namespace kg
