// The physics world's step: sub-ticks, kinematic following, forces and damping, finding
// contact and trigger pairs after every tick and delivering them; ray casts.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/core/Log.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/GameObject.h"

namespace kg {
namespace detail {
namespace {

/// A solid pair counts as touching when its surfaces are closer than this (or the solver
/// pushed them apart), world units.
constexpr float kTouchDistance = 0.01f;
/// A solid pair must be apart for this many consecutive ticks before touching again is a new
/// contact: resting contacts flicker in and out of Bullet's manifolds.
constexpr int kContactGraceTicks = 4;
/// Seconds below the sleeping speeds before a body falls asleep (Bullet's global setting).
constexpr float kSleepDelay = 0.5f;
/// Ray hits closer to the origin than this are the ray starting inside, world units.
constexpr float kInsideDistance = 1e-4f;
constexpr float kMaxRayLength = 1e5f;

/// Mixes the two colliders' materials the way they ask for (the mean unless one says otherwise).
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  const auto* a = static_cast<const ColliderState*>(w0->getCollisionShape()->getUserPointer());
  const auto* b = static_cast<const ColliderState*>(w1->getCollisionShape()->getUserPointer());
  if (!a || !b) return false;
  const Collider& ca = *a->collider;
  const Collider& cb = *b->collider;
  const MaterialCombine fa = ca.frictionCombine(), fb = cb.frictionCombine();
  cp.m_combinedFriction = combineMaterial(ca.friction(), fa, cb.friction(), fb);
  cp.m_combinedRestitution =
      combineMaterial(ca.restitution(), ca.restitutionCombine(), cb.restitution(), cb.restitutionCombine());
  cp.m_combinedRollingFriction = combineMaterial(ca.rollingFriction(), fa, cb.rollingFriction(), fb);
  cp.m_combinedSpinningFriction = cp.m_combinedRollingFriction;
  return true;
}

ColliderState* colliderOf(const ObjectTag& tag, int childIndex) {
  if (tag.collider) return tag.collider;
  if (!tag.body || tag.body->solids.empty()) return nullptr;
  const auto& solids = tag.body->solids;
  if (childIndex >= 0 && childIndex < static_cast<int>(solids.size())) return solids[childIndex];
  return solids.front();
}

bool isDynamic(const BodyState* b) { return b && !b->body->isKinematic(); }

Rigidbody* bodyOf(const ColliderState& c) { return c.owner ? c.owner->body : nullptr; }

GameObject* objectOf(const ColliderState& c) {
  return c.owner ? &c.owner->body->gameObject() : &c.collider->gameObject();
}

/// Velocity of the side's body at a world point, as it was when the tick began.
btVector3 velocityAt(const ColliderState& c, const btVector3& point) {
  const BodyState* b = c.owner;
  if (!b || !b->rb) return btVector3(0, 0, 0);
  return b->tickLinVel + b->tickAngVel.cross(point - b->rb->getCenterOfMassPosition());
}

}  // namespace

struct WorldImpl::Touch {
  PairKey key;
  ColliderState* a = nullptr;  // the lower serial
  ColliderState* b = nullptr;
  bool trigger = false;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};  // from b towards a
  float depth = 0.0f;
  float impulse = 0.0f;
};

struct WorldImpl::Event {
  enum Kind { Begin, Enter, Exit } kind = Begin;
  std::uint64_t a = 0, b = 0;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};        // from b towards a
  Vec3 relativeVelocity{0.0f};  // b's minus a's
  float impulse = 0.0f;
};

WorldImpl::WorldImpl(PhysicsWorld& facade) : facade_(&facade) {
  // Bullet sets aside room for 4096 contact manifolds and as many pair algorithms (7 MiB); the
  // lane has a few hundred pairs at most, and past the pools Bullet takes what it needs from the
  // heap, with the same results.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<SolidDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<TickWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(toBt(gravity_));
  // Bullet refreshes the boxes of what is awake; whatever moves something asleep or static
  // refreshes its box there and then (teleports, placements, the trigger pass).
  world_->setForceUpdateAllAabbs(false);
  // Low enough that pins glancing off each other still bounce: a lively deck.
  world_->getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
  // Process-wide Bullet settings; every world sets the same values.
  gContactAddedCallback = &combineMaterials;
  gDeactivationTime = kSleepDelay;
}

WorldImpl::~WorldImpl() {
  // Components outlive the world here: cut them loose first, so they never reach back.
  for (auto& [serial, b] : bodies_) {
    b->body->state_ = nullptr;
    b->body->world_ = nullptr;
    removeBodyFromWorld(*b);
  }
  for (auto& [serial, c] : colliders_) {
    c->collider->state_ = nullptr;
    c->collider->world_ = nullptr;
    removeObjectFromWorld(*c);
  }
  pairs_.clear();
  bodies_.clear();     // compounds go before the collider shapes they list
  colliders_.clear();
}

void WorldImpl::setGravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(toBt(g));
  for (auto& [serial, b] : bodies_) applyBodySettings(*b);
}

float WorldImpl::bounceThreshold() const {
  return world_->getSolverInfo().m_restitutionVelocityThreshold;
}

void WorldImpl::setBounceThreshold(float v) { world_->getSolverInfo().m_restitutionVelocityThreshold = v; }

// ----------------------------------------------------------------------------------------
// Sleep

