// The physics world's bookkeeping: which components take part, which body each collider
// belongs to, the Bullet shapes and mass properties built from them, and bringing Bullet up
// to date with what game code changed since the last step.
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/HullShape.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace kg::detail {
namespace {

/// Bullet's usual collision margin, world units; boxes keep it inside their size.
constexpr float kBoxMargin = 0.04f;
/// Margin around convex hulls, world units: they are this much larger than their points.
constexpr float kHullMargin = 0.01f;
/// Smallest half extent or radius a shape is given, world units.
constexpr float kMinExtent = 1e-3f;
/// Bodies within this distance of a removed or moved object wake up, world units.
constexpr float kWakePadding = 0.05f;
/// Bodies below these speeds for gDeactivationTime fall asleep (units/s, radians/s).
constexpr float kSleepLinear = 0.5f;
constexpr float kSleepAngular = 0.5f;

// Broadphase groups and masks. A pair is considered when each one's group is in the other's
// mask: static-static and kinematic-static pairs never are, and bodies without solid
// colliders touch nothing.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupStaticTrigger = btBroadphaseProxy::SensorTrigger;
// Bullet's character bit serves here just as a separate group for triggers that ride on a body.
constexpr int kGroupBodyTrigger = btBroadphaseProxy::CharacterFilter;
constexpr int kMaskDynamic = btBroadphaseProxy::AllFilter;
// Only dynamic bodies are in this mask, so two kinematic bodies do not pair either.
constexpr int kMaskKinematic = kGroupDynamic;
constexpr int kMaskStatic = kGroupDynamic;
// Triggers pair with nothing in Bullet's broadphase: the trigger pass tests them itself.
constexpr int kMaskTrigger = 0;

float maxComponent(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
float minComponent(Vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }

// Mass properties at density 1 from half extents; `rebuildBody` scales them to the real mass
// later. Half extents (1, 1, 1) give volume 8, k = 8/3 and 16/3 on each diagonal entry, the usual
// m/12 x (2² + 2²).
MassShape boxMass(Vec3 h) {
  MassShape m;
  m.volume = 8.0 * h.x * h.y * h.z;
  const double k = m.volume / 3.0;
  m.inertia = glm::dmat3(0.0);
  m.inertia[0][0] = k * (double(h.y) * h.y + double(h.z) * h.z);
  m.inertia[1][1] = k * (double(h.x) * h.x + double(h.z) * h.z);
  m.inertia[2][2] = k * (double(h.x) * h.x + double(h.y) * h.y);
  return m;
}

MassShape sphereMass(double r) {
  MassShape m;
  m.volume = 4.0 / 3.0 * kPi * r * r * r;
  m.inertia = glm::dmat3(0.4 * m.volume * r * r);
  return m;
}

/// A capsule of radius r whose cap centres are `len` apart along `axis`.
MassShape capsuleMass(double r, double len, int axis) {
  // `vc` is the cylinder and `vh` both caps together, which make one full sphere.
  const double vc = kPi * r * r * len;
  const double vh = 4.0 / 3.0 * kPi * r * r * r;
  const double along = vc * r * r / 2.0 + vh * 2.0 * r * r / 5.0;
  // The `len` terms move the caps' inertia out to the ends of the cylinder. With `len` 0 only 2/5
  // x vh x r² is left, the same as `sphereMass`.
  const double across = vc * (r * r / 4.0 + len * len / 12.0) + vh * (2.0 * r * r / 5.0 + len * len / 4.0 + 3.0 * len * r / 8.0);
  MassShape m;
  m.volume = vc + vh;
  m.inertia = glm::dmat3(across);
  m.inertia[axis][axis] = along;
  return m;
}

/// Volume, centroid and inertia of a convex hull, summed over tetrahedra from an inner point.
MassShape hullMass(const btConvexHullComputer& hull) {
  MassShape m;
  const int nv = hull.vertices.size();
  // Fewer than four vertices enclose nothing. `buildShape` recognises the untouched result by its
  // volume and puts a sphere in its place.
  if (nv < 4) return m;
  // The mean of the vertices lies inside a convex hull, so the tetrahedra to its faces all have
  // the same sign and none cancels another.
  glm::dvec3 o(0.0);
  for (int i = 0; i < nv; ++i) o += glm::dvec3(hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z());
  o /= double(nv);
  // Second moments of the tetrahedron with corners at the origin and the three unit points: 1/60
  // for a squared coordinate, 1/120 for a product of two.
  const glm::dmat3 canonical = glm::dmat3(2, 1, 1, 1, 2, 1, 1, 1, 2) / 120.0;
  double volume = 0.0;
  glm::dvec3 moment(0.0);
  glm::dmat3 covariance(0.0);
  std::vector<int> face;
  for (int f = 0; f < hull.faces.size(); ++f) {
    face.clear();
    const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* e = start;
    do {
      face.push_back(e->getTargetVertex());
      e = e->getNextEdgeOfFace();
    } while (e != start && face.size() <= static_cast<std::size_t>(nv));
    auto at = [&](int idx) {
      const btVector3& v = hull.vertices[idx];
      return glm::dvec3(v.x(), v.y(), v.z()) - o;
    };
    // Splits the face into a fan around its first corner: a quad gives the triangles 0-1-2 and
    // 0-2-3.
    for (std::size_t k = 1; k + 1 < face.size(); ++k) {
      const glm::dvec3 a = at(face[0]), b = at(face[k]), c = at(face[k + 1]);
      // Six times the signed volume of the tetrahedron o, a, b, c. Its centroid relative to `o` is
      // (a + b + c) / 4, hence det / 24 in the moment, and its second moments are the canonical
      // ones carried through the matrix `A`.
      const double det = glm::dot(a, glm::cross(b, c));
      volume += det / 6.0;
      moment += det / 24.0 * (a + b + c);
      const glm::dmat3 A(a, b, c);
      covariance += det * A * canonical * glm::transpose(A);
    }
  }
  if (volume < 0.0) {  // faces wound the other way round: every term flips sign
    volume = -volume;
    moment = -moment;
    covariance = -covariance;
  }
  if (volume <= 1e-12) return m;
  const glm::dvec3 rel = moment / volume;
  // The sums were taken about `o`; this moves them to the centroid by the parallel axis rule.
  // Inertia then follows as the trace on the diagonal minus the covariance.
  const glm::dmat3 central = covariance - volume * glm::outerProduct(rel, rel);
  const double trace = central[0][0] + central[1][1] + central[2][2];
  m.volume = volume;
  m.centroid = o + rel;
  m.inertia = glm::dmat3(trace) - central;
  return m;
}

glm::dmat3 toDmat(Quat q) { return glm::dmat3(glm::mat3_cast(q)); }

// The product of local matrices from the collider up to, but not including, the body's object;
// identity when both sit on the same object. Moving the body itself leaves it unchanged, so a
// comparison shows only changes below the body.
Mat4 chainTo(const Collider& c, const GameObject& bodyObject) {
  Mat4 m(1.0f);
  for (const Transform* t = &c.transform(); t && &t->gameObject() != &bodyObject; t = t->parent())
    m = t->localMatrix() * m;
  return m;
}

bool isKinematic(const BodyState& b) { return b.body->isKinematic(); }

}  // namespace

// ----------------------------------------------------------------------------------------
// Membership

void WorldImpl::addBody(Rigidbody& body) {
  assert(!body.state_ && "Rigidbody joined a physics world twice");
  auto state = std::make_unique<BodyState>();
  state->body = &body;
  // Bodies and colliders draw from the same counter, so a serial names one object among both
  // kinds.
  state->serial = nextSerial_++;
  state->tag.body = state.get();
  // The raw pointer stays valid after the `unique_ptr` moves into `bodies_`, since the state
  // itself does not change address.
  body.state_ = state.get();
  body.world_ = facade_;
  bodies_.emplace(state->serial, std::move(state));
  // Makes the next flush look up the owner of each collider again, because this body may take over
  // colliders that were static or belonged to a body higher up. The Bullet body is also built
  // there.
  ++membership_;
  changed();
}

void WorldImpl::removeBody(Rigidbody& body) {
  BodyState* b = body.state_;
  if (!b) return;
  if (b->inWorld) {
    // The box is read while the body is still in the world, and neighbours are woken after it has
    // left, so that what rested on it starts to fall.
    btVector3 lo, hi;
    b->rb->getAabb(lo, hi);
    removeBodyFromWorld(*b);
    wakeAround(lo, hi);
  }
  // Its colliders become static (or move to another body) at the next flush.
  for (ColliderState* c : b->solids) {
    c->owner = nullptr;
    // Without this, `placeObject` could take the collider for already placed at its old pose.
    c->placed = false;
  }
  for (ColliderState* c : b->triggers) {
    // Riding triggers have a Bullet object of their own, which must be taken out before it can
    // return with the static trigger's group and flags. Solids were only children of the compound
    // and have none in the world.
    removeObjectFromWorld(*c);
    c->owner = nullptr;
    c->placed = false;
  }
  body.state_ = nullptr;
  body.world_ = nullptr;
  // The velocity at leaving is not kept: a body that joins again starts at rest unless a velocity
  // is set while it is out.
  body.pendingVelocity_ = Vec3(0.0f);
  body.pendingAngularVelocity_ = Vec3(0.0f);
  // Destroys the state `b` points to, so it must come after the last use of `b` other than its
  // serial.
  bodies_.erase(b->serial);
  ++membership_;
  changed();
}

void WorldImpl::addCollider(Collider& collider) {
  assert(!collider.state_ && "Collider joined a physics world twice");
  auto state = std::make_unique<ColliderState>();
  state->collider = &collider;
  state->serial = nextSerial_++;
  state->trigger = collider.isTrigger();
  state->tag.collider = state.get();
  collider.state_ = state.get();
  collider.world_ = facade_;
  colliders_.emplace(state->serial, std::move(state));
  changed();
}

void WorldImpl::removeCollider(Collider& collider) {
  ColliderState* c = collider.state_;
  if (!c) return;
  // Comes first because the owner's compound still points to this collider's shape, which is
  // destroyed at the end of this method.
  detachFromOwner(*c);
  if (c->role != ObjectRole::None) {
    btVector3 lo, hi;
    c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), lo, hi);
    removeObjectFromWorld(*c);
    // Nothing rests on a trigger, so its removal wakes nobody.
    if (!c->trigger) wakeAround(lo, hi);
  }
  purgePairs(c->serial);
  changed();
  collider.state_ = nullptr;
  collider.world_ = nullptr;
  colliders_.erase(c->serial);
}

