// Private to platform/physics: the Bullet side of the world and the bookkeeping that ties
// Bullet objects to components. Nothing outside this folder includes it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace kg::detail {

struct BodyState;
struct ColliderState;

/// What a Bullet collision object stands for; its user pointer points here.
struct ObjectTag {
  BodyState* body = nullptr;          // a body's compound: colliders by child index
  ColliderState* collider = nullptr;  // a static collider or a trigger
};

/// Volume, centroid and inertia (density 1, about the centroid) of a shape in its own frame.
struct MassShape {
  double volume = 0.0;
  glm::dvec3 centroid{0.0};
  glm::dmat3 inertia{0.0};
};

/// How a collider's own Bullet object (static solids and every trigger) takes part.
enum class ObjectRole { None, StaticSolid, StaticTrigger, BodyTrigger };

struct ColliderState {
  Collider* collider = nullptr;
  std::uint64_t serial = 0;
  BodyState* owner = nullptr;  // the body it belongs to, or nullptr when static
  bool trigger = false;        // the role it was built for
  bool shapeDirty = true;      // geometry or scale changed: rebuild the shape
  std::unique_ptr<btCollisionShape> shape;  // in the collider frame (centre applied outside)
  MassShape mass;
  Vec3 shapeScale{1.0f};  // the object's world scale the shape was built with
  // Placement relative to the owner, as built (to notice a moved child).
  Mat4 chain{1.0f};
  Vec3 bodyScale{1.0f};
  btTransform offset = btTransform::getIdentity();  // collider frame in the owner's mass frame
  // Own Bullet object for static solids and triggers.
  std::unique_ptr<btCollisionObject> object;
  ObjectRole role = ObjectRole::None;  // role it is in the Bullet world with (None: not in it)
  bool placed = false;
  bool moved = false;  // a static trigger placed anew since its overlaps were last tested
  // The trigger pass's box of its object, kept while it does not move.
  bool boxKnown = false;
  btVector3 boxLo{0, 0, 0}, boxHi{0, 0, 0};
  // A trigger box: which vertex of which hull lay inside it when last tested (looked at first).
  std::uint64_t insideOf = 0;
  int insideVertex = -1;
  Vec3 worldPos{0.0f};
  Quat worldRot{1.0f, 0.0f, 0.0f, 0.0f};
  // Transform revision when the owner, the placement against the owner and (static) the world
  // pose were last read from the transforms, and the body membership the owner was found with.
  std::uint64_t checkedAt = 0;
  std::uint64_t placedAt = 0;
  std::uint64_t membershipSeen = ~std::uint64_t{0};
  ObjectTag tag;
};