void TickWorld::updateActivationState(btScalar h) {
  btDiscreteDynamicsWorld::updateActivationState(h);  // Bullet's own timer and rule
  if (gDisableDeactivation || gDeactivationTime == 0) return;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& rb = *m_nonStaticRigidBodies[i];
    const auto* tag = static_cast<const ObjectTag*>(rb.getUserPointer());
    BodyState* b = tag ? tag->body : nullptr;
    if (!b) continue;
    const int state = rb.getActivationState();
    if (rb.isStaticOrKinematicObject() || (state != ACTIVE_TAG && state != WANTS_DEACTIVATION)) {
      b->stillTime = 0.0f;  // asleep, or never sleeps
      b->stillAsked = false;
      continue;
    }
    const bool still = rb.getLinearVelocity().length2() < kStillLinear * kStillLinear &&
                       rb.getAngularVelocity().length2() < kStillAngular * kStillAngular;
    b->stillTime = still ? b->stillTime + h : 0.0f;
    if (state == ACTIVE_TAG) {
      b->stillAsked = b->stillTime > kStillDelay;
      // Ready for sleep; Bullet puts the island to sleep once all of it is ready.
      if (b->stillAsked) rb.setActivationState(WANTS_DEACTIVATION);
    } else if (b->stillAsked && !still && !(rb.getDeactivationTime() > gDeactivationTime)) {
      // Moving again before its island slept, and not yet ready by Bullet's own rule.
      rb.setActivationState(ACTIVE_TAG);
      b->stillAsked = false;
    }
  }
}

void TickWorld::predictUnconstraintMotion(btScalar h) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& rb = *m_nonStaticRigidBodies[i];
    if (rb.isStaticOrKinematicObject() || !rb.isActive()) continue;
    rb.applyDamping(h);
    rb.predictIntegratedTransform(h, rb.getInterpolationWorldTransform());
  }
}

// ----------------------------------------------------------------------------------------
// The step

void WorldImpl::step(float dt) {
  assert(!stepping_ && "PhysicsWorld::step called from inside a step (a physics hook)");
  if (stepping_) return;
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  if (!flushWouldChangeNothing()) flush();
  stepping_ = true;
  for (BodyState* b : bodyList()) {
    if (!b->inWorld || b->body->isKinematic()) continue;
    const btTransform& t = b->rb->getWorldTransform();
    b->stepStartRot = toQuat(t.getRotation());
    b->stepStartPos = toVec(t.getOrigin()) - b->stepStartRot * b->com;
    b->hasStepStart = true;
  }
  const int n = subSteps_;
  const float h = dt / static_cast<float>(n);
  for (BodyState* b : bodyList()) {
    if (!b->inWorld) continue;
    btRigidBody& rb = *b->rb;
    if (b->body->isKinematic()) {
      b->kinStart = rb.getInterpolationWorldTransform();
      b->kinTarget = rb.getWorldTransform();
      btVector3 lin, ang;
      btTransformUtil::calculateVelocity(b->kinStart, b->kinTarget, dt, lin, ang);
      rb.setLinearVelocity(lin);
      rb.setAngularVelocity(ang);
      b->stepForce.setZero();
    } else {
      b->stepForce = b->pendingForce;
    }
    b->pendingForce.setZero();
  }
  for (int tick = 0; tick < n; ++tick) {
    beginTick(tick, h);
    world_->tick(h);
    aabbsStale_ = true;  // the tick moved what was awake after finding its pairs
    endTick();
  }
  for (BodyState* b : bodyList()) {
    b->teleportNext = false;
    if (!b->inWorld) continue;
    b->rb->clearForces();
    if (b->body->isKinematic()) {
      if (!(b->rb->getWorldTransform() == b->kinTarget)) {
        moved(*b);
        b->movedOutsideTick = true;  // after this step's last trigger pass
      }
      b->rb->setWorldTransform(b->kinTarget);
      b->rb->setInterpolationWorldTransform(b->kinTarget);
    }
  }
  writeBack();
  stepping_ = false;
}

void WorldImpl::beginTick(int tick, float h) {
  const float along = static_cast<float>(tick + 1) / static_cast<float>(subSteps_);
  for (BodyState* b : bodyList()) {
    if (!b->inWorld) continue;
    btRigidBody& rb = *b->rb;
    const Rigidbody& body = *b->body;
    if (body.isKinematic()) {
      btTransform t;
      t.setOrigin(b->kinStart.getOrigin().lerp(b->kinTarget.getOrigin(), along));
      t.setRotation(b->kinStart.getRotation().slerp(b->kinTarget.getRotation(), along));
      b->kinematicMovedInTick = !(t == rb.getWorldTransform());
      if (b->kinematicMovedInTick) moved(*b);
      rb.setWorldTransform(t);
      b->tickLinVel = rb.getLinearVelocity();
      b->tickAngVel = rb.getAngularVelocity();
      b->activeInTick = true;
    } else if (rb.isActive()) {
      b->activeInTick = true;
      moved(*b);  // awake: this tick may move it
      rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + body.drag() * h)));
      rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + body.angularDrag() * h)));
      b->tickLinVel = rb.getLinearVelocity();
      b->tickAngVel = rb.getAngularVelocity();
      rb.clearForces();
      rb.applyCentralForce(b->stepForce);
      rb.applyGravity();
    } else {
      b->activeInTick = false;
      b->tickLinVel.setZero();
      b->tickAngVel.setZero();
    }
  }
}

