// The rigid-body world: fixed steps with sub-steps, contact and trigger delivery, ray casts.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/physics/Contact.h"

namespace kg {

class Collider;
class Rigidbody;
namespace detail {
class WorldImpl;
}

/// Layer that default ray casts ignore.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
/// Every layer except kIgnoreRaycastLayer.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

/// The nearest hit of a cast. The pointers stay valid while the hit collider lives.
struct RaycastHit {
  Vec3 point{0.0f};      ///< world units
  Vec3 normal{0.0f};     ///< unit surface normal at the point
  float distance = 0.0f; ///< from the cast's origin, world units
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the body the collider belongs to, or nullptr
  GameObject* object = nullptr;    ///< the body's object, or the collider's when static
};

/// Owns the Bullet simulation of one running game. The Application owns one and puts it in
/// Services::physics; Rigidbody and Collider components join it while they are alive (active
/// and enabled) and leave it when they are not. Either side may be destroyed first.
/// World unit: 12.7 cm; masses in kg; time in seconds; angles in radians.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Units/s^2; default (0, -77.2, 0), 9.81 m/s^2 in world units.
  Vec3 gravity() const;
  void setGravity(Vec3 g);

  /// Internal ticks per step (default 4: a 0.02 s step runs four ticks of 0.005 s). 1..32.
  int subSteps() const;
  void setSubSteps(int n);

  /// Relative speed below which contacts do not bounce, units/s (default 2, about 0.25 m/s).
  float bounceThreshold() const;
  void setBounceThreshold(float unitsPerSecond);

  /// Runs one fixed step of `dt` seconds (the loop passes Clock::kFixedDeltaTime). Before it,
  /// transforms written by game code move their bodies (kinematic bodies follow over the
  /// step, dynamic ones are teleported keeping their velocity); after every tick contact-begin
  /// and trigger enter/exit hooks run; after the step, dynamic bodies write their transforms.
  /// Hooks reach the live components of both colliders' objects and of the objects of the
  /// bodies they belong to. A contact begins when two solid colliders touch after being apart
  /// for at least one step's worth of ticks (resting contacts do not repeat); trigger overlaps
  /// are exact on every tick. A collider leaving the simulation ends its pairs without hooks.
  /// Not re-entrant: a hook must not call step().
  void step(float dt);

  /// How far game time has run from the last step towards the next, 0..1 (the loop passes
  /// Clock::stepFraction after its steps). Dynamic bodies are drawn that far between the pose
  /// the last step started from and the pose it ended at, so they move every frame whatever
  /// the frame rate; game logic keeps reading the simulated pose.
  void setStepFraction(float fraction);
  /// Puts the drawn poses into the bodies' transforms for drawing, and the simulated ones
  /// back, exactly. Between the two only drawing may run.
  void showDrawnPoses();
  void showSimulatedPoses();

  /// The nearest collider along the ray within `maxDistance` whose object's layer is in
  /// `layerMask`. Colliders the origin lies inside are not hit; triggers only with `hitTriggers`.
  /// A zero direction hits nothing. `direction` need not be unit length.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
               std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false);
  /// The same along the segment from `from` to `to`.
  bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, std::uint32_t layerMask = kDefaultRaycastLayers,
                bool hitTriggers = false);

  /// A count that grows whenever a cast with `layerMask` could answer differently: something on
  /// those layers moved (a body awake in a step, a transform synced), joined, left or changed
  /// shape, or any object changed layer. While it stays the same, the same cast gives the same hit.
  std::uint64_t revision(std::uint32_t layerMask = kAllLayers) const;

  /// Bodies and colliders taking part now (tests and diagnostics).
  int bodyCount() const;
  int colliderCount() const;

 private:
  friend class Rigidbody;
  friend class Collider;
  detail::WorldImpl& impl() { return *impl_; }
  std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace kg