struct BodyState {
  Rigidbody* body = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // stands in when there are no solid colliders
  std::vector<ColliderState*> solids;    // child i of the compound is solids[i]
  std::vector<ColliderState*> triggers;  // triggers that ride on this body
  bool inWorld = false;
  bool dirty = true;           // shape or mass must be rebuilt
  bool fresh = true;           // never placed yet: take the pose and velocities from the component
  bool teleportNext = false;   // kinematic: jump to the next transform pose instead of following
  bool writeBack = false;      // kinematic: pose set through the body, write it to the transform
  Vec3 lastPos{0.0f};          // the transform's pose as last synced or written
  Quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 com{0.0f};              // centre of mass in use, object-local
  btVector3 inertia{1, 1, 1};  // diagonal local inertia for the body's mass, kg x units^2
  btTransform kinStart = btTransform::getIdentity();
  btTransform kinTarget = btTransform::getIdentity();
  btVector3 pendingForce{0, 0, 0};  // added since the last step began; used by the next
  btVector3 stepForce{0, 0, 0};
  btVector3 tickLinVel{0, 0, 0};     // at the start of the current tick
  btVector3 tickAngVel{0, 0, 0};
  // Awake (or kinematic) when the current tick began: a body that was not cannot have moved in
  // it, and its contacts with other such objects are the ones it had before.
  bool activeInTick = false;
  // Moved, woken or rebuilt by game code since the last trigger pass (it may be asleep again).
  bool movedOutsideTick = true;
  // Kinematic: its pose in the current tick is not the one it had in the last.
  bool kinematicMovedInTick = true;
  // The trigger pass's box of the body, kept while it does not move.
  bool boxKnown = false;
  btVector3 boxLo{0, 0, 0}, boxHi{0, 0, 0};
  // The trigger pass's touches of this body with the triggers, as the last pass found them, and
  // the world's trigger layout then (0: none kept). While the body and every trigger stay still
  // and the layout holds, the next pass finds the same.
  std::vector<std::pair<ColliderState*, ColliderState*>> triggerTouches;
  std::uint64_t triggerTouchesAt = 0;
  // The Bullet pose last written to the transform, and the transform revision just after: while
  // neither changed, writing back again would write the same values.
  btTransform writtenFrame = btTransform::getIdentity();
  std::uint64_t writtenAt = 0;
  bool written = false;
  // The object's pose when the last step began (after game code's moves): drawn poses lie
  // between it and the pose the step wrote (lastPos/lastRot).
  bool hasStepStart = false;
  Vec3 stepStartPos{0.0f};
  Quat stepStartRot{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint64_t syncedAt = 0;  // transform revision when the pose was last compared (syncBodyPose)
  // Seconds the body has been all but motionless (TickWorld's still speeds), while awake.
  float stillTime = 0.0f;
  bool stillAsked = false;  // made ready for sleep by the still rule, not by Bullet's
  ObjectTag tag;
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// Bullet's dynamics world with its single tick exposed, so a step runs exactly N ticks of
/// dt / N with our own work between them (no accumulator, no interpolation).
///
/// Sleep: besides Bullet's own rule (below its sleeping speeds for gDeactivationTime), a body
/// all but motionless, below the still speeds for kStillDelay, is ready to sleep with its
/// island: a rack set on the deck or a pin come to rest stops costing within a few ticks
/// instead of half a second, while a pin passing slowly through Bullet's speeds (rocking on its
/// rim, starting to topple from near its balance) leaves the still speeds within the delay and
/// stays awake.
class TickWorld : public btDiscreteDynamicsWorld {
 public:
  static constexpr float kStillLinear = 0.1f;   // units/s
  static constexpr float kStillAngular = 0.1f;  // radians/s
  static constexpr float kStillDelay = 0.15f;   // seconds

  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void tick(btScalar h) { internalSingleStepSimulation(h); }

 protected:
  void updateActivationState(btScalar h) override;
  /// Bullet's, for awake bodies only: a sleeping body has no velocity to carry it anywhere.
  void predictUnconstraintMotion(btScalar h) override;
};

/// Leaves pairs with a trigger to our own overlap test: Bullet's narrowphase would compute a
/// penetration depth (EPA) for every body inside a trigger on every tick, which we never need.
class SolidDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

/// The world behind PhysicsWorld. Components reach it through their world pointer.
class WorldImpl {
 public:
  explicit WorldImpl(PhysicsWorld& facade);
  ~WorldImpl();
  WorldImpl(const WorldImpl&) = delete;
  WorldImpl& operator=(const WorldImpl&) = delete;

  // Membership, called by the components' enable/disable and destructors.
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);

  // Changes made through the components.
  void colliderChanged(ColliderState& c);  // geometry, centre or trigger flag
  void bodyShapeChanged(BodyState& b);     // mass or centre of mass
  void applyKinematic(BodyState& b);
  void applyBodySettings(BodyState& b);    // gravity, rotation freeze, ccd
  void teleport(BodyState& b, const btTransform& massFrame);

  /// The body built and up to date with its components (flushes if needed), or nullptr.
  btRigidBody* ready(BodyState& b);
  /// Brings Bullet up to date: owners, shapes, static placements, poses written by game code.
  void flush();

  void step(float dt);
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
               bool hitTriggers);

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);
  int subSteps() const { return subSteps_; }
  void setSubSteps(int n) { subSteps_ = n; }
  float bounceThreshold() const;
  void setBounceThreshold(float v);
  /// Grows whenever something on one of the layers of `layerMask` may have moved, appeared,
  /// gone or changed shape.
  std::uint64_t revision(std::uint32_t layerMask) const {
    std::uint64_t sum = 0;
    for (std::uint32_t m = layerMask; m != 0; m &= m - 1) sum += layerRevisions_[std::countr_zero(m)];
    return sum;
  }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  bool stepping() const { return stepping_; }

  /// Drawing between steps (see PhysicsWorld::setStepFraction).
  void setStepFraction(float f) { stepFraction_ = f; }
  float stepFraction() const { return stepFraction_; }
  /// The pose to draw a body at: between the last two steps; false (and nothing written) when
  /// the body is drawn where its transform is (kinematic, moved by game code, not yet stepped).
  bool drawnPose(const BodyState& b, Vec3& pos, Quat& rot) const;
  void showDrawnPoses();
  void showSimulatedPoses();

  /// The mass frame's transform for an object pose.
  static btTransform massFrame(const BodyState& b, Vec3 pos, Quat rot);

 private:
  struct PairRecord {
    ColliderState* a = nullptr;  // lower serial
    ColliderState* b = nullptr;
    bool trigger = false;
    int absentTicks = 0;
    std::uint64_t seenTick = 0;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  struct Touch;
  struct Event;
  /// Something a trigger may overlap, with its box where it is now.
  struct Candidate {
    const btCollisionObject* object;
    const ObjectTag* tag;
    const btVector3* lo;
    const btVector3* hi;
    bool onBody;  // a body, or a trigger riding on one
    bool still;   // cannot have moved since the last pass (isStill)
    bool kept = false;  // a body whose touches of the last pass stand for its tests
  };

  BodyState* findOwner(const Collider& c) const;
  void attach(ColliderState& c, BodyState* owner);
  void detachFromOwner(ColliderState& c);
  void removeBodyFromWorld(BodyState& b);
  void removeObjectFromWorld(ColliderState& c);
  void checkPlacement(ColliderState& c);
  void rebuildBody(BodyState& b);
  void placeObject(ColliderState& c);
  void syncBodyPose(BodyState& b);
  void placeBodyTriggers(BodyState& b);
  void configureMotion(BodyState& b);
  void addBodyToWorld(BodyState& b);
  void buildShape(ColliderState& c);
  void wakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
  void purgePairs(std::uint64_t serial);

  void beginTick(int tick, float h);
  void endTick();
  void collectContactTouches(std::vector<Touch>& out);
  void collectTriggerTouches(std::vector<Touch>& out);
  static void mergeTouches(std::vector<Touch>& touches);
  void diffPairs(std::vector<Touch>& touches, std::vector<Event>& events);
  void deliver(const std::vector<Event>& events);
  void writeBack();

  PhysicsWorld* facade_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<SolidDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<TickWorld> world_;

  std::map<std::uint64_t, std::unique_ptr<BodyState>> bodies_;         // by serial: a fixed order
  std::map<std::uint64_t, std::unique_ptr<ColliderState>> colliders_;
  std::map<PairKey, PairRecord> pairs_;
  std::uint64_t nextSerial_ = 1;
  std::uint64_t membership_ = 0;  // grows when a body joins or leaves: owners may change
  // The bodies by serial, as a list: walked several times a tick, rebuilt when one comes or goes.
  std::vector<BodyState*> bodyList_;
  std::uint64_t bodyListAt_ = ~std::uint64_t{0};
  const std::vector<BodyState*>& bodyList() {
    if (bodyListAt_ != membership_) {
      bodyList_.clear();
      for (auto& entry : bodies_) bodyList_.push_back(entry.second.get());
      bodyListAt_ = membership_;
    }
    return bodyList_;
  }
  std::uint64_t layerRevisions_[32] = {};
  // Some Bullet object may have moved since its broadphase box was last computed; until then a
  // pass over every object's box (Bullet's updateAabbs) would change nothing and is skipped.
  bool aabbsStale_ = true;
  /// Something on these layers moved, came or went.
  void moved(std::uint32_t layers) {
    for (std::uint32_t m = layers; m != 0; m &= m - 1) ++layerRevisions_[std::countr_zero(m)];
    aabbsStale_ = true;
  }
  void moved(const ColliderState& c) { moved(1u << c.collider->gameObject().layer()); }
  void moved(const BodyState& b) {
    std::uint32_t layers = 0;
    for (const ColliderState* c : b.solids) layers |= 1u << c->collider->gameObject().layer();
    for (const ColliderState* c : b.triggers) layers |= 1u << c->collider->gameObject().layer();
    moved(layers);
  }
  void updateAllAabbs() {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
  std::uint64_t tickCount_ = 0;
  // The colliders in the Bullet world as triggers, by serial, as they were when roleRevision_
  // (grown whenever a collider's object joins or leaves the Bullet world) was triggerListAt_.
  std::vector<ColliderState*> triggerList_;
  std::uint64_t roleRevision_ = 0, triggerListAt_ = ~std::uint64_t{0};
  std::vector<Candidate> triggerScratch_, candidateScratch_;
  // Hulls worked out from collider points (scaled), the latest few.
  struct HullRecord {
    std::vector<float> coords;
    std::vector<btVector3> vertices;
    MassShape mass;
  };
  static constexpr std::size_t kHullsKept = 8;
  std::vector<HullRecord> hulls_;
  std::vector<Touch> touchScratch_;  // endTick's, kept for their storage
  std::vector<Event> eventScratch_, beganScratch_;  // the trigger pass's, kept for their storage
  // What the last flush saw: while the transforms, the membership and the components' settings
  // are as they were then, another flush would change nothing. The flush watches the transforms
  // it reads (every collider's and body's, with their ancestors): a move of anything else, such
  // as a shadow or an interface element, does not call for another.
  std::uint64_t flushedRevision_ = ~std::uint64_t{0};
  std::uint64_t flushedMembership_ = ~std::uint64_t{0};
  bool changedSinceFlush_ = true;
  // Grows with every change of membership, shapes, roles or settings (whatever sets
  // changedSinceFlush_): the trigger touches a body keeps stand only while it holds.
  std::uint64_t triggerLayout_ = 1;
  void changed() {
    changedSinceFlush_ = true;
    ++triggerLayout_;
  }
  bool flushWouldChangeNothing() const {
    return !changedSinceFlush_ && flushedRevision_ == Transform::watchedRevision() && flushedMembership_ == membership_;
  }
  Vec3 gravity_{0.0f, -77.2f, 0.0f};
  int subSteps_ = 4;
  bool stepping_ = false;
  float stepFraction_ = 1.0f;
  struct SavedPose {
    ::kg::Transform* transform;
    Vec3 localPos;
    Quat localRot;
  };
  std::vector<SavedPose> savedPoses_;  // simulated poses while drawn ones are shown
  std::vector<std::pair<int, BodyState*>> writeOrder_;  // writeBack's, kept for its storage
  // The fixed boxes a ray on a layer mask can hit, when nothing else on those layers can be hit
  // (usable); worked out again when the world's layout changes. A few masks are kept.
  struct RayBoxes {
    std::uint32_t mask = 0;
    bool hitTriggers = false;
    bool usable = false;
    std::uint64_t layout[4] = {};
    std::vector<btCollisionObject*> objects;
  };
  static constexpr std::size_t kRayBoxMasks = 4;
  std::vector<RayBoxes> rayBoxes_;
  const std::vector<btCollisionObject*>* rayBoxes(std::uint32_t layerMask, bool hitTriggers);
  bool writtenLeavesFlushed(const std::vector<std::pair<int, BodyState*>>& written);
};

}  // namespace kg::detail