void WorldImpl::endTick() {
  ++tickCount_;
  for (BodyState* b : bodyList()) {
    if (!b->inWorld || b->body->isKinematic()) continue;
    const float maxW = b->body->maxAngularVelocity();
    const btVector3 w = b->rb->getAngularVelocity();
    if (w.length2() > maxW * maxW) b->rb->setAngularVelocity(w * (maxW / w.length()));
    // Fell asleep after this tick's motion: Bullet will not look at its box again until it
    // wakes, so it must hold the pose it sleeps in.
    if (b->activeInTick && !b->rb->isActive()) world_->updateSingleAabb(b->rb.get());
  }
  // The tick's lists keep their storage from tick to tick (a step never runs inside another).
  std::vector<Touch>& touches = touchScratch_;
  std::vector<Event>& events = eventScratch_;
  touches.clear();
  events.clear();
  collectContactTouches(touches);
  collectTriggerTouches(touches);
  mergeTouches(touches);
  diffPairs(touches, events);
  if (events.empty()) return;
  deliver(events);
  flush();  // hooks may have moved, switched or removed bodies
}

namespace {

/// True when the object cannot have moved in this tick: a static collider, or a dynamic body
/// that was asleep when the tick began. Bullet leaves the manifold of two such objects alone.
bool stillInTick(const ObjectTag& tag) {
  if (tag.collider) return tag.collider->role == ObjectRole::StaticSolid;
  return tag.body && !tag.body->body->isKinematic() && !tag.body->activeInTick;
}

}  // namespace

void WorldImpl::collectContactTouches(std::vector<Touch>& out) {
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const auto* t0 = static_cast<const ObjectTag*>(m->getBody0()->getUserPointer());
    const auto* t1 = static_cast<const ObjectTag*>(m->getBody1()->getUserPointer());
    if (!t0 || !t1) continue;
    // Two resting objects touch where they touched last tick: keep those pairs without
    // sorting and merging their points again.
    const bool still = stillInTick(*t0) && stillInTick(*t1);
    // The points of one manifold mostly join the same two colliders: one look-up serves them.
    const ColliderState* keptA = nullptr;
    const ColliderState* keptB = nullptr;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() >= kTouchDistance && pt.getAppliedImpulse() <= 0.0f) continue;
      ColliderState* a = colliderOf(*t0, pt.m_index0);
      ColliderState* b = colliderOf(*t1, pt.m_index1);
      if (!a || !b || a == b) continue;
      if (a->owner && a->owner == b->owner) continue;
      if (!isDynamic(a->owner) && !isDynamic(b->owner)) continue;
      if (still) {
        if (a == keptA && b == keptB) continue;  // marked seen at an earlier point
        const auto known = pairs_.find(a->serial < b->serial ? PairKey{a->serial, b->serial} : PairKey{b->serial, a->serial});
        if (known != pairs_.end() && !known->second.trigger) {
          known->second.absentTicks = 0;
          known->second.seenTick = tickCount_;
          keptA = a;
          keptB = b;
          continue;
        }
      }
      Touch t;
      t.normal = pt.m_normalWorldOnB;  // from body 1 towards body 0
      if (a->serial > b->serial) {
        std::swap(a, b);
        t.normal = -t.normal;
      }
      t.key = {a->serial, b->serial};
      t.a = a;
      t.b = b;
      t.point = (pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f;
      t.depth = pt.getDistance();
      t.impulse = pt.getAppliedImpulse();
      out.push_back(t);
    }
  }
}

namespace {

/// One convex piece of a Bullet object: a static collider or trigger, or a body's child.
struct Part {
  ColliderState* collider;
  const btConvexShape* shape;
  btTransform frame;
};

void partsOf(const btCollisionObject& obj, const ObjectTag& tag, std::vector<Part>& out) {
  out.clear();
  if (tag.collider) {
    out.push_back({tag.collider, static_cast<const btConvexShape*>(obj.getCollisionShape()), obj.getWorldTransform()});
    return;
  }
  const BodyState* b = tag.body;
  if (!b || !b->compound) return;
  const btCompoundShape& compound = *b->compound;
  const int n = std::min(compound.getNumChildShapes(), static_cast<int>(b->solids.size()));
  for (int i = 0; i < n; ++i) {
    out.push_back({b->solids[i], static_cast<const btConvexShape*>(compound.getChildShape(i)),
                   obj.getWorldTransform() * compound.getChildTransform(i)});
  }
}

/// True while the object cannot have moved since the last trigger pass: a static collider,
/// an unmoved static trigger, or a body that nothing moved: a dynamic one asleep through the
/// tick, a kinematic one that kept its pose.
bool isStill(const ObjectTag& tag) {
  if (tag.body) {
    const BodyState& b = *tag.body;
    const bool keptPose = b.body->isKinematic() ? !b.kinematicMovedInTick : !b.activeInTick;
    return keptPose && !b.movedOutsideTick;
  }
  const ColliderState& c = *tag.collider;
  return c.role == ObjectRole::StaticSolid || (c.role == ObjectRole::StaticTrigger && !c.moved);
}

/// True for the shapes built from a collider's hull points (see HullShape).
bool isHull(const btCollisionShape& shape) {
  return shape.getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE || shape.getShapeType() == CUSTOM_POLYHEDRAL_SHAPE_TYPE;
}

/// True when `part` is an unturned box, so that its box in the world is the shape itself.
bool isUpright(const Part& part) {
  return part.shape->getShapeType() == BOX_SHAPE_PROXYTYPE && part.frame.getBasis() == btMatrix3x3::getIdentity();
}

bool contains(const btVector3& lo, const btVector3& hi, const btVector3& innerLo, const btVector3& innerHi) {
  return lo.x() <= innerLo.x() && lo.y() <= innerLo.y() && lo.z() <= innerLo.z() && innerHi.x() <= hi.x() &&
         innerHi.y() <= hi.y() && innerHi.z() <= hi.z();
}

/// Whether a vertex of the convex hull `hull` lies within the margins of the unturned box
/// trigger `box`, by the measure overlap() uses (the shapes without their margins closer than
/// the two margins): then they overlap, without GJK. The vertex found last time is tried first.
bool vertexInside(const Part& box, const Part& hull) {
  if (!isUpright(box) || !isHull(*hull.shape)) return false;
  const auto& points = *static_cast<const btConvexHullShape*>(hull.shape);
  const btVector3* local = points.getUnscaledPoints();
  const int n = points.getNumPoints();
  const btVector3 scale = points.getLocalScaling();
  const btVector3 half = static_cast<const btBoxShape*>(box.shape)->getHalfExtentsWithoutMargin();
  const btVector3& centre = box.frame.getOrigin();
  const btScalar reach = box.shape->getMargin() + hull.shape->getMargin();
  auto inside = [&](int k) {
    const btVector3 p = hull.frame * (local[k] * scale) - centre;
    btScalar d2 = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const btScalar out = std::fabs(p[axis]) - half[axis];
      if (out > 0) d2 += out * out;
    }
    return d2 < reach * reach;
  };
  ColliderState& trigger = *box.collider;
  if (trigger.insideOf == hull.collider->serial && trigger.insideVertex >= 0 && trigger.insideVertex < n &&
      inside(trigger.insideVertex))
    return true;
  for (int k = 0; k < n; ++k) {
    if (!inside(k)) continue;
    trigger.insideOf = hull.collider->serial;
    trigger.insideVertex = k;
    return true;
  }
  return false;
}