// Only marks what is out of date. Several changes between two flushes therefore cost one rebuild.
void WorldImpl::colliderChanged(ColliderState& c) {
  changed();
  c.shapeDirty = true;
  if (c.owner) c.owner->dirty = true;
}

void WorldImpl::bodyShapeChanged(BodyState& b) {
  changed();
  b.dirty = true;
}

// The nearest body at or above the collider's object wins. A body that has not joined this world
// is passed over, so its colliders go to a simulated body further up or, with none there, become
// static.
BodyState* WorldImpl::findOwner(const Collider& c) const {
  for (const GameObject* g = &c.gameObject(); g; g = g->parent()) {
    for (const auto& comp : g->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->state_ && rb->world_ == facade_) return rb->state_;
    }
  }
  return nullptr;
}

void WorldImpl::attach(ColliderState& c, BodyState* owner) {
  c.owner = owner;
  if (!owner) return;
  auto& list = c.trigger ? owner->triggers : owner->solids;
  // Kept sorted by serial, so the children of the compound have the same order whatever order they
  // were attached in.
  auto at = std::lower_bound(list.begin(), list.end(), &c,
                             [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
  list.insert(at, &c);
  owner->dirty = true;
}

void WorldImpl::detachFromOwner(ColliderState& c) {
  BodyState* owner = c.owner;
  if (!owner) return;
  // The list is chosen by `c.trigger`, so the flag must still have the value it had in `attach`.
  // Flipping it first would search the wrong list and leave a stale pointer in the other one.
  auto& list = c.trigger ? owner->triggers : owner->solids;
  list.erase(std::remove(list.begin(), list.end(), &c), list.end());
  // The compound refers to the collider's shape by child index: keep Bullet away from it
  // until the body is rebuilt.
  if (!c.trigger) removeBodyFromWorld(*owner);
  owner->dirty = true;
  c.owner = nullptr;
}

void WorldImpl::removeBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  b.hasStepStart = false;
  world_->removeRigidBody(b.rb.get());
  b.inWorld = false;
  moved(b);
}

void WorldImpl::removeObjectFromWorld(ColliderState& c) {
  if (c.role == ObjectRole::None) return;
  world_->removeCollisionObject(c.object.get());
  c.role = ObjectRole::None;
  // Counts each entry into and exit from the world by a collider's own object; `placeObject`
  // raises it on the way in.
  ++roleRevision_;
  moved(c);
}

// Drops the recorded pairs in which this serial is on either side, so none outlives its collider.
// `erase` returns the next entry, which is why the loop advances only in the other branch.
void WorldImpl::purgePairs(std::uint64_t serial) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.first == serial || it->first.second == serial) {
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
}

