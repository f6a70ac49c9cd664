// A simulated body: mass, damping, gravity, kinematic switch, velocities, forces and sleep.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {

class PhysicsWorld;
namespace detail {
struct BodyState;
class WorldImpl;
}  // namespace detail

/// How addForce treats its vector: Force (kg x units/s^2, spread over the next step),
/// Acceleration (units/s^2, mass ignored, over the next step), Impulse (kg x units/s, at once),
/// VelocityChange (units/s, at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Gives its object physics. The colliders on its object and on descendants without a body of
/// their own make up its shape. It takes part in Services::physics while active and enabled;
/// settings changed while it is out of the simulation are kept and applied when it joins.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// kg, > 0 (default 1).
  float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear damping per second: each tick v *= 1 / (1 + drag x dt). >= 0, default 0.
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  /// The same for angular velocity; default 0.05.
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  /// A kinematic body is moved only by its transform (following it over each step) and pushes
  /// dynamic bodies without being pushed. Switching back to dynamic resumes from the current
  /// pose with zero velocity.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);
  /// Swept collision for a fast small body (the ball), so it cannot pass through thin ones.
  bool continuousCollision() const { return ccd_; }
  void setContinuousCollision(bool on);
  /// Radians/s the angular velocity is clamped to after every tick; default 100, enough for
  /// the ball to roll at 70 units/s.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);

  /// Centre of mass in the object's local frame (rotated with it, not scaled), world units.
  /// Unless set, it is the centroid of the solid colliders.
  Vec3 centerOfMass() const;
  void setCenterOfMass(Vec3 local);
  void resetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  /// Units/s and radians/s, world frame.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);

  /// The body's own pose: read back at once after a set; the transform follows after the step.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);

  /// Where the body is drawn this frame: between its last two steps (PhysicsWorld::
  /// setStepFraction); its transform's pose when it is kinematic, out of the simulation, not
  /// yet stepped or moved by game code since the step. For what follows the picture (the
  /// camera, shadows), never for game rules.
  Vec3 drawnPosition() const;
  Quat drawnRotation() const;

  /// Pushes through the centre of mass. Ignored while kinematic or out of the simulation.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// The usual explosion: direction from `centre` lowered by `upwardsModifier` along y to the
  /// centre of mass; magnitude `force` x (1 - distance / radius) with the distance from
  /// `centre`; nothing when the centre of mass is farther than `radius` (radius <= 0: no falloff).
  void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  /// A sleeping body is not simulated until something touches or wakes it.
  bool isSleeping() const;
  void wakeUp();
  void sleep();

  /// True while the body takes part in a physics world.
  bool isSimulated() const { return state_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::WorldImpl;
  void leaveWorld();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  bool freezeRotation_ = false;
  bool ccd_ = false;
  float maxAngularVelocity_ = 100.0f;
  bool customCenterOfMass_ = false;
  Vec3 centerOfMass_{0.0f};
  // Velocities set while out of the simulation; applied when the body joins.
  Vec3 pendingVelocity_{0.0f};
  Vec3 pendingAngularVelocity_{0.0f};

  PhysicsWorld* world_ = nullptr;
  detail::BodyState* state_ = nullptr;
};

}  // namespace kg