/// Whether two convex shapes overlap, margins included: GJK alone, no penetration depth.
bool overlap(const Part& a, const Part& b) {
  btVector3 loA, hiA, loB, hiB;
  a.shape->getAabb(a.frame, loA, hiA);
  b.shape->getAabb(b.frame, loB, hiB);
  if (!TestAabbAgainstAabb2(loA, hiA, loB, hiB)) return false;
  // Wholly inside an unturned box (the usual trigger): overlapping, without asking GJK.
  if ((isUpright(a) && contains(loA, hiA, loB, hiB)) || (isUpright(b) && contains(loB, hiB, loA, hiA))) return true;
  btGjkEpaSolver2::sResults r;
  const btVector3 guess = a.frame.getOrigin() - b.frame.getOrigin();
  if (!btGjkEpaSolver2::Distance(a.shape, a.frame, b.shape, b.frame, guess, r))
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
  return r.distance < a.shape->getMargin() + b.shape->getMargin();
}

/// Padding of a candidate's box, so it holds every part's own box whatever the rounding.
constexpr float kCandidatePadding = 1e-3f;

/// The object's box now, padded; kept while the object stays still.
void boxOf(const btCollisionObject& obj, bool still, bool& known, btVector3& lo, btVector3& hi) {
  if (known && still) return;
  obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
  const btVector3 pad(kCandidatePadding, kCandidatePadding, kCandidatePadding);
  lo -= pad;
  hi += pad;
  known = true;
}

/// The colliders an object stands for: a static collider or trigger itself, a body's solids.
template <class Fn>
void eachCollider(const ObjectTag& tag, Fn&& fn) {
  if (tag.collider) {
    fn(tag.collider);
  } else if (tag.body) {
    for (ColliderState* c : tag.body->solids) fn(c);
  }
}

}  // namespace