void WorldImpl::wakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
  const btVector3 pad(kWakePadding, kWakePadding, kWakePadding);
  // Resting bodies can be a small gap apart. With a removed box that ends at y = 1, a body whose
  // box starts at 1.03 is still woken, one at 1.06 is not.
  const btVector3 lo = aabbMin - pad, hi = aabbMax + pad;
  for (auto& [serial, b] : bodies_) {
    // Kinematic bodies have deactivation switched off and need no waking.
    if (!b->inWorld || isKinematic(*b)) continue;
    btVector3 blo, bhi;
    b->rb->getAabb(blo, bhi);
    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->rb->activate(true);
  }
}

// ----------------------------------------------------------------------------------------
// Shapes

void WorldImpl::buildShape(ColliderState& c) {
  const Collider& col = *c.collider;
  // Hull points use the signed scale, so a negative one mirrors them; the symmetric shapes need
  // only its size, `s`.
  const Vec3 scale = col.transform().lossyScale();
  const Vec3 s = glm::abs(scale);
  std::unique_ptr<btCollisionShape> shape;
  MassShape mass;
  switch (col.shape()) {
    case ColliderShape::Box: {
      // Size (2, 1, 4) under scale (1, 2, 1) gives half extents (1, 1, 2). A flat side is raised
      // to `kMinExtent`.
      const Vec3 h = glm::max(glm::abs(static_cast<const BoxCollider&>(col).size()) * s * 0.5f, Vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(toBt(h));
      // Thin boxes get a smaller margin, as it has to fit inside: a smallest half extent of 0.05
      // gives 0.01, and from 0.2 upwards the full 0.04 applies.
      box->setMargin(std::min(kBoxMargin, 0.2f * minComponent(h)));
      shape = std::move(box);
      mass = boxMass(h);
      break;
    }
    case ColliderShape::Sphere: {
      // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, 3, 2)
      // becomes 1.5.
      const float r = std::max(static_cast<const SphereCollider&>(col).radius() * maxComponent(s), kMinExtent);
      shape = std::make_unique<btSphereShape>(r);
      mass = sphereMass(r);
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(col);
      const int axis = std::clamp(cap.direction(), 0, 2);
      // The modulo picks the two axes other than `axis`; the larger scale of the two sets the
      // radius.
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::max(cap.radius() * across, kMinExtent);
      // The collider's height includes both caps, while Bullet wants the distance between their
      // centres. Height 2 with radius 0.5 gives 1; height 0.8 would be negative and becomes 0,
      // which is a sphere.
      const float len = std::max(cap.height() * s[axis] - 2.0f * r, 0.0f);
      if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, len);
      else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, len);
      else shape = std::make_unique<btCapsuleShapeZ>(r, len);
      mass = capsuleMass(r, len, axis);
      break;
    }
    case ColliderShape::ConvexHull: {
      const auto& points = static_cast<const ConvexHullCollider&>(col).points();
      std::vector<float> coords;
      coords.reserve(points.size() * 3);
      for (Vec3 p : points) {
        // The scale goes into the coordinates that are compared, so the same points at another
        // scale get a record of their own.
        const Vec3 q = p * scale;
        coords.insert(coords.end(), {q.x, q.y, q.z});
      }
      const int n = static_cast<int>(points.size());
      // A rack is rebuilt from the same points every frame: the hull of the same points is the
      // one worked out before.
      auto known = std::find_if(hulls_.begin(), hulls_.end(), [&](const HullRecord& h) { return h.coords == coords; });
      if (known == hulls_.end()) {
        btConvexHullComputer full;
        if (n >= 4) full.compute(coords.data(), 3 * sizeof(float), n, 0, 0);
        // Drops the record added first, not the one used least recently, to keep the list within
        // `kHullsKept`.
        if (hulls_.size() >= kHullsKept) hulls_.erase(hulls_.begin());
        HullRecord record{coords, {}, hullMass(full)};
        for (int k = 0; k < full.vertices.size(); ++k) record.vertices.push_back(full.vertices[k]);
        hulls_.push_back(std::move(record));
        // The erase and the insertion may have invalidated `known`, so it is pointed at the new
        // record again.
        known = hulls_.end() - 1;
      }
      mass = known->mass;
      // True for fewer than four points and for points in one plane. That outcome is stored in
      // `hulls_` too, so the hull is not computed again while its record lasts.
      if (mass.volume <= 0.0) {
        logWarning("convex hull of '" + col.gameObject().path() + "' has " + std::to_string(n) +
                   " points and no volume; using a small sphere instead");
        shape = std::make_unique<btSphereShape>(0.1f);
        mass = sphereMass(0.1);
        break;
      }
      // The hull's own vertices with a thin margin: shrinking the hull by a full margin would
      // multiply its vertices (and the cost of every support query) for 0.01 units of size.
      auto hull = std::make_unique<HullShape>(&known->vertices[0][0], static_cast<int>(known->vertices.size()), sizeof(btVector3));
      hull->setMargin(kHullMargin);
      hull->recalcLocalAabb();
      shape = std::move(hull);
      break;
    }
  }
  // Leads from a child shape inside a compound back to its collider, which the body's own user
  // pointer cannot tell.
  shape->setUserPointer(&c);
  c.shape = std::move(shape);
  c.mass = mass;
  // `checkPlacement` compares the current scale with this one to find out whether the shape still
  // fits.
  c.shapeScale = scale;
  c.shapeDirty = false;
}

