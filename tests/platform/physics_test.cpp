// The physics world on real Bullet: falling and resting, a fast ball against a pin, a rack
// that stands still, trigger and contact delivery, kinematic bodies and teleports, casts,
// explosions, component lifetimes and run-to-run determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "support/SceneFixture.h"

namespace kg {
namespace {

constexpr float kStep = 0.02f;

/// A pin's lathed outline: (height, radius) pairs, 3 units tall.
std::vector<Vec3> pinPoints() {
  const float profile[][2] = {{0.0f, 0.2f},  {0.15f, 0.3f}, {0.45f, 0.42f}, {0.9f, 0.477f}, {1.4f, 0.42f},
                              {1.8f, 0.26f}, {2.0f, 0.18f}, {2.35f, 0.21f}, {2.65f, 0.24f}, {2.9f, 0.17f},
                              {3.0f, 0.05f}};
  std::vector<Vec3> points;
  constexpr int kSegments = 16;
  for (const auto& ring : profile) {
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / kSegments;
      points.emplace_back(ring[1] * std::cos(a), ring[0], ring[1] * std::sin(a));
    }
  }
  return points;
}

/// Counts the physics hooks an object's components receive.
struct HookLog : Component {
  std::vector<Contact> contacts;
  std::vector<std::string> entered;  // names of the other colliders' objects
  std::vector<std::string> exited;
  void onContactBegin(const Contact& c) override { contacts.push_back(c); }
  void onTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name()); }
  void onTriggerExit(Collider& other) override { exited.push_back(other.gameObject().name()); }
  int contactsWith(const std::string& name) const {
    int n = 0;
    for (const Contact& c : contacts) n += c.otherCollider->gameObject().name() == name;
    return n;
  }
};

/// A scene whose services hold a physics world, stepped without a clock.
struct PhysicsScene {
  PhysicsWorld world;
  kgtest::SceneFixture f;

  PhysicsScene() {
    setLogLevel(LogLevel::Warning);
    f.services.physics = &world;
    f.scene.activateLoadedObjects();
  }

  /// `pos` is local to `parent` when there is one.
  GameObject& object(const std::string& name, Vec3 pos, GameObject* parent = nullptr) {
    GameObject& g = f.scene.createObject(name, parent);
    g.transform().setLocalPosition(pos);
    return g;
  }
  /// A static box whose top face is at y = 0.
  BoxCollider& floor(float friction = 0.2f) {
    GameObject& g = object("floor", {0.0f, -0.5f, 0.0f});
    auto& box = g.addComponent<BoxCollider>();
    box.setSize({60.0f, 1.0f, 200.0f});
    box.setFriction(friction);
    return box;
  }
  /// A fixed trigger box of `size` at `pos`, and the log of what enters and leaves it.
  HookLog& triggerZone(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject& g = object(name, pos);
    auto& box = g.addComponent<BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return g.addComponent<HookLog>();
  }
  Rigidbody& pin(const std::string& name, Vec3 base) {
    GameObject& g = object(name, base);
    auto& hull = g.addComponent<ConvexHullCollider>();
    hull.setPoints(pinPoints());
    hull.setRestitution(0.67f);
    hull.setFriction(0.3f);
    auto& rb = g.addComponent<Rigidbody>();
    rb.setMass(1.55f);
    rb.setCenterOfMass({0.0f, 1.1f, 0.0f});
    return rb;
  }
  Rigidbody& ball(Vec3 pos, Vec3 velocity = Vec3(0.0f)) {
    GameObject& g = object("ball", pos);
    auto& sphere = g.addComponent<SphereCollider>();
    sphere.setRadius(0.85f);
    sphere.setRestitution(0.67f);
    sphere.setFriction(0.2f);
    auto& rb = g.addComponent<Rigidbody>();
    rb.setMass(7.0f);
    rb.setContinuousCollision(true);
    rb.setVelocity(velocity);
    return rb;
  }
  /// The physics part of the frame loop: physics-step hooks, then the world's step.
  void run(float seconds) {
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
      f.scene.runPhysicsStepHooks();
      world.step(kStep);
    }
  }
};

float tiltDegrees(const Transform& t) { return std::acos(std::clamp(t.up().y, -1.0f, 1.0f)) * kRad2Deg; }

/// The ten standard spots, 2.4 units apart, head pin at z = 88.
std::vector<Vec3> rackSpots() {
  std::vector<Vec3> spots;
  const float dz = 2.4f * std::sqrt(3.0f) / 2.0f;
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k <= row; ++k) spots.emplace_back((k - row * 0.5f) * 2.4f, 0.0f, 88.0f + row * dz);
  return spots;
}

// ---------------------------------------------------------------------------------------------
// Game code moving things between steps