void WorldImpl::collectTriggerTouches(std::vector<Touch>& out) {
  // The pairs a trigger takes part in: a static trigger with every body that has solids; a
  // trigger riding on a body with those, with static solids and with every other trigger.
  std::vector<Candidate>& triggers = triggerScratch_;
  std::vector<Candidate>& others = candidateScratch_;
  triggers.clear();
  others.clear();
  // Where everything is now, after this tick's motion: an overlap lasting a single tick counts.
  for (BodyState* b : bodyList()) {
    placeBodyTriggers(*b);
    if (!b->inWorld || b->solids.empty()) continue;
    const bool still = isStill(b->tag);
    boxOf(*b->rb, still, b->boxKnown, b->boxLo, b->boxHi);
    others.push_back({b->rb.get(), &b->tag, &b->boxLo, &b->boxHi, true, still, false});
  }
  bool bodyTriggers = false;
  if (triggerListAt_ != roleRevision_) {
    triggerList_.clear();
    for (auto& [serial, c] : colliders_)
      if (c->role == ObjectRole::StaticTrigger || c->role == ObjectRole::BodyTrigger) triggerList_.push_back(c.get());
    triggerListAt_ = roleRevision_;
  }
  for (ColliderState* c : triggerList_) {
    const bool still = isStill(c->tag);
    boxOf(*c->object, still, c->boxKnown, c->boxLo, c->boxHi);
    triggers.push_back({c->object.get(), &c->tag, &c->boxLo, &c->boxHi, c->role == ObjectRole::BodyTrigger, still, false});
    bodyTriggers = bodyTriggers || c->role == ObjectRole::BodyTrigger;
  }
  if (bodyTriggers) {
    for (auto& [serial, c] : colliders_) {
      if (c->role != ObjectRole::StaticSolid) continue;
      boxOf(*c->object, !c->moved, c->boxKnown, c->boxLo, c->boxHi);
      c->moved = false;
      others.push_back({c->object.get(), &c->tag, &c->boxLo, &c->boxHi, false, true, false});
    }
  }
  // A body that stayed still, with every trigger still, touches what it touched last pass: its
  // kept touches stand for its tests. Triggers riding on bodies test against the static solids
  // too and keep nothing.
  bool triggersStill = !bodyTriggers;
  for (const Candidate& t : triggers) triggersStill = triggersStill && t.still;
  std::vector<std::pair<ColliderState*, ColliderState*>>* record = nullptr;
  auto add = [&](ColliderState* a, ColliderState* b) {
    Touch touch;
    touch.key = {a->serial, b->serial};
    touch.a = a;
    touch.b = b;
    touch.trigger = true;
    out.push_back(touch);
    if (record) record->emplace_back(a, b);
  };
  for (Candidate& o : others) {
    BodyState* b = o.tag->body;
    if (!b) continue;
    o.kept = triggersStill && o.still && b->triggerTouchesAt == triggerLayout_;
    if (o.kept) {
      for (const auto& [x, y] : b->triggerTouches) {
        // Seen again, as diffPairs would mark it, without a touch to sort and look up there.
        const auto known = pairs_.find({x->serial, y->serial});
        if (known != pairs_.end() && known->second.trigger) {
          known->second.absentTicks = 0;
          known->second.seenTick = tickCount_;
        } else {
          add(x, y);
        }
      }
    } else {
      b->triggerTouches.clear();
      b->triggerTouchesAt = bodyTriggers ? 0 : triggerLayout_;
    }
  }
  auto pairable = [](const ColliderState* a, const ColliderState* b) {
    return a != b && !(a->owner && a->owner == b->owner) && (a->owner || b->owner);
  };
  std::vector<Part> parts0, parts1;
  auto test = [&](const Candidate& t, const Candidate& o) {
    if (!TestAabbAgainstAabb2(*t.lo, *t.hi, *o.lo, *o.hi)) return;
    if (t.still && o.still) {
      // Nothing moved: what touched last tick still does, and nothing else does.
      eachCollider(*t.tag, [&](ColliderState* x) {
        eachCollider(*o.tag, [&](ColliderState* y) {
          if (!pairable(x, y)) return;
          ColliderState* a = x->serial < y->serial ? x : y;
          ColliderState* b = x->serial < y->serial ? y : x;
          const auto known = pairs_.find({a->serial, b->serial});
          if (known != pairs_.end() && known->second.trigger) add(a, b);
        });
      });
      return;
    }
    partsOf(*t.object, *t.tag, parts0);
    partsOf(*o.object, *o.tag, parts1);
    for (const Part& p0 : parts0) {
      for (const Part& p1 : parts1) {
        if (!pairable(p0.collider, p1.collider)) continue;
        if (!vertexInside(p0, p1) && !overlap(p0, p1)) continue;
        if (p0.collider->serial < p1.collider->serial) {
          add(p0.collider, p1.collider);
        } else {
          add(p1.collider, p0.collider);
        }
      }
    }
  };
  // The touches come out in whatever order; the merge puts them in key order (each pair once).
  for (const Candidate& o : others) {
    if (o.kept) continue;
    record = o.tag->body && !bodyTriggers ? &o.tag->body->triggerTouches : nullptr;
    for (const Candidate& t : triggers) {
      if (!o.onBody && !t.onBody) continue;  // static solids meet only triggers on bodies
      if (TestAabbAgainstAabb2(*t.lo, *t.hi, *o.lo, *o.hi)) test(t, o);
    }
    record = nullptr;
  }
  // Trigger with trigger: each pair once, and two static ones never.
  if (bodyTriggers) {
    for (std::size_t i = 0; i < triggers.size(); ++i)
      for (std::size_t k = i + 1; k < triggers.size(); ++k)
        if (triggers[i].onBody || triggers[k].onBody) test(triggers[i], triggers[k]);
  }
  for (const Candidate& t : triggers) t.tag->collider->moved = false;
  for (BodyState* b : bodyList()) b->movedOutsideTick = false;
}

void WorldImpl::mergeTouches(std::vector<Touch>& out) {
  // One touch per pair: the deepest point, the impulses summed. In key order, equal keys as
  // they came (a tick's few dozen touches sort by insertion without a buffer).
  if (out.size() <= 64) {
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (!(out[i].key < out[i - 1].key)) continue;
      const Touch moving = out[i];
      std::size_t j = i;
      for (; j > 0 && moving.key < out[j - 1].key; --j) out[j] = out[j - 1];
      out[j] = moving;
    }
  } else {
    std::stable_sort(out.begin(), out.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
  }
  std::size_t w = 0;
  for (std::size_t r = 0; r < out.size(); ++r) {
    if (w > 0 && out[w - 1].key == out[r].key) {
      Touch& kept = out[w - 1];
      kept.impulse += out[r].impulse;
      if (out[r].depth < kept.depth) {
        kept.depth = out[r].depth;
        kept.point = out[r].point;
        kept.normal = out[r].normal;
      }
    } else {
      out[w++] = out[r];
    }
  }
  out.resize(w);
}