// ----------------------------------------------------------------------------------------
// Bodies

btTransform WorldImpl::massFrame(const BodyState& b, Vec3 pos, Quat rot) {
  // The pose Bullet gets for an object at `pos`: its origin is the centre of mass. With `com` (0,
  // 1, 0), a quarter turn about z and `pos` (5, 0, 0), the origin is at (4, 0, 0).
  return btTransform(toBt(rot), toBt(pos + rot * b.com));
}

void WorldImpl::configureMotion(BodyState& b) {
  btRigidBody& rb = *b.rb;
  int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (isKinematic(b)) {
    // Bullet marks a body of zero mass as static, so the flags are written after this call, with
    // the static bit cleared and the kinematic one set.
    rb.setMassProps(0, btVector3(0, 0, 0));
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setMassProps(b.body->mass(), b.inertia);
    flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setCollisionFlags(flags);
    // `setActivationState` does not leave this state, so a body that was kinematic needs the
    // forced call before it can fall asleep again.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  // The inertia in world space depends on the values just set and on the rotation, so it is
  // refreshed here and not left until the next step.
  rb.updateInertiaTensor();
}

void WorldImpl::applyBodySettings(BodyState& b) {
  // Not built yet: `rebuildBody` calls this again once there is a Bullet body.
  if (!b.rb) return;
  btRigidBody& rb = *b.rb;
  const Rigidbody& body = *b.body;
  // Without this flag, adding the body to the world would replace its gravity with the world's and
  // undo `useGravity`.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(body.useGravity() && !body.isKinematic() ? toBt(gravity_) : btVector3(0, 0, 0));
  rb.setDamping(0, 0);  // drag is applied per tick in the game engines' form
  rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
  if (body.freezeRotation()) {
    rb.setAngularFactor(0);
    // The zero factor keeps contacts from adding spin but does not stop the spin already there.
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rb.setAngularFactor(1);
  }
  if (body.continuousCollision() && !b.solids.empty()) {
    btVector3 lo, hi;
    // Measured at the identity pose, so the extents do not depend on how the body happens to be
    // turned.
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const float smallest = std::min(half.x(), std::min(half.y(), half.z()));
    // With a smallest half extent of 0.5, sweeping starts once a tick moves the body more than
    // 0.25, with a sphere of radius 0.4. A threshold of 0 in the branch below switches it off.
    rb.setCcdMotionThreshold(0.5f * smallest);
    rb.setCcdSweptSphereRadius(0.8f * smallest);
  } else {
    rb.setCcdMotionThreshold(0);
    rb.setCcdSweptSphereRadius(0);
  }
}

void WorldImpl::addBodyToWorld(BodyState& b) {
  if (b.inWorld) return;
  int group = kGroupDynamic, mask = kMaskDynamic;
  // The shape in use is then the placeholder ball, and an empty group and mask keep it from
  // colliding.
  if (b.solids.empty()) {
    group = 0;
    mask = 0;
  } else if (isKinematic(b)) {
    group = kGroupKinematic;
    mask = kMaskKinematic;
  }
  world_->addRigidBody(b.rb.get(), group, mask);
  b.inWorld = true;
  moved(b);
}

void WorldImpl::rebuildBody(BodyState& b) {
  moved(kAllLayers);  // its colliders, old and new
  b.movedOutsideTick = true;
  Rigidbody& body = *b.body;
  const Transform& tr = body.transform();
  // Keep the simulated pose and motion of a body that is already running.
  Vec3 objPos = tr.position();
  Quat objRot = tr.rotation();
  btVector3 lin = toBt(body.pendingVelocity_), ang = toBt(body.pendingAngularVelocity_);
  // A body that is not fresh has moved by simulation since its transform was last read, so
  // Bullet's pose and velocities win over the values above. `b.com` must still be the old centre
  // of mass here, as it is what the Bullet frame was built with.
  if (b.rb && !b.fresh) {
    const btTransform& t = b.rb->getWorldTransform();
    objRot = toQuat(t.getRotation());
    objPos = toVec(t.getOrigin()) - objRot * b.com;
    lin = b.rb->getLinearVelocity();
    ang = b.rb->getAngularVelocity();
  }
  // The body leaves the world before its shape, mass and flags are exchanged, and returns with
  // them near the end.
  removeBodyFromWorld(b);

  // Collider frames relative to the body's object, from the transforms.
  const Vec3 bodyPos = tr.position();
  const Quat invBodyRot = glm::inverse(tr.rotation());
  const Vec3 bodyScale = tr.lossyScale();
  // Undoes the position and rotation of the body's object but not its scale, which is already in
  // the shapes and in the transformed centre. The chain and scale it stores are what
  // `checkPlacement` later compares.
  auto localFrame = [&](ColliderState& c, Vec3& pos, Quat& rot) {
    const Transform& ct = c.collider->transform();
    pos = invBodyRot * (ct.transformPoint(c.collider->center()) - bodyPos);
    rot = glm::normalize(invBodyRot * ct.rotation());
    c.chain = chainTo(*c.collider, body.gameObject());
    c.bodyScale = bodyScale;
  };

  struct Child {
    Vec3 pos;
    Quat rot;
  };
  std::vector<Child> children(b.solids.size());
  double volume = 0.0;
  glm::dvec3 moment(0.0);
  // The first pass finds the common centroid, which the second needs before it can sum the inertia
  // about it.
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderState& c = *b.solids[i];
    if (c.shapeDirty || !c.shape) buildShape(c);
    localFrame(c, children[i].pos, children[i].rot);
    const glm::dvec3 centroid = toDmat(children[i].rot) * c.mass.centroid + glm::dvec3(children[i].pos);
    volume += c.mass.volume;
    moment += c.mass.volume * centroid;
  }
  // Weighted by volume, as if the whole body had one density: volumes 1 and 3 centred at x = 0 and
  // x = 4 balance at x = 3.
  const glm::dvec3 centroid = volume > 0.0 ? moment / volume : glm::dvec3(0.0);
  glm::dmat3 inertia(0.0);
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    const ColliderState& c = *b.solids[i];
    const glm::dmat3 r = toDmat(children[i].rot);
    // The distance from the common centroid. Each shape's inertia is turned into the body's axes
    // and then increased for this distance by the parallel axis rule.
    const glm::dvec3 d = r * c.mass.centroid + glm::dvec3(children[i].pos) - centroid;
    inertia += r * c.mass.inertia * glm::transpose(r) +
               c.mass.volume * (glm::dmat3(glm::dot(d, d)) - glm::outerProduct(d, d));
  }
  const float mass = body.mass();
  if (volume > 0.0) {
    // The sums so far are for density 1. A mass of 2 in a volume of 8 gives 0.25, which turns a
    // cube's 16/3 into 4/3.
    const double density = mass / volume;
    // Bullet reads a zero inertia as an axis that cannot turn, so very small values are raised to
    // this floor.
    const double floor = 1e-6 * mass;
    b.inertia = btVector3(float(std::max(inertia[0][0] * density, floor)), float(std::max(inertia[1][1] * density, floor)),
                          float(std::max(inertia[2][2] * density, floor)));
  } else {
    const float i = 0.4f * mass * 0.25f;  // a ball of radius 0.5
    b.inertia = btVector3(i, i, i);
  }
  b.com = body.customCenterOfMass_ ? body.centerOfMass_ : Vec3(centroid);

  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderState& c = *b.solids[i];
    // Relative to the centre of mass, since the compound's origin is there and not at the object's
    // origin.
    c.offset = btTransform(toBt(children[i].rot), toBt(children[i].pos - b.com));
    compound->addChildShape(c.offset, c.shape.get());
  }
  for (ColliderState* c : b.triggers) {
    Vec3 pos;
    Quat rot;
    localFrame(*c, pos, rot);
    // Triggers are not in the compound; `placeObject` and `placeBodyTriggers` multiply this offset
    // with the body's pose.
    c->offset = btTransform(toBt(rot), toBt(pos - b.com));
  }
  // A Bullet body needs a shape even when no solid collider belongs to it.
  if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
  btCollisionShape* shape = b.solids.empty() ? b.placeholder.get() : static_cast<btCollisionShape*>(compound.get());
  if (!b.rb) {
    // No motion state is given: poses are written to the body and read from it directly.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, b.inertia);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b.tag);
  } else {
    b.rb->setCollisionShape(shape);
  }
  b.compound = std::move(compound);  // the old compound goes only now that nothing uses it

  const btTransform frame = massFrame(b, objPos, objRot);
  b.rb->setWorldTransform(frame);
  // Bullet derives a kinematic body's velocity from the difference between the two transforms.
  // Leaving the old one here would make a rebuild look like motion.
  b.rb->setInterpolationWorldTransform(frame);
  configureMotion(b);
  applyBodySettings(b);
  // Set after `applyBodySettings`, which may zero the spin. That is also why frozen rotation is
  // tested once more on the next line.
  b.rb->setLinearVelocity(lin);
  b.rb->setAngularVelocity(body.freezeRotation() ? btVector3(0, 0, 0) : ang);
  addBodyToWorld(b);
  if (!isKinematic(b)) b.rb->activate(true);
  // During a step, equal start and target keep the rebuilt kinematic body still for the rest of
  // it.
  if (stepping_ && isKinematic(b)) b.kinStart = b.kinTarget = frame;
  if (b.fresh) {
    // Recorded so that `syncBodyPose`, later in the same flush, does not take the first pose for a
    // move. For a running body the old values stay, and a transform changed since then is still
    // noticed.
    b.lastPos = tr.position();
    b.lastRot = tr.rotation();
    b.fresh = false;
    body.pendingVelocity_ = Vec3(0.0f);
    body.pendingAngularVelocity_ = Vec3(0.0f);
  }
  b.dirty = false;
}