// The world reads a transform again only when it or an ancestor changed: moves through a parent
// must still reach Bullet, for casts and for bodies, and the cast revision of the layers moved.
TEST(PhysicsWorldTest, MovesThroughAParentReachCastsAndBodiesAndTheRevisionOfTheirLayer) {
  PhysicsScene s;
  GameObject& stand = s.object("stand", {0, 0, 0});
  GameObject& shelf = s.object("shelf", {0, 2, 0}, &stand);
  shelf.setLayer(8);
  shelf.addComponent<BoxCollider>().setSize({4, 1, 4});  // top face at y = 2.5
  GameObject& carrier = s.object("carrier", {10, 0, 0});
  Rigidbody& rider = s.ball({0, 3, 0});
  rider.gameObject().transform().setParent(&carrier.transform(), false);
  rider.setKinematic(true);
  s.run(0.1f);

  RaycastHit hit;
  const std::uint32_t shelfLayer = 1u << 8, otherLayers = ~shelfLayer;
  ASSERT_TRUE(s.world.raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f, shelfLayer));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  const std::uint64_t shelfSeen = s.world.revision(shelfLayer), othersSeen = s.world.revision(otherLayers);
  ASSERT_TRUE(s.world.raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f, shelfLayer));
  s.run(0.1f);  // nothing moves: the same count
  EXPECT_EQ(s.world.revision(shelfLayer), shelfSeen);
  EXPECT_EQ(s.world.revision(otherLayers), othersSeen);

  stand.transform().setPosition({0, 3, 0});  // the shelf's top now at y = 5.5, between steps
  ASSERT_TRUE(s.world.raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f, shelfLayer));
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  EXPECT_GT(s.world.revision(shelfLayer), shelfSeen);
  EXPECT_EQ(s.world.revision(otherLayers), othersSeen);

  carrier.transform().setPosition({20, 0, 0});  // the kinematic ball rides along
  s.run(0.02f);
  EXPECT_NEAR(rider.position().x, 20.0f, 1e-3f);
  EXPECT_GT(s.world.revision(otherLayers), othersSeen);
  ASSERT_TRUE(s.world.raycast({20, 10, 0}, {0, -1, 0}, hit, 20.0f));
  EXPECT_EQ(hit.rigidbody, &rider);
  EXPECT_NEAR(hit.point.y, 3.85f, 1e-3f);
  // A mask without the ball's layer passes through it.
  EXPECT_FALSE(s.world.raycast({20, 10, 0}, {0, -1, 0}, hit, 20.0f, shelfLayer));

  // Put under a parent the world never read, the shelf follows that parent's moves too.
  GameObject& cart = s.object("cart", {0, 0, 5});
  shelf.transform().setParent(&cart.transform(), true);
  ASSERT_TRUE(s.world.raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f, shelfLayer));
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  cart.transform().setPosition({0, 1, 5});
  ASSERT_TRUE(s.world.raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f, shelfLayer));
  EXPECT_NEAR(hit.point.y, 6.5f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Falling, resting, impacts

TEST(PhysicsWorldTest, SphereFallsUnderGravityAndRestsOnTheFloor) {
  PhysicsScene s;
  s.floor();
  Rigidbody& ball = s.ball({0.0f, 10.0f, 0.0f});
  s.run(0.2f);
  // y = 10 - g t^2 / 2 with g = 77.2 units/s^2 (9.81 m/s^2 at 12.7 cm a unit).
  EXPECT_NEAR(ball.transform().position().y, 10.0f - 0.5f * 77.2f * 0.04f, 0.05f);
  EXPECT_NEAR(ball.velocity().y, -77.2f * 0.2f, 0.2f);
  s.run(3.0f);
  EXPECT_NEAR(ball.transform().position().y, 0.85f, 0.02f);
  EXPECT_NEAR(ball.position().y, 0.85f, 0.02f);
  EXPECT_LT(glm::length(ball.velocity()), 0.05f);
  EXPECT_TRUE(ball.isSleeping());
}

TEST(PhysicsWorldTest, FastBallKnocksAStandingPinOverInsteadOfPassingThrough) {
  for (float speed : {30.0f, 70.0f}) {
    SCOPED_TRACE(speed);
    PhysicsScene s;
    s.floor();
    Rigidbody& pin = s.pin("pin0", {0.3f, 0.0f, 20.0f});
    Rigidbody& ball = s.ball({0.0f, 0.85f, 0.0f});
    s.run(0.5f);  // settle
    ASSERT_LT(tiltDegrees(pin.transform()), 1.0f);
    ball.setVelocity({0.0f, 0.0f, speed});
    s.run(1.5f);
    EXPECT_GT(tiltDegrees(pin.transform()), 60.0f) << "the pin still stands";
    EXPECT_GT(pin.transform().position().z, 21.0f) << "the pin was not pushed down the lane";
    EXPECT_LT(ball.velocity().z, speed * 0.95f) << "the ball lost nothing: it went through";
  }
}

TEST(PhysicsWorldTest, ARackOfPinsStandsStillForTenSeconds) {
  PhysicsScene s;
  s.floor();
  std::vector<Rigidbody*> pins;
  const auto spots = rackSpots();
  for (std::size_t i = 0; i < spots.size(); ++i) pins.push_back(&s.pin("pin" + std::to_string(i), spots[i]));
  s.run(0.1f);
  std::vector<Vec3> settled;
  for (Rigidbody* p : pins) settled.push_back(p->transform().position());
  s.run(10.0f);
  for (std::size_t i = 0; i < pins.size(); ++i) {
    SCOPED_TRACE(i);
    const Transform& t = pins[i]->transform();
    EXPECT_LT(glm::length(t.position() - settled[i]), 0.002f);
    EXPECT_LT(glm::length(t.position() - spots[i]), 0.02f);
    EXPECT_LT(tiltDegrees(t), 0.2f);
    EXPECT_TRUE(pins[i]->isSleeping());
  }
}

TEST(PhysicsWorldTest, BodiesDroppedIntoAPitComeToRestThereAndStay) {
  PhysicsScene s;
  s.floor();
  // A pit: a padded floor below the deck and four walls.
  GameObject& pit = s.object("pit", {0.0f, -3.0f, 115.0f});
  const struct {
    Vec3 centre, size;
  } parts[] = {{{0, -0.5f, 0}, {10, 1, 10}}, {{-5.5f, 2, 0}, {1, 5, 10}}, {{5.5f, 2, 0}, {1, 5, 10}},
               {{0, 2, -5.5f}, {10, 5, 1}},  {{0, 2, 5.5f}, {10, 5, 1}}};
  for (const auto& p : parts) {
    auto& box = s.object("wall", p.centre, &pit).addComponent<BoxCollider>();
    box.setSize(p.size);
    box.setFriction(0.8f);
    box.setRollingFriction(0.05f);
  }
  Rigidbody& pin = s.pin("pin", {1.0f, 0.5f, 113.0f});
  pin.transform().setEulerAngles({90.0f, 30.0f, 0.0f});  // lying down, dropped in
  Rigidbody& ball = s.ball({-2.0f, 1.0f, 117.0f}, {3.0f, 0.0f, 4.0f});
  s.run(4.0f);
  const Vec3 pinSettled = pin.transform().position(), ballSettled = ball.transform().position();
  EXPECT_LT(pinSettled.y, -2.0f);
  EXPECT_NEAR(ballSettled.y, -3.0f + 0.85f, 0.02f);
  s.run(6.0f);
  EXPECT_LT(glm::length(pin.transform().position() - pinSettled), 0.01f);
  EXPECT_LT(glm::length(ball.transform().position() - ballSettled), 0.01f);
  EXPECT_TRUE(pin.isSleeping());
  EXPECT_TRUE(ball.isSleeping());
}

// ---------------------------------------------------------------------------------------------
// Contacts and triggers

TEST(PhysicsContacts, OneImpactGivesOneContactBeginToBothObjectsAndNoneWhileResting) {
  PhysicsScene s;
  BoxCollider& floor = s.floor();
  auto& floorLog = floor.gameObject().addComponent<HookLog>();
  Rigidbody& ball = s.ball({0.0f, 3.0f, 0.0f});
  ball.gameObject().getComponent<SphereCollider>()->setRestitution(0.0f);  // lands dead
  auto& ballLog = ball.gameObject().addComponent<HookLog>();
  s.run(4.0f);
  ASSERT_EQ(ballLog.contacts.size(), 1u);
  ASSERT_EQ(floorLog.contacts.size(), 1u);
  const Contact& c = ballLog.contacts[0];
  EXPECT_EQ(c.otherObject, &floor.gameObject());
  EXPECT_EQ(c.otherRigidbody, nullptr);
  EXPECT_EQ(c.collider->gameObject().name(), "ball");
  EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
  EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
  // It arrived at sqrt(2 g h): the floor, seen from the ball, comes up at that speed.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2.0f * 77.2f * 2.15f), 1.0f);
  EXPECT_GT(c.impulse, 0.0f);
  const Contact& d = floorLog.contacts[0];
  EXPECT_EQ(d.otherRigidbody, &ball);
  EXPECT_NEAR(d.normal.y, -1.0f, 1e-3f);
}

TEST(PhysicsContacts, EveryBounceIsANewContact) {
  PhysicsScene s;
  BoxCollider& floor = s.floor();
  floor.setRestitution(0.9f);
  Rigidbody& ball = s.ball({0.0f, 3.0f, 0.0f});
  ball.gameObject().getComponent<SphereCollider>()->setRestitution(0.9f);
  auto& log = ball.gameObject().addComponent<HookLog>();
  s.run(4.0f);
  EXPECT_GE(log.contacts.size(), 4u);
  EXPECT_NEAR(ball.transform().position().y, 0.85f, 0.02f);
}

// Each collider says how its friction and bounce mix with the other's; the later way in the
// list (mean, smaller, product, larger) wins, and the pair's value is what the solver uses.
TEST(PhysicsMaterials, TheWayEachColliderAsksForDecidesThePairsFrictionAndBounce) {
  using M = MaterialCombine;
  const struct {
    float a;
    M ma;
    float b;
    M mb;
    float pair;
  } ways[] = {{0.2f, M::Average, 0.6f, M::Average, 0.4f},  {0.2f, M::Minimum, 0.6f, M::Average, 0.2f},
              {0.6f, M::Average, 0.2f, M::Minimum, 0.2f},  {0.5f, M::Multiply, 0.6f, M::Minimum, 0.3f},
              {0.2f, M::Minimum, 0.6f, M::Maximum, 0.6f}};
  for (const auto& w : ways) EXPECT_FLOAT_EQ(combineMaterial(w.a, w.ma, w.b, w.mb), w.pair);

  // A block set sliding at 10 units/s stops after v^2 / (2 mu g): 0.6 against the floor's 0.05
  // is 0.325 by the mean, 0.05 when the block asks for the smaller.
  for (M way : {M::Average, M::Minimum}) {
    SCOPED_TRACE(static_cast<int>(way));
    PhysicsScene s;
    s.floor(0.05f);
    GameObject& g = s.object("block", {0.0f, 0.25f, 0.0f});
    auto& box = g.addComponent<BoxCollider>();
    box.setSize({1.0f, 0.5f, 1.0f});
    box.setFriction(0.6f);
    box.setFrictionCombine(way);
    auto& rb = g.addComponent<Rigidbody>();
    rb.setMass(1.0f);
    s.run(0.2f);
    rb.setVelocity({0.0f, 0.0f, 10.0f});
    s.run(3.0f);
    const float mu = way == M::Average ? 0.325f : 0.05f;
    EXPECT_NEAR(rb.position().z, 100.0f / (2.0f * mu * 77.2f), 0.15f * 100.0f / (2.0f * mu * 77.2f));
  }

  // A ball of restitution 0.8 dropped on a dead floor: by the larger it comes back up to 0.64 of
  // its drop, by the mean (0.4) to 0.16, by the smaller not at all.
  const struct {
    M way;
    float rise;
  } bounces[] = {{M::Maximum, 0.64f}, {M::Average, 0.16f}, {M::Minimum, 0.0f}};
  for (const auto& bounce : bounces) {
    SCOPED_TRACE(static_cast<int>(bounce.way));
    PhysicsScene s;
    s.floor();
    Rigidbody& ball = s.ball({0.0f, 4.85f, 0.0f});
    auto* sphere = ball.gameObject().getComponent<SphereCollider>();
    sphere->setRestitution(0.8f);
    sphere->setRestitutionCombine(bounce.way);
    s.run(0.45f);  // it has met the floor (4 units take 0.32 s)
    float top = 0.0f;
    for (int k = 0; k < 60; ++k) {
      s.run(kStep);
      top = std::max(top, ball.position().y - 0.85f);
    }
    EXPECT_NEAR(top, 4.0f * bounce.rise, 0.25f);
  }
}

TEST(PhysicsTriggers, BodyPassingThroughAStaticTriggerEntersAndExitsOnceOnBothSides) {
  PhysicsScene s;
  HookLog& zoneLog = s.triggerZone("endTrigger", {0.0f, 0.85f, 10.0f}, {6.0f, 3.0f, 2.0f});
  // The ball's collider sits on a child of the body: the body's object hears too.
  GameObject& ballObj = s.object("ball", {0.0f, 0.85f, 0.0f});
  auto& rb = ballObj.addComponent<Rigidbody>();
  rb.setUseGravity(false);
  GameObject& mesh = s.object("ballMesh", {0.0f, 0.0f, 0.0f}, &ballObj);
  mesh.addComponent<SphereCollider>().setRadius(0.85f);
  auto& bodyLog = ballObj.addComponent<HookLog>();
  auto& meshLog = mesh.addComponent<HookLog>();
  rb.setVelocity({0.0f, 0.0f, 20.0f});
  s.run(0.4f);  // z from 0 to 8: not yet touching (the box starts at z = 9, the ball reaches 8.85)
  EXPECT_TRUE(zoneLog.entered.empty());
  s.run(0.1f);  // z = 10: overlapping
  EXPECT_EQ(zoneLog.entered, std::vector<std::string>{"ballMesh"});
  EXPECT_EQ(bodyLog.entered, std::vector<std::string>{"endTrigger"});
  EXPECT_EQ(meshLog.entered, std::vector<std::string>{"endTrigger"});
  EXPECT_TRUE(zoneLog.exited.empty());
  s.run(1.0f);  // z = 32: long gone
  EXPECT_EQ(zoneLog.entered.size(), 1u);
  EXPECT_EQ(zoneLog.exited, std::vector<std::string>{"ballMesh"});
  EXPECT_EQ(bodyLog.exited, std::vector<std::string>{"endTrigger"});
  EXPECT_EQ(meshLog.exited, std::vector<std::string>{"endTrigger"});
  EXPECT_TRUE(bodyLog.contacts.empty()) << "a trigger must not give contacts";
  EXPECT_NEAR(rb.velocity().z, 20.0f, 1e-3f) << "a trigger must not push";
}

TEST(PhysicsTriggers, PinKnockedOutOfTheVolumeItStartedInExitsOnce) {
  PhysicsScene s;
  s.floor();
  HookLog& zoneLog = s.triggerZone("fallTrigger", {0.0f, 1.5f, 20.0f}, {1.4f, 3.2f, 1.4f});
  Rigidbody& pin = s.pin("pin3", {0.0f, 0.0f, 20.0f});
  s.run(1.0f);
  EXPECT_EQ(zoneLog.entered, std::vector<std::string>{"pin3"});
  EXPECT_TRUE(zoneLog.exited.empty()) << "a standing pin stays inside";
  EXPECT_TRUE(pin.isSleeping());
  pin.addForce({0.0f, 0.0f, 12.0f}, ForceMode::VelocityChange);
  s.run(3.0f);
  EXPECT_EQ(zoneLog.exited, std::vector<std::string>{"pin3"});
  EXPECT_EQ(zoneLog.entered.size(), 1u);
}

// A sleeping body is tested again once game code moves it, even when it is put back to sleep
// before the step: out of the volume it exits, back in it enters; left alone it stays inside.
TEST(PhysicsTriggers, ASleepingPinMovedOutAndBackLeavesAndEntersAgain) {
  PhysicsScene s;
  s.floor();
  HookLog& zoneLog = s.triggerZone("fallTrigger", {0.0f, 2.7f, 20.0f}, {0.55f, 0.4f, 0.55f});
  Rigidbody& pin = s.pin("pin3", {0.0f, 0.0f, 20.0f});
  s.run(1.5f);
  ASSERT_TRUE(pin.isSleeping());
  s.run(2.0f);
  EXPECT_EQ(zoneLog.entered, std::vector<std::string>{"pin3"});
  EXPECT_TRUE(zoneLog.exited.empty());
  pin.setPosition({5.0f, 0.0f, 20.0f});
  pin.sleep();
  ASSERT_TRUE(pin.isSleeping());
  s.run(kStep);
  EXPECT_EQ(zoneLog.exited, std::vector<std::string>{"pin3"});
  pin.setPosition({0.0f, 0.0f, 20.0f});
  pin.sleep();
  s.run(kStep);
  EXPECT_EQ(zoneLog.entered.size(), 2u);
}

TEST(PhysicsTriggers, AKinematicBodyHeldStillInAVolumeStaysInItUntilItMovesOut) {
  PhysicsScene s;
  HookLog& log = s.triggerZone("zone", {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  Rigidbody& ball = s.ball({0.0f, 1.0f, -6.0f});
  ball.setKinematic(true);
  s.run(0.1f);
  // In by its transform, held there, nudged within the volume, held again, then out.
  struct Move {
    float z;
    float hold;
    std::size_t entered, exited;
  } moves[] = {{0.0f, 1.0f, 1, 0}, {0.3f, 0.5f, 1, 0}, {0.3f, 0.5f, 1, 0}, {4.0f, 0.5f, 1, 1}, {0.0f, 0.5f, 2, 1}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.z);
    ball.transform().setPosition({0.0f, 1.0f, m.z});
    s.run(kStep);  // the step carries it there: heard within that step
    EXPECT_EQ(log.entered.size(), m.entered);
    EXPECT_EQ(log.exited.size(), m.exited);
    s.run(m.hold);  // held: nothing more
    EXPECT_EQ(log.entered.size(), m.entered);
    EXPECT_EQ(log.exited.size(), m.exited);
  }
  // Carried out by a moving parent, the held body leaves too.
  GameObject& carrier = s.object("carrier", {0.0f, 0.0f, 0.0f});
  ball.transform().setParent(&carrier.transform(), true);
  s.run(0.5f);
  EXPECT_EQ(log.exited.size(), 1u);
  carrier.transform().setPosition({0.0f, 0.0f, 5.0f});
  s.run(0.1f);
  EXPECT_EQ(log.exited.size(), 2u);
}

TEST(PhysicsTriggers, RackLoweredKinematicallyIntoItsVolumesEntersThemAndStandsWhenReleased) {
  // The pin setter's way: kinematic pins from height 7 down to just below the deck (-0.07),
  // then dynamic again. Each pin has a volume around its spot.
  PhysicsScene s;
  s.floor(0.05f);
  std::vector<Rigidbody*> pins;
  std::vector<HookLog*> logs;
  const auto spots = rackSpots();
  for (std::size_t i = 0; i < spots.size(); ++i) {
    logs.push_back(
        &s.triggerZone("fallTrigger" + std::to_string(i), spots[i] + Vec3(0.0f, 1.6f, 0.0f), {1.3f, 3.2f, 1.3f}));
    pins.push_back(&s.pin("pin" + std::to_string(i), spots[i] + Vec3(0.0f, 7.0f, 0.0f)));
    pins.back()->setKinematic(true);
  }
  s.run(0.1f);
  for (HookLog* log : logs) EXPECT_TRUE(log->entered.empty());
  for (float lift = 1.0f; lift > 0.0f;) {
    lift -= 0.0333f;  // 0.01 every 0.006 s
    for (std::size_t i = 0; i < pins.size(); ++i)
      pins[i]->transform().setPosition(spots[i] + Vec3(0.0f, 7.0f * std::max(lift, -0.01f), 0.0f));
    s.run(kStep);
  }
  for (std::size_t i = 0; i < pins.size(); ++i)
    EXPECT_EQ(logs[i]->entered, std::vector<std::string>{"pin" + std::to_string(i)});
  for (Rigidbody* p : pins) p->setKinematic(false);
  s.run(3.0f);
  for (std::size_t i = 0; i < pins.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(logs[i]->exited.empty());
    EXPECT_LT(glm::length(pins[i]->transform().position() - spots[i]), 0.02f);
    EXPECT_LT(tiltDegrees(pins[i]->transform()), 0.5f);
    EXPECT_TRUE(pins[i]->isSleeping());
  }
}

// ---------------------------------------------------------------------------------------------
// Kinematic bodies and transforms written by game code

TEST(PhysicsBodies, WritingTheTransformTeleportsADynamicBodyBeforeTheNextStep) {
  PhysicsScene s;
  s.floor();
  Rigidbody& ball = s.ball({0.0f, 0.85f, 0.0f});
  s.run(1.0f);
  ball.transform().setPosition({5.0f, 3.0f, 2.0f});
  ball.setVelocity({1.0f, 0.0f, 0.0f});
  s.run(kStep);
  const Vec3 p = ball.transform().position();
  EXPECT_NEAR(p.x, 5.02f, 0.005f);
  EXPECT_NEAR(p.z, 2.0f, 1e-4f);
  EXPECT_LT(p.y, 3.0f);
  EXPECT_GT(p.y, 2.9f);
  // setPosition moves the body itself: read back at once, the transform follows after a step.
  ball.setPosition({-4.0f, 6.0f, 1.0f});
  EXPECT_EQ(ball.position(), Vec3(-4.0f, 6.0f, 1.0f));
  s.run(kStep);
  EXPECT_NEAR(ball.transform().position().x, -4.0f + 0.02f, 0.005f);
  EXPECT_NEAR(ball.transform().position().y, 6.0f, 0.1f);
}

TEST(PhysicsBodies, DrawnPoseLiesBetweenTheLastTwoStepsAndGoesBackExactly) {
  PhysicsScene s;
  s.floor();
  Rigidbody& ball = s.ball({0.0f, 0.85f, 0.0f}, {0.0f, 0.0f, 20.0f});
  std::vector<Rigidbody*> rack;
  for (const Vec3& spot : rackSpots()) rack.push_back(&s.pin("pin" + std::to_string(rack.size()), spot));
  s.run(1.0f);
  const Vec3 before = ball.transform().position();
  s.run(kStep);
  const Vec3 after = ball.transform().position();
  ASSERT_GT(after.z - before.z, 0.2f);
  ASSERT_TRUE(rack[0]->isSleeping());
  for (float f : {0.0f, 0.25f, 0.5f, 1.0f}) {
    SCOPED_TRACE(f);
    s.world.setStepFraction(f);
    const Vec3 drawn = ball.drawnPosition();
    EXPECT_NEAR(drawn.z, before.z + f * (after.z - before.z), 1e-4f);
    EXPECT_NEAR(drawn.y, after.y, 1e-3f);
    s.world.showDrawnPoses();
    EXPECT_NEAR(ball.transform().position().z, drawn.z, 1e-4f);
    s.world.showSimulatedPoses();
    // Back bit for bit: the next step sees no move by game code, and the resting rack sleeps on.
    EXPECT_EQ(ball.transform().position(), after);
    EXPECT_EQ(ball.position(), after);
  }
  s.run(kStep);
  EXPECT_TRUE(rack[0]->isSleeping());
  // Put somewhere by game code: drawn where it was put, and the next step starts there (no streak).
  ball.transform().setPosition({3.0f, 0.85f, 10.0f});
  EXPECT_EQ(ball.drawnPosition(), Vec3(3.0f, 0.85f, 10.0f));
  s.run(kStep);
  s.world.setStepFraction(0.0f);
  EXPECT_NEAR(glm::distance(ball.drawnPosition(), Vec3(3.0f, 0.85f, 10.0f)), 0.0f, 1e-4f);
}

TEST(PhysicsBodies, KinematicBodyFollowsItsTransformPushesAndResumesWhenSwitchedOff) {
  PhysicsScene s;
  s.floor(0.0f);
  GameObject& pusherObj = s.object("wiper", {-6.0f, 1.0f, 0.0f});
  pusherObj.addComponent<BoxCollider>().setSize({1.0f, 2.0f, 4.0f});
  auto& pusher = pusherObj.addComponent<Rigidbody>();
  pusher.setKinematic(true);
  Rigidbody& box = [&]() -> Rigidbody& {
    GameObject& g = s.object("crate", {0.0f, 0.5f, 0.0f});
    g.addComponent<BoxCollider>().setFriction(0.0f);
    return g.addComponent<Rigidbody>();
  }();
  s.run(0.5f);
  ASSERT_NEAR(box.transform().position().x, 0.0f, 1e-3f);
  for (int i = 0; i < 30; ++i) {  // 10 units/s along x for 0.6 s
    pusherObj.transform().setPosition({-6.0f + 0.2f * static_cast<float>(i + 1), 1.0f, 0.0f});
    s.run(kStep);
  }
  EXPECT_NEAR(pusherObj.transform().position().x, 0.0f, 1e-4f) << "a kinematic body keeps its transform";
  EXPECT_NEAR(pusher.velocity().x, 10.0f, 0.01f);
  EXPECT_NEAR(pusher.position().x, 0.0f, 1e-4f);
  EXPECT_GT(box.transform().position().x, 0.9f) << "the kinematic body did not push";
  EXPECT_GT(box.velocity().x, 5.0f);

  // Dynamic again: falls from where it stands, without the velocity it followed with.
  pusherObj.transform().setPosition({-6.0f, 6.0f, 0.0f});
  pusher.setKinematic(false);
  s.run(kStep);
  EXPECT_NEAR(pusherObj.transform().position().x, -6.0f, 1e-3f);
  EXPECT_LT(pusherObj.transform().position().y, 6.0f);
  EXPECT_NEAR(pusher.velocity().x, 0.0f, 1e-3f);
  s.run(2.0f);
  EXPECT_NEAR(pusherObj.transform().position().y, 1.0f, 0.02f);
}

TEST(PhysicsBodies, CentreOfMassDecidesWhetherATiltedPinRightsItself) {
  // Released tilted on the edge of its base (radius 0.2): it comes back while the centre of
  // mass is over the base, which holds up to atan(0.21 / height of the centre).
  const struct {
    float comHeight, tilt;
    bool standsUp;
  } cases[] = {{1.1f, 7.0f, true}, {1.1f, 14.0f, false}, {0.5f, 15.0f, true}, {2.0f, 8.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "centre at " << c.comHeight << ", tilt " << c.tilt);
    PhysicsScene s;
    s.floor(0.6f);
    Rigidbody& pin = s.pin("pin", {0.0f, 0.21f * std::sin(c.tilt * kDeg2Rad) + 0.01f, 0.0f});
    pin.setCenterOfMass({0.0f, c.comHeight, 0.0f});
    pin.transform().setEulerAngles({c.tilt, 0.0f, 0.0f});
    EXPECT_NEAR(pin.worldCenterOfMass().y - pin.position().y, c.comHeight * std::cos(c.tilt * kDeg2Rad), 1e-4f);
    s.run(3.0f);
    EXPECT_EQ(tiltDegrees(pin.transform()) < 1.0f, c.standsUp) << tiltDegrees(pin.transform());
  }
}

TEST(PhysicsBodies, DeactivatingAnObjectTakesItOutAndReactivatingPutsItBackAtItsTransform) {
  PhysicsScene s;
  s.floor();
  GameObject& parent = s.object("rack", {0.0f, 0.0f, 0.0f});
  Rigidbody& pin = s.pin("pin", {0.0f, 0.0f, 10.0f});
  pin.transform().setParent(&parent.transform());
  s.run(0.5f);
  EXPECT_EQ(s.world.bodyCount(), 1);
  EXPECT_EQ(s.world.colliderCount(), 2);
  RaycastHit hit;
  EXPECT_TRUE(s.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 50.0f));
  parent.setActive(false);
  EXPECT_EQ(s.world.bodyCount(), 0);
  EXPECT_EQ(s.world.colliderCount(), 1);
  EXPECT_FALSE(s.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 50.0f));
  s.run(0.5f);
  pin.transform().setPosition({3.0f, 0.0f, 10.0f});
  parent.setActive(true);
  ASSERT_TRUE(s.world.raycast({3.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 50.0f));
  EXPECT_EQ(hit.rigidbody, &pin);
  EXPECT_NEAR(hit.distance, 10.0f - 0.4656f - 0.01f, 0.005f);  // the hull's radius there, and its margin
  s.run(1.0f);
  EXPECT_LT(glm::length(pin.transform().position() - Vec3(3.0f, 0.0f, 10.0f)), 0.02f);
}

// ---------------------------------------------------------------------------------------------
// Casts

TEST(PhysicsCasts, RaycastsHonourLayersDistanceTriggersAndStartingInside) {
  PhysicsScene s;
  BoxCollider& floor = s.floor();
  floor.gameObject().setLayer(8);
  auto wall = [&](const char* name, float z, int layer) -> BoxCollider& {
    GameObject& g = s.object(name, {0.0f, 1.0f, z});
    g.setLayer(layer);
    auto& box = g.addComponent<BoxCollider>();
    box.setSize({4.0f, 2.0f, 1.0f});
    return box;
  };
  wall("ignored", 5.0f, kIgnoreRaycastLayer);
  wall("near", 10.0f, 5);
  wall("far", 20.0f, 0);
  BoxCollider& zone = wall("zone", 3.0f, 0);
  zone.setTrigger(true);
  const Vec3 origin(0.0f, 1.0f, 0.0f), ahead(0.0f, 0.0f, 3.0f);  // direction need not be unit
  struct Case {
    const char* what;
    std::uint32_t mask;
    float maxDistance;
    bool hitTriggers;
    const char* expected;  // nullptr: no hit
    float distance;
  } cases[] = {
      {"default layers skip layer 2", kDefaultRaycastLayers, 100.0f, false, "near", 9.5f},
      {"all layers include layer 2", kAllLayers, 100.0f, false, "ignored", 4.5f},
      {"a mask without layer 5", kDefaultRaycastLayers & ~(1u << 5), 100.0f, false, "far", 19.5f},
      {"too short to reach", kDefaultRaycastLayers, 9.0f, false, nullptr, 0.0f},
      {"triggers when asked", kDefaultRaycastLayers, 100.0f, true, "zone", 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool got = s.world.raycast(origin, ahead, hit, c.maxDistance, c.mask, c.hitTriggers);
    ASSERT_EQ(got, c.expected != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_EQ(hit.object, &hit.collider->gameObject());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }

  // From inside the ball straight down: the ball is not hit, the floor below it is.
  Rigidbody& ball = s.ball({8.0f, 0.85f, 0.0f});
  RaycastHit hit;
  ASSERT_TRUE(s.world.raycast(ball.position(), {0.0f, -1.0f, 0.0f}, hit, 100.0f));
  EXPECT_EQ(hit.collider, &floor);
  EXPECT_NEAR(hit.distance, 0.85f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  ASSERT_TRUE(s.world.raycast({8.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 100.0f));
  EXPECT_EQ(hit.rigidbody, &ball);
  EXPECT_EQ(hit.object, &ball.gameObject());
  EXPECT_NEAR(hit.point.y, 1.7f, 1e-3f);
  EXPECT_FALSE(s.world.raycast({8.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, hit, 100.0f));
  EXPECT_FALSE(s.world.raycast({8.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 100.0f, 0u));

  // The object's scale scales the shape: a sphere of radius 0.5 on an object scaled by 3.
  GameObject& big = s.object("big", {-10.0f, 5.0f, 0.0f});
  big.transform().setLocalScale(Vec3(3.0f));
  big.addComponent<SphereCollider>();
  ASSERT_TRUE(s.world.raycast({-10.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 100.0f));
  EXPECT_EQ(hit.object, &big);
  EXPECT_NEAR(hit.distance, 15.0f - 1.5f, 1e-3f);

  // Linecasts: the segment, not beyond.
  EXPECT_TRUE(s.world.linecast({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 30.0f}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "near");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_FALSE(s.world.linecast({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 9.0f}, hit));
}

// A ray on layers where only fixed boxes lie meets them directly; whatever changes what lies on
// those layers must reach it at once.
TEST(PhysicsCasts, ARayOnFixedBoxesSeesEveryChangeOfWhatLiesOnItsLayers) {
  PhysicsScene s;
  const std::uint32_t ground = 1u << 8;
  GameObject& low = s.object("low", {0.0f, -0.5f, 0.0f});
  low.setLayer(8);
  BoxCollider& lowBox = low.addComponent<BoxCollider>();
  lowBox.setSize({10.0f, 1.0f, 10.0f});  // top at y = 0
  GameObject& high = s.object("high", {0.0f, 2.0f, 0.0f});
  high.setLayer(8);
  BoxCollider& highBox = high.addComponent<BoxCollider>();
  highBox.setSize({2.0f, 1.0f, 2.0f});  // top at y = 2.5
  auto down = [&]() -> std::string {
    RaycastHit hit;
    if (!s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 50.0f, ground)) return "nothing";
    return hit.collider->gameObject().name() + " at " + std::to_string(std::lround(hit.point.y * 100.0f));
  };
  EXPECT_EQ(down(), "high at 250");
  high.transform().setPosition({0.0f, 4.0f, 0.0f});
  EXPECT_EQ(down(), "high at 450") << "moved";
  high.setLayer(3);
  EXPECT_EQ(down(), "low at 0") << "off the mask";
  high.setLayer(8);
  highBox.setTrigger(true);
  EXPECT_EQ(down(), "low at 0") << "a trigger";
  RaycastHit hit;
  ASSERT_TRUE(s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 50.0f, ground, true));
  EXPECT_EQ(hit.collider, &highBox) << "a trigger, when asked";
  highBox.setTrigger(false);
  highBox.setEnabled(false);
  EXPECT_EQ(down(), "low at 0") << "switched off";
  highBox.setEnabled(true);
  EXPECT_EQ(down(), "high at 450") << "back on";
  Rigidbody& ball = s.ball({0.0f, 7.0f, 0.0f});
  ball.setKinematic(true);
  ball.gameObject().setLayer(8);
  EXPECT_EQ(down(), "ball at 785") << "a body on the mask";
  ball.gameObject().setLayer(0);
  EXPECT_EQ(down(), "high at 450") << "the body off the mask";
  GameObject& round = s.object("round", {0.0f, 6.0f, 0.0f});
  round.setLayer(8);
  round.addComponent<SphereCollider>();  // radius 0.5
  EXPECT_EQ(down(), "round at 650") << "a fixed shape that is not a box";
}

// A turned box is met on the face the ray reaches, at the exact distance, with that face's normal.
TEST(PhysicsCasts, ATurnedBoxIsMetOnItsFace) {
  PhysicsScene s;
  GameObject& g = s.object("tilted", {0.0f, 1.0f, 10.0f});
  g.transform().setEulerAngles({30.0f, 0.0f, 0.0f});
  g.addComponent<BoxCollider>().setSize({2.0f, 2.0f, 2.0f});
  RaycastHit hit;
  ASSERT_TRUE(s.world.raycast({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 100.0f));
  const Vec3 face = g.transform().rotation() * Vec3(0.0f, 0.0f, -1.0f);
  EXPECT_NEAR(hit.distance, 10.0f - 1.0f / std::cos(30.0f * kDeg2Rad), 1e-4f);
  EXPECT_NEAR(glm::dot(hit.normal, face), 1.0f, 1e-5f);
  // From inside the box: nothing.
  EXPECT_FALSE(s.world.raycast({0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, hit, 100.0f));
}

// ---------------------------------------------------------------------------------------------
// Forces

TEST(PhysicsForces, ExplosionPushesFromTheLoweredCentreAndFallsOffToNothingAtTheRadius) {
  PhysicsScene s;
  s.world.setGravity(Vec3(0.0f));
  const Vec3 centre(0.0f, 0.0f, 0.0f);
  struct Case {
    Vec3 at;
    float upwards;
  } cases[] = {{{3, 0, 0}, 0.0f}, {{0, 0, 6}, 0.0f}, {{3, 0, 0}, 3.0f}, {{-4, 2, 0}, 1.0f}, {{12, 0, 0}, 0.0f}};
  const float force = 200.0f, radius = 11.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x + c.at.z * 100.0f);
    GameObject& g = s.object("box", c.at);
    g.addComponent<SphereCollider>().setRadius(0.2f);
    auto& rb = g.addComponent<Rigidbody>();
    rb.setMass(1.55f);
    rb.addExplosionForce(force, centre, radius, c.upwards, ForceMode::Impulse);
    const float distance = glm::length(c.at - centre);
    if (distance > radius) {
      EXPECT_EQ(rb.velocity(), Vec3(0.0f));
      continue;
    }
    const Vec3 dir = glm::normalize(c.at - (centre - Vec3(0.0f, c.upwards, 0.0f)));
    const Vec3 expected = dir * (force * (1.0f - distance / radius) / 1.55f);
    EXPECT_NEAR(glm::length(rb.velocity() - expected), 0.0f, 1e-3f);
    g.setActive(false);
  }
  // As a force it acts over one step: the change of velocity is F dt / m.
  GameObject& g = s.object("pin", {3.0f, 0.0f, 0.0f});
  g.addComponent<SphereCollider>().setRadius(0.2f);
  auto& rb = g.addComponent<Rigidbody>();
  rb.setMass(1.55f);
  rb.addExplosionForce(force, centre, radius, 0.0f);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f));
  s.run(kStep);
  EXPECT_NEAR(rb.velocity().x, force * (1.0f - 3.0f / radius) * kStep / 1.55f, 1e-3f);
  s.run(kStep);
  EXPECT_NEAR(rb.velocity().x, force * (1.0f - 3.0f / radius) * kStep / 1.55f, 1e-3f) << "one step only";
}

// ---------------------------------------------------------------------------------------------
// Lifetimes and determinism

TEST(PhysicsLifetime, WorldOrComponentsMayGoFirst) {
  {  // the world before the scene
    auto world = std::make_unique<PhysicsWorld>();
    kgtest::SceneFixture f;
    f.services.physics = world.get();
    f.scene.activateLoadedObjects();
    GameObject& g = f.scene.createObject("pin");
    auto& rb = g.addComponent<Rigidbody>();
    g.addComponent<SphereCollider>();
    world->step(kStep);
    world.reset();
    f.services.physics = nullptr;  // the owner of both clears what it destroyed
    EXPECT_FALSE(rb.isSimulated());
    rb.setVelocity({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(rb.velocity(), Vec3(1.0f, 0.0f, 0.0f));
    g.setActive(false);
    g.setActive(true);
  }
  {  // the scene before the world, with a body whose collider sits on a child
    PhysicsWorld world;
    {
      kgtest::SceneFixture f;
      f.services.physics = &world;
      f.scene.activateLoadedObjects();
      GameObject& g = f.scene.createObject("ball");
      g.addComponent<Rigidbody>();
      f.scene.createObject("mesh", &g).addComponent<SphereCollider>();
      f.scene.createObject("zone").addComponent<BoxCollider>().setTrigger(true);
      world.step(kStep);
      EXPECT_EQ(world.bodyCount(), 1);
    }
    EXPECT_EQ(world.bodyCount(), 0);
    EXPECT_EQ(world.colliderCount(), 0);
    world.step(kStep);
  }
}

/// Turns a body kinematic from its contact hook, as the game turns pins when a cycle starts.
struct FreezeOnContact : Component {
  void onContactBegin(const Contact& c) override {
    if (!c.otherRigidbody) return;
    c.otherRigidbody->setKinematic(true);
    gameObject().setActive(false);
  }
};

TEST(PhysicsLifetime, HooksMayRemoveAndSwitchBodiesInTheMiddleOfAStep) {
  PhysicsScene s;
  s.floor();
  Rigidbody& pin = s.pin("pin", {0.0f, 0.0f, 10.0f});
  Rigidbody& ball = s.ball({0.0f, 0.85f, 0.0f}, {0.0f, 0.0f, 60.0f});
  ball.gameObject().addComponent<FreezeOnContact>();
  s.run(1.0f);
  EXPECT_FALSE(ball.isSimulated());
  EXPECT_TRUE(pin.isKinematic());
  EXPECT_EQ(s.world.bodyCount(), 1);
}

std::vector<Vec3> strike() {
  PhysicsScene s;
  s.floor();
  std::vector<Rigidbody*> pins;
  for (Vec3 spot : rackSpots()) pins.push_back(&s.pin("pin", spot));
  s.run(0.2f);
  Rigidbody& ball = s.ball({0.6f, 0.85f, 60.0f});
  ball.setVelocity({0.0f, 0.0f, 55.0f});
  s.run(3.0f);
  std::vector<Vec3> out;
  for (Rigidbody* p : pins) out.push_back(p->transform().position());
  out.push_back(ball.transform().position());
  return out;
}

TEST(PhysicsWorldTest, TheSameThrowGivesTheSameResultEveryRun) {
  const auto first = strike();
  const auto second = strike();
  ASSERT_EQ(first.size(), second.size());
  int moved = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], second[i]) << "body " << i;
    moved += glm::length(first[i] - rackSpots()[std::min<std::size_t>(i, 9)]) > 0.5f;
  }
  EXPECT_GE(moved, 5) << "the throw should scatter the rack";
}

// ---------------------------------------------------------------------------------------------
// Scene-file settings

TEST(PhysicsTypes, SceneSettingsConfigureTheComponentsAndBadValuesNameTheKey) {
  registerPhysicsTypes();
  auto make = [](const char* type, const char* settings) {
    const TypeInfo& info = TypeRegistry::instance().get(type);
    std::unique_ptr<Component> c = info.create();
    info.configure(*c, nlohmann::json::parse(settings));
    return c;
  };
  auto rb = make("Rigidbody",
                 R"({"type":"Rigidbody","mass":7,"drag":0.1,"angularDrag":0.2,"useGravity":false,"isKinematic":true,
                     "freezeRotation":true,"centerOfMass":[0,1.1,0],"ccd":true})");
  const auto& body = static_cast<const Rigidbody&>(*rb);
  EXPECT_EQ(body.mass(), 7.0f);
  EXPECT_FLOAT_EQ(body.drag(), 0.1f);
  EXPECT_FLOAT_EQ(body.angularDrag(), 0.2f);
  EXPECT_FALSE(body.useGravity());
  EXPECT_TRUE(body.isKinematic());
  EXPECT_TRUE(body.freezeRotation());
  EXPECT_TRUE(body.continuousCollision());
  EXPECT_FLOAT_EQ(body.centerOfMass().y, 1.1f);

  auto box = make("BoxCollider",
                  R"({"size":[2,3,4],"center":[0,1,0],"isTrigger":true,"friction":0.1,"restitution":0.67,
                      "rollingFriction":0.01,"frictionCombine":"minimum","restitutionCombine":"maximum"})");
  const auto& b = static_cast<const BoxCollider&>(*box);
  EXPECT_EQ(b.size(), Vec3(2, 3, 4));
  EXPECT_EQ(b.center(), Vec3(0, 1, 0));
  EXPECT_TRUE(b.isTrigger());
  EXPECT_FLOAT_EQ(b.restitution(), 0.67f);
  EXPECT_FLOAT_EQ(b.rollingFriction(), 0.01f);
  EXPECT_EQ(b.frictionCombine(), MaterialCombine::Minimum);
  EXPECT_EQ(b.restitutionCombine(), MaterialCombine::Maximum);
  auto cap = make("CapsuleCollider", R"({"radius":0.3,"height":2.5,"direction":2})");
  EXPECT_EQ(static_cast<const CapsuleCollider&>(*cap).direction(), 2);
  auto sphere = make("SphereCollider", R"({"radius":0.85})");
  EXPECT_FLOAT_EQ(static_cast<const SphereCollider&>(*sphere).radius(), 0.85f);
  auto hull = make("ConvexHullCollider", R"({"points":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]})");
  EXPECT_EQ(static_cast<const ConvexHullCollider&>(*hull).points().size(), 4u);

  const struct {
    const char* type;
    const char* settings;
    const char* key;
  } bad[] = {
      {"Rigidbody", R"({"mass":0})", "'mass'"},
      {"Rigidbody", R"({"mass":"heavy"})", "'mass'"},
      {"Rigidbody", R"({"isKinematic":1})", "'isKinematic'"},
      {"Rigidbody", R"({"centerOfMass":[0,1]})", "'centerOfMass'"},
      {"Rigidbody", R"({"weight":3})", "'weight'"},
      {"BoxCollider", R"({"size":[1,-1,1]})", "'size'"},
      {"BoxCollider", R"({"restitution":1.5})", "'restitution'"},
      {"BoxCollider", R"({"frictionCombine":"mean"})", "'frictionCombine'"},
      {"SphereCollider", R"({"radius":-1})", "'radius'"},
      {"CapsuleCollider", R"({"direction":3})", "'direction'"},
      {"ConvexHullCollider", R"({"points":[[0,0,0],[1,0,0],[0,1,0]]})", "'points'"},
      {"ConvexHullCollider", R"({"points":[[0,0,0],[1,0,0],[0,1,0],[0,"z",1]]})", "'points'"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.settings);
    try {
      make(c.type, c.settings);
      ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kg