void WorldImpl::diffPairs(std::vector<Touch>& touches, std::vector<Event>& events) {
  std::vector<Event>& began = beganScratch_;
  began.clear();
  for (const Touch& t : touches) {
    auto it = pairs_.find(t.key);
    if (it != pairs_.end() && it->second.trigger != t.trigger) {  // a collider changed role
      if (it->second.trigger) events.push_back({Event::Exit, t.key.first, t.key.second});
      pairs_.erase(it);
      it = pairs_.end();
    }
    if (it != pairs_.end()) {
      it->second.absentTicks = 0;
      it->second.seenTick = tickCount_;
      continue;
    }
    pairs_.emplace(t.key, PairRecord{t.a, t.b, t.trigger, 0, tickCount_});
    Event e;
    e.kind = t.trigger ? Event::Enter : Event::Begin;
    e.a = t.key.first;
    e.b = t.key.second;
    if (!t.trigger) {
      e.point = toVec(t.point);
      e.normal = toVec(t.normal.fuzzyZero() ? btVector3(0, 1, 0) : t.normal.normalized());
      e.relativeVelocity = toVec(velocityAt(*t.b, t.point) - velocityAt(*t.a, t.point));
      e.impulse = t.impulse;
    }
    began.push_back(e);
  }
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairRecord& rec = it->second;
    if (rec.seenTick == tickCount_) {
      ++it;
    } else if (rec.trigger) {
      events.push_back({Event::Exit, it->first.first, it->first.second});
      it = pairs_.erase(it);
    } else if (++rec.absentTicks >= kContactGraceTicks) {
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  events.insert(events.end(), began.begin(), began.end());
}

namespace {

/// The objects whose components hear about a collider: its own and its body's.
struct Receivers {
  GameObject* objects[2] = {nullptr, nullptr};
  explicit Receivers(const ColliderState& c) {
    objects[0] = &c.collider->gameObject();
    if (c.owner && &c.owner->body->gameObject() != objects[0]) objects[1] = &c.owner->body->gameObject();
  }
  template <class Fn>
  void each(Fn&& fn) const {
    for (GameObject* obj : objects) {
      if (!obj) continue;
      // A hook may add components: index rather than iterate.
      for (std::size_t i = 0; i < obj->components().size(); ++i) {
        Component* comp = obj->components()[i].get();
        if (comp->isActiveAndEnabled()) fn(*comp);
      }
    }
  }
};

}  // namespace

void WorldImpl::deliver(const std::vector<Event>& events) {
  auto find = [this](std::uint64_t serial) -> ColliderState* {
    auto it = colliders_.find(serial);
    return it == colliders_.end() ? nullptr : it->second.get();
  };
  for (const Event& e : events) {
    ColliderState* a = find(e.a);
    ColliderState* b = find(e.b);
    if (!a || !b) continue;  // left the simulation in an earlier hook
    Collider* ca = a->collider;
    Collider* cb = b->collider;
    const Receivers toA(*a), toB(*b);
    if (e.kind == Event::Begin) {
      const Contact forA{ca, cb, bodyOf(*b), objectOf(*b), e.point, e.normal, e.relativeVelocity, e.impulse};
      const Contact forB{cb, ca, bodyOf(*a), objectOf(*a), e.point, -e.normal, -e.relativeVelocity, e.impulse};
      toA.each([&](Component& c) { c.onContactBegin(forA); });
      if (!find(e.a) || !find(e.b)) continue;
      toB.each([&](Component& c) { c.onContactBegin(forB); });
    } else if (e.kind == Event::Enter) {
      toA.each([&](Component& c) { c.onTriggerEnter(*cb); });
      if (!find(e.a) || !find(e.b)) continue;
      toB.each([&](Component& c) { c.onTriggerEnter(*ca); });
    } else {
      toA.each([&](Component& c) { c.onTriggerExit(*cb); });
      if (!find(e.a) || !find(e.b)) continue;
      toB.each([&](Component& c) { c.onTriggerExit(*ca); });
    }
  }
}

void WorldImpl::writeBack() {
  // Parents before children, so a child's transform is written last and read back exactly.
  std::vector<std::pair<int, BodyState*>>& order = writeOrder_;
  order.clear();
  const bool wasFlushed = flushWouldChangeNothing();
  for (BodyState* b : bodyList()) {
    if (!b->inWorld || (b->body->isKinematic() && !b->writeBack)) continue;
    // Neither the simulated pose nor the transforms changed since it was last written: writing
    // it again would set the same values.
    if (b->written && !b->writeBack && b->rb->getWorldTransform() == b->writtenFrame &&
        !b->body->transform().changedSince(b->writtenAt))
      continue;
    int depth = 0;
    for (const GameObject* g = b->body->gameObject().parent(); g; g = g->parent()) ++depth;
    order.emplace_back(depth, b);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : order) {
    const btTransform& t = b->rb->getWorldTransform();
    const Quat rot = toQuat(t.getRotation());
    Transform& tr = b->body->transform();
    tr.setPosition(toVec(t.getOrigin()) - rot * b->com);
    tr.setRotation(rot);
    b->lastPos = tr.position();
    b->lastRot = tr.rotation();
    b->writeBack = false;
    b->writtenFrame = t;
    b->written = true;
  }
  // Stamped after every write, so a body written before another's parent moved is written again.
  const std::uint64_t now = Transform::revision();
  for (auto& [depth, b] : order) b->writtenAt = now;
  // A flush now would read back the poses just written and find each as the body left it: the
  // colliders keep their owners, chains and scales (a move changes no scale), every written
  // body's transform holds its lastPos and lastRot. That holds unless a written body carries
  // triggers (a flush places those again) or another body below it (whose pose the write
  // moved), so only then is the world still taken as flushed.
  if (wasFlushed && !order.empty() && writtenLeavesFlushed(order)) flushedRevision_ = Transform::watchedRevision();
}

bool WorldImpl::writtenLeavesFlushed(const std::vector<std::pair<int, BodyState*>>& written) {
  for (const auto& [depth, b] : written)
    if (!b->triggers.empty()) return false;
  for (BodyState* other : bodyList()) {
    for (const Transform* t = other->body->transform().parent(); t; t = t->parent())
      for (const auto& [depth, b] : written)
        if (t == &b->body->transform()) return false;
  }
  return true;
}

// ----------------------------------------------------------------------------------------
// Drawing between steps

bool WorldImpl::drawnPose(const BodyState& b, Vec3& pos, Quat& rot) const {
  if (!b.inWorld || !b.hasStepStart || b.body->isKinematic()) return false;
  const Transform& tr = b.body->transform();
  // Game code moved it since the step: draw it where it was put.
  if (tr.position() != b.lastPos || tr.rotation() != b.lastRot) return false;
  const float f = std::clamp(stepFraction_, 0.0f, 1.0f);
  pos = glm::mix(b.stepStartPos, b.lastPos, f);
  rot = glm::slerp(b.stepStartRot, b.lastRot, f);
  return true;
}

void WorldImpl::showDrawnPoses() {
  if (!savedPoses_.empty()) return;  // already shown
  struct Drawn {
    int depth;
    Transform* transform;
    Vec3 pos;
    Quat rot;
  };
  std::vector<Drawn> drawn;
  for (auto& [serial, b] : bodies_) {
    Vec3 pos;
    Quat rot;
    if (!drawnPose(*b, pos, rot)) continue;
    int depth = 0;
    for (const GameObject* g = b->body->gameObject().parent(); g; g = g->parent()) ++depth;
    drawn.push_back({depth, &b->body->transform(), pos, rot});
  }
  // Parents first, so a child body lands on its own drawn pose.
  std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& x, const Drawn& y) { return x.depth < y.depth; });
  for (const Drawn& d : drawn) savedPoses_.push_back({d.transform, d.transform->localPosition(), d.transform->localRotation()});
  for (const Drawn& d : drawn) {
    d.transform->setPosition(d.pos);
    d.transform->setRotation(d.rot);
  }
}