void WorldImpl::applyKinematic(BodyState& b) {
  changed();
  if (!b.rb || b.dirty) return;  // built later in the right mode
  moved(b);
  b.movedOutsideTick = true;
  const bool wasInWorld = b.inWorld;
  // Group and mask are fixed when a body is added, so changing the kind of body means leaving the
  // world and entering again.
  removeBodyFromWorld(b);
  btRigidBody& rb = *b.rb;
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  // A body that has just become kinematic takes its next transform change as a jump, without a
  // velocity that would push others.
  b.teleportNext = isKinematic(b);
  configureMotion(b);
  applyBodySettings(b);
  if (wasInWorld) addBodyToWorld(b);
  if (stepping_) b.kinStart = b.kinTarget = rb.getWorldTransform();
  if (!isKinematic(b)) rb.activate(true);
}

void WorldImpl::teleport(BodyState& b, const btTransform& frame) {
  moved(b);
  b.movedOutsideTick = true;
  btRigidBody& rb = *b.rb;
  rb.setWorldTransform(frame);
  rb.setInterpolationWorldTransform(frame);
  // Refreshed at once, so the broadphase knows the new place before the next step.
  if (b.inWorld) world_->updateSingleAabb(&rb);
  if (isKinematic(b)) {
    b.writeBack = true;
    // Both ends are moved, otherwise the rest of the running step would pull the body from its old
    // place.
    if (stepping_) b.kinStart = b.kinTarget = frame;
  } else {
    rb.activate(true);
  }
}