void WorldImpl::showSimulatedPoses() {
  // The local values exactly as they were, so the next step sees no move by game code.
  for (auto it = savedPoses_.rbegin(); it != savedPoses_.rend(); ++it) {
    it->transform->setLocalPosition(it->localPos);
    it->transform->setLocalRotation(it->localRot);
  }
  savedPoses_.clear();
}

// ----------------------------------------------------------------------------------------
// Casts

namespace {

class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const btVector3& dir, float length, std::uint32_t mask, bool hitTriggers)
      : dir_(dir), length_(length), mask_(mask), hitTriggers_(hitTriggers) {}

  // Bullet's own group test is left out: triggers pair with nothing, yet rays may hit them.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!hitTriggers_ && !obj->hasContactResponse()) return false;
    const auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    if (!tag) return false;
    // An object none of whose colliders is on a layer of the mask cannot give a hit: leave it
    // out before the exact test (addSingleResult would throw its hits away).
    if (tag->collider) return (mask_ & (1u << tag->collider->collider->gameObject().layer())) != 0;
    if (tag->body) {
      for (const ColliderState* c : tag->body->solids)
        if (mask_ & (1u << c->collider->gameObject().layer())) return true;
      return false;
    }
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const auto* tag = static_cast<const ObjectTag*>(r.m_collisionObject->getUserPointer());
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = tag ? colliderOf(*tag, child) : nullptr;
    if (!c) return m_closestHitFraction;
    if (!(mask_ & (1u << c->collider->gameObject().layer()))) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A ray that starts inside a collider does not hit it, entering or leaving.
    if (r.m_hitFraction * length_ < kInsideDistance || n.dot(dir_) >= 0.0f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = c;
    normal = n;
    return r.m_hitFraction;
  }

  ColliderState* best = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  btVector3 dir_;
  float length_;
  std::uint32_t mask_;
  bool hitTriggers_;
};

/// Where a ray enters a box, exactly: the slabs of its faces in the box's own frame. False when
/// it misses, or starts inside (a ray that starts inside a collider does not hit it).
bool rayIntoBox(const btVector3& from, const btVector3& to, const btBoxShape& box, const btTransform& frame,
                btScalar& fraction, btVector3& normal) {
  const btTransform inverse = frame.inverse();
  const btVector3 a = inverse * from;
  const btVector3 d = inverse * to - a;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0) {
      if (a[k] < -half[k] || a[k] > half[k]) return false;
      continue;
    }
    btScalar t0 = (-half[k] - a[k]) / d[k], t1 = (half[k] - a[k]) / d[k];
    btScalar s = -1;  // the face the ray meets first: the low one going up the axis
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = k;
      side = s;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // starts inside
  btVector3 n(0, 0, 0);
  n[axis] = side;
  fraction = enter;
  normal = frame.getBasis() * n;
  return true;
}

/// Bullet's walk of the broadphase along a ray, with boxes (the floors and walls) met exactly
/// rather than by an iterative cast; every other shape as Bullet tests it.
class RayWalk : public btBroadphaseRayCallback {
 public:
  RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
      : from_(from), to_(to), result_(result) {
    fromTrans_.setIdentity();
    fromTrans_.setOrigin(from);
    toTrans_.setIdentity();
    toTrans_.setOrigin(to);
    btVector3 dir = to - from;
    dir.normalize();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result_.m_closestHitFraction == btScalar(0)) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar fraction;
      btVector3 normal;
      if (rayIntoBox(from_, to_, *static_cast<const btBoxShape*>(shape), obj->getWorldTransform(), fraction, normal) &&
          fraction < result_.m_closestHitFraction) {
        btCollisionWorld::LocalRayResult hit(obj, nullptr, normal, fraction);
        result_.addSingleResult(hit, true);
      }
    } else {
      btCollisionWorld::rayTestSingle(fromTrans_, toTrans_, obj, shape, obj->getWorldTransform(), result_);
    }
    return true;
  }

 private:
  btVector3 from_, to_;
  btTransform fromTrans_, toTrans_;
  btCollisionWorld::RayResultCallback& result_;
};

}  // namespace