// Flushes only when this body is unbuilt or marked dirty; a transform that merely moved does not
// trigger it. A flush may rebuild other bodies too, so read `com` and poses after this call and
// not before.
btRigidBody* WorldImpl::ready(BodyState& b) {
  if (!b.rb || b.dirty) flush();
  return b.rb.get();
}

// ----------------------------------------------------------------------------------------
// Static colliders and triggers: their own Bullet objects

void WorldImpl::placeObject(ColliderState& c) {
  const ObjectRole want = c.trigger ? (c.owner ? ObjectRole::BodyTrigger : ObjectRole::StaticTrigger)
                                    : ObjectRole::StaticSolid;
  // Read before the transforms, so a later change counts as newer than this placement.
  const std::uint64_t now = Transform::revision();
  // A static collider already in place whose transforms did not change since: nothing to do.
  if (!c.owner && c.placed && c.role == want && !c.shapeDirty && c.shape && c.object &&
      c.object->getCollisionShape() == c.shape.get() && !c.collider->transform().changedSince(c.placedAt))
    return;
  if (c.shapeDirty || !c.shape) {
    // The object must be out of the world before `buildShape` destroys the shape it points to.
    removeObjectFromWorld(c);
    buildShape(c);
  }
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserPointer(&c.tag);
  }
  if (c.object->getCollisionShape() != c.shape.get()) {  // rebuilt while it rode on a body
    removeObjectFromWorld(c);
    c.object->setCollisionShape(c.shape.get());
  }
  // Flags and group are given only on entry, so an object that changes its role is taken out and
  // added again below.
  if (c.role != want) removeObjectFromWorld(c);

  btTransform frame;
  if (c.owner) {
    // Needs the owner's Bullet body, which is why `flush` builds bodies before it places objects.
    frame = c.owner->rb->getWorldTransform() * c.offset;
  } else {
    const Transform& t = c.collider->transform();
    const Vec3 pos = t.transformPoint(c.collider->center());
    const Quat rot = t.rotation();
    c.placedAt = now;
    // After a shape rebuild the role is `None`, so an unchanged pose alone does not end the work
    // here and the object is added again.
    if (c.placed && c.role == want && pos == c.worldPos && rot == c.worldRot) return;
    c.moved = true;
    c.worldPos = pos;
    c.worldRot = rot;
    frame = btTransform(toBt(rot), toBt(pos));
  }
  moved(c);
  btCollisionObject& obj = *c.object;
  const bool solid = want == ObjectRole::StaticSolid;
  if (c.role != ObjectRole::None && solid) {  // a moved static collider wakes what it leaves
    btVector3 lo, hi;
    // Uses the old pose, so it has to run before the new one is written below.
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    wakeAround(lo, hi);
  }
  obj.setWorldTransform(frame);
  obj.setInterpolationWorldTransform(frame);
  if (c.role == ObjectRole::None) {
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    int group = kGroupStatic, mask = kMaskStatic;
    if (want == ObjectRole::StaticTrigger) {
      flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      group = kGroupStaticTrigger;
      mask = kMaskTrigger;
    } else if (want == ObjectRole::BodyTrigger) {
      flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      group = kGroupBodyTrigger;
      mask = kMaskTrigger;
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    obj.setCollisionFlags(flags);
    // Static solids sleep, so resting bodies against them cost nothing. Triggers sleep too:
    // Bullet never pairs them, and whoever moves one updates its box (here, or the trigger pass
    // for those riding on bodies).
    obj.forceActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(&obj, group, mask);
    c.role = want;
    ++roleRevision_;
  } else {
    // Already in the world: only its box needs updating, because a sleeping object is not
    // refreshed by the step.
    world_->updateSingleAabb(&obj);
  }
  if (solid) {
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(frame, lo, hi);
    // Also wakes what the collider arrives at, so that a sleeping body reacts to being touched.
    wakeAround(lo, hi);
  }
  c.placed = true;
}

void WorldImpl::placeBodyTriggers(BodyState& b) {
  if (!b.rb) return;
  for (ColliderState* c : b.triggers) {
    // A trigger that has not entered the world in this role yet is left to `placeObject`.
    if (c->role != ObjectRole::BodyTrigger) continue;
    const btTransform frame = b.rb->getWorldTransform() * c->offset;
    // Reports a move only when a pose really differs, so triggers on resting bodies do not count
    // as moved.
    if (!(frame == c->object->getWorldTransform() && frame == c->object->getInterpolationWorldTransform())) moved(*c);
    c->object->setWorldTransform(frame);
    c->object->setInterpolationWorldTransform(frame);
  }
}

// ----------------------------------------------------------------------------------------
// Flush: Bullet catches up with the components and the transforms

void WorldImpl::checkPlacement(ColliderState& c) {
  const Transform& t = c.collider->transform();
  if (t.lossyScale() != c.shapeScale) c.shapeDirty = true;
  if (!c.owner) return;
  // Only solids are children of the compound, so a trigger's new shape does not force the body to
  // be rebuilt.
  if (c.shapeDirty && !c.trigger) c.owner->dirty = true;
  const Transform& bt = c.owner->body->transform();
  // A collider moved against its body, or a rescaled body, makes the stored offsets wrong, for
  // triggers as well. A body that only moves or turns matches on both counts and is not rebuilt.
  if (chainTo(*c.collider, bt.gameObject()) != c.chain || bt.lossyScale() != c.bodyScale) c.owner->dirty = true;
}