/// How far beyond its ends a ray's box reaches when boxes are passed over by their
/// broadphase boxes (world units; the exact test's rounding is below 1e-4 here).
constexpr btScalar kRayBoxSlack = 0.01f;

const std::vector<btCollisionObject*>* WorldImpl::rayBoxes(std::uint32_t layerMask, bool hitTriggers) {
  // Whatever changes which objects are in the world, their roles, shapes or layers grows one of
  // these; the boxes' own moves do not matter (each is met where it is).
  const std::uint64_t layout[4] = {triggerLayout_, roleRevision_, membership_, GameObject::layerRevision()};
  for (RayBoxes& r : rayBoxes_)
    if (r.mask == layerMask && r.hitTriggers == hitTriggers && std::equal(layout, layout + 4, r.layout))
      return r.usable ? &r.objects : nullptr;
  if (rayBoxes_.size() >= kRayBoxMasks) rayBoxes_.erase(rayBoxes_.begin());
  RayBoxes& r = rayBoxes_.emplace_back();
  r.mask = layerMask;
  r.hitTriggers = hitTriggers;
  std::copy(layout, layout + 4, r.layout);
  auto onMask = [&](const ColliderState& c) { return (layerMask & (1u << c.collider->gameObject().layer())) != 0; };
  int inWorld = 0;
  bool usable = true;
  for (BodyState* b : bodyList()) {
    if (!b->inWorld) continue;
    ++inWorld;
    for (const ColliderState* c : b->solids) usable = usable && !onMask(*c);
  }
  for (auto& [serial, c] : colliders_) {
    if (c->role == ObjectRole::None || !c->object) continue;
    ++inWorld;
    if (!onMask(*c)) continue;
    if (c->role != ObjectRole::StaticSolid) {
      usable = usable && !hitTriggers;  // a trigger the ray skips anyway, or one it may hit
      continue;
    }
    if (c->object->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) usable = false;
    r.objects.push_back(c->object.get());
  }
  // Anything else in the broadphase, or any hit a box walk could not find: the walk it is.
  r.usable = usable && inWorld == world_->getNumCollisionObjects();
  if (!r.usable) r.objects.clear();
  return r.usable ? &r.objects : nullptr;
}

bool WorldImpl::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                        bool hitTriggers) {
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance > 0.0f)) return false;
  if (!flushWouldChangeNothing()) flush();
  if (aabbsStale_) updateAllAabbs();
  const Vec3 dir = direction / len;
  const float length = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
  RayCallback cb(toBt(dir), length, layerMask, hitTriggers);
  RayWalk walk(from, to, cb);
  if (const std::vector<btCollisionObject*>* boxes = rayBoxes(layerMask, hitTriggers)) {
    // Only fixed boxes can be hit: each is met exactly, as the broadphase walk would meet it.
    // A box whose broadphase box (the shape's, or larger) lies wholly to one side of the ray's
    // box, grown by far more than any rounding of the exact test, cannot be met: passed over.
    const btVector3 slack(kRayBoxSlack, kRayBoxSlack, kRayBoxSlack);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    lo -= slack;
    hi += slack;
    for (btCollisionObject* obj : *boxes) {
      const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
      if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
      walk.process(proxy);
    }
  } else {
    broadphase_->rayTest(from, to, walk);
  }
  if (!cb.best) return false;
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = toVec(cb.normal.normalized());
  hit.collider = cb.best->collider;
  hit.rigidbody = bodyOf(*cb.best);
  hit.object = objectOf(*cb.best);
  return true;
}

}  // namespace detail

// ----------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::setGravity(Vec3 g) { impl_->setGravity(g); }
int PhysicsWorld::subSteps() const { return impl_->subSteps(); }

void PhysicsWorld::setSubSteps(int n) {
  assert(n >= 1 && n <= 32 && "PhysicsWorld::setSubSteps wants 1..32");
  if (n < 1 || n > 32) {
    logWarning("physics sub-steps " + std::to_string(n) + " out of 1..32; keeping " +
               std::to_string(impl_->subSteps()));
    return;
  }
  impl_->setSubSteps(n);
}

float PhysicsWorld::bounceThreshold() const { return impl_->bounceThreshold(); }
void PhysicsWorld::setBounceThreshold(float v) { impl_->setBounceThreshold(std::max(v, 0.0f)); }
void PhysicsWorld::step(float dt) { impl_->step(dt); }
void PhysicsWorld::setStepFraction(float fraction) { impl_->setStepFraction(fraction); }
void PhysicsWorld::showDrawnPoses() { impl_->showDrawnPoses(); }
void PhysicsWorld::showSimulatedPoses() { impl_->showSimulatedPoses(); }

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                           bool hitTriggers) {
  return impl_->raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit& hit, std::uint32_t layerMask, bool hitTriggers) {
  return impl_->raycast(from, to - from, hit, glm::length(to - from), layerMask, hitTriggers);
}

std::uint64_t PhysicsWorld::revision(std::uint32_t layerMask) const {
  return impl_->revision(layerMask) + GameObject::layerRevision();
}
int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }

}  // namespace kg