void WorldImpl::syncBodyPose(BodyState& b) {
  if (!b.inWorld) return;
  const Transform& t = b.body->transform();
  // Unchanged transforms since the last comparison: the pose is what it was then.
  if (!t.changedSince(b.syncedAt)) return;
  b.body->transform().watch();
  b.syncedAt = Transform::revision();
  const Vec3 pos = t.position();
  const Quat rot = t.rotation();
  // Compared with the last pose seen in the transform and not with Bullet's, so motion from the
  // simulation is not mistaken for a move by game code.
  if (pos == b.lastPos && rot == b.lastRot) return;
  moved(b);
  b.movedOutsideTick = true;
  b.lastPos = pos;
  b.lastRot = rot;
  btRigidBody& rb = *b.rb;
  const btTransform frame = massFrame(b, pos, rot);
  if (isKinematic(b)) {
    // Follows over the next step, with the velocity that takes it there (pushes what it meets).
    if (b.teleportNext) {
      // With both transforms at the new pose there is no difference, and so no velocity.
      rb.setInterpolationWorldTransform(frame);
      if (stepping_) b.kinStart = frame;
    }
    // The interpolation transform stays behind, and the gap becomes the velocity: 0.5 units over a
    // step of 0.02 s is 25 units/s.
    rb.setWorldTransform(frame);
    if (stepping_) b.kinTarget = frame;
  } else {
    btVector3 lo, hi;
    rb.getAabb(lo, hi);
    // Wakes what rested on the body at its old place, before the pose is overwritten.
    wakeAround(lo, hi);
    rb.setWorldTransform(frame);
    rb.setInterpolationWorldTransform(frame);
    rb.activate(true);
  }
  world_->updateSingleAabb(&rb);
}

void WorldImpl::flush() {
  // Owners first: a body added, removed or re-parented changes which colliders it has. What
  // comes from the transforms is read again only where a transform in the chain changed.
  const std::uint64_t now = Transform::revision();
  flushedRevision_ = Transform::watchedRevision();
  flushedMembership_ = membership_;
  // Cleared before the work begins, so a change reported while the flush runs stays marked for the
  // next one.
  changedSinceFlush_ = false;
  for (auto& [serial, state] : colliders_) {
    ColliderState& c = *state;
    const bool chainChanged = c.collider->transform().changedSince(c.checkedAt);
    if (chainChanged) c.collider->transform().watch();
    // The walk up the hierarchy is needed only if a transform in the chain changed or a body
    // joined or left; otherwise the owner is still the same.
    BodyState* owner = chainChanged || c.membershipSeen != membership_ ? findOwner(*c.collider) : c.owner;
    c.membershipSeen = membership_;
    const bool trigger = c.collider->isTrigger();
    bool check = chainChanged || c.shapeDirty;
    if (owner != c.owner || trigger != c.trigger) {
      // Must precede the update of `c.trigger`, since it uses the old flag to find the list the
      // collider is in.
      detachFromOwner(c);
      if (c.trigger != trigger) c.shapeDirty = true;
      c.trigger = trigger;
      attach(c, owner);
      c.placed = false;
      // A solid on a body collides through the compound. Its former static object would otherwise
      // stay in the world and collide a second time.
      if (owner && !trigger) removeObjectFromWorld(c);
      check = true;
    }
    if (check) checkPlacement(c);
    c.checkedAt = now;
  }
  for (BodyState* b : bodyList())
    if (b->dirty || !b->rb) rebuildBody(*b);
  // Follows the rebuilds, because the frame it computes needs the new centre of mass.
  for (BodyState* b : bodyList()) syncBodyPose(*b);
  // Comes last, as riding triggers take their pose from bodies that are now in place. Solids with
  // an owner are skipped, being part of its compound.
  for (auto& [serial, c] : colliders_)
    if (!c->owner || c->trigger) placeObject(*c);
}

}  // namespace kg::detail
