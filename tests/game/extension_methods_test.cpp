/*
 * Checks the helpers that change one component, or add to all three, of a transform, a physics
 * body or a rectangle. Each test builds its own scene, starts from values that differ between the
 * axes where it can, calls the helpers and reads the result back through the object's own getters.
 * Besides the component that was set, the checks cover the ones that had to stay. The transform
 * and body tests compare within a tolerance, the rectangle test exactly.
 */
#include "presentation/ExtensionMethods.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "support/SceneFixture.h"

namespace {

using kg::Vec3;
using namespace ExtensionMethods;

// The tolerance is absolute and applies to each component on its own. Rotated values carry
// rounding errors, so exact equality would be too strict.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A row of the table: `apply` makes the change and `read` fetches the property it should show in.
// `expected` holds all three components, so a disturbed neighbour fails the row too.
struct Case {
  const char* name;
  std::function<void(kg::Transform&)> apply;
  std::function<Vec3(kg::Transform&)> read;
  Vec3 expected;
};

// Every row starts from position (2, 5, 3), angles (15, 20, 10) and the scale of a new object, (1,
// 1, 1). Adding (0.5, 0, -1) to the position therefore has to give (2.5, 5, 2), and adding (1, 2,
// 3) to the scale (2, 3, 4).
TEST(ExtensionMethods, OneComponentChangesTheOthersStay) {
  kgtest::SceneFixture f;
  const Case cases[] = {
      {"SetPositionX", [](auto& t) { SetPositionX(t, 1); }, [](auto& t) { return t.position(); }, {1, 5, 3}},
      {"SetPositionY", [](auto& t) { SetPositionY(t, 1); }, [](auto& t) { return t.position(); }, {2, 1, 3}},
      {"SetPositionZ", [](auto& t) { SetPositionZ(t, 1); }, [](auto& t) { return t.position(); }, {2, 5, 1}},
      {"AddPosition floats", [](auto& t) { AddPosition(t, 0.5f, 0, -1); }, [](auto& t) { return t.position(); }, {2.5f, 5, 2}},
      {"AddPosition vector", [](auto& t) { AddPosition(t, Vec3(0.5f, 0, -1)); }, [](auto& t) { return t.position(); }, {2.5f, 5, 2}},
      {"SetScaleX", [](auto& t) { SetScaleX(t, 3); }, [](auto& t) { return t.localScale(); }, {3, 1, 1}},
      {"SetScaleY", [](auto& t) { SetScaleY(t, 3); }, [](auto& t) { return t.localScale(); }, {1, 3, 1}},
      {"SetScaleZ", [](auto& t) { SetScaleZ(t, 3); }, [](auto& t) { return t.localScale(); }, {1, 1, 3}},
      {"AddScale floats", [](auto& t) { AddScale(t, 1, 2, 3); }, [](auto& t) { return t.localScale(); }, {2, 3, 4}},
      {"AddScale vector", [](auto& t) { AddScale(t, Vec3(1, 2, 3)); }, [](auto& t) { return t.localScale(); }, {2, 3, 4}},
      {"SetEulerAnglesX", [](auto& t) { SetEulerAnglesX(t, 30); }, [](auto& t) { return t.eulerAngles(); }, {30, 20, 10}},
      {"SetEulerAnglesY", [](auto& t) { SetEulerAnglesY(t, 30); }, [](auto& t) { return t.eulerAngles(); }, {15, 30, 10}},
      {"SetEulerAnglesZ", [](auto& t) { SetEulerAnglesZ(t, 30); }, [](auto& t) { return t.eulerAngles(); }, {15, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row keeps one row's change out of the next.
    kg::GameObject& obj = f.scene.createObject(c.name);
    obj.transform().setPosition({2, 5, 3});
    obj.transform().setEulerAngles({15, 20, 10});
    c.apply(obj.transform());
    expectNear(c.read(obj.transform()), c.expected);
  }
}

// The steps build on each other: each expected value includes what the earlier setters left
// behind.
TEST(ExtensionMethods, LocalSettersMoveAChildRelativeToItsParentOnly) {
  kgtest::SceneFixture f;
  kg::GameObject& parent = f.scene.createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  kg::GameObject& child = f.scene.createObject("child", &parent);
  child.transform().setLocalPosition({1, 2, 3});

  SetLocalPositionY(child.transform(), 7);
  expectNear(child.transform().localPosition(), {1, 7, 3});
  expectNear(parent.transform().position(), {10, 0, 0});
  // The parent's turn of 90 degrees about y maps local (1, 7, 3) to world (10 + 3, 7, -1).
  expectNear(child.transform().position(), {13, 7, -1});

  // Local (0, 7, 0) lies on the axis the parent turns about, so the turn has no effect and the
  // world position is the parent's plus 7 in y.
  SetLocalPositionX(child.transform(), 0);
  SetLocalPositionZ(child.transform(), 0);
  expectNear(child.transform().position(), {10, 7, 0});

  // Parent and child both turn about y here, so their angles simply add up: 90 + 45 = 135. With
  // the x and z angles set below, the world angles would no longer be such a plain sum, so only
  // the local ones are checked there.
  SetLocalEulerAnglesY(child.transform(), 45);
  expectNear(child.transform().localEulerAngles(), {0, 45, 0});
  expectNear(child.transform().eulerAngles(), {0, 135, 0});
  SetLocalEulerAnglesX(child.transform(), 10);
  SetLocalEulerAnglesZ(child.transform(), 5);
  expectNear(child.transform().localEulerAngles(), {10, 45, 5});
}

// Tells own axes from world axes. After the first turn, forward is world +x, which a turn about
// world x would leave unchanged, so both checks would fail if the helper used the world's axes.
TEST(ExtensionMethods, AddRotationTurnsAboutTheObjectsOwnAxes) {
  kgtest::SceneFixture f;
  kg::Transform& t = f.scene.createObject("o").transform();
  t.setEulerAngles({0, 90, 0});  // own x axis now points along world -z
  AddRotation(t, 90, 0, 0);
  // The object's forward (own +z) turned about its own x: it now points straight down.
  expectNear(t.forward(), {0, -1, 0});
  // The vector form has to continue from where the form with three floats left off.
  AddRotation(t, Vec3(90, 0, 0));
  // A second identical call turns it a further 90 degrees: forward is now world -x.
  expectNear(t.forward(), {-1, 0, 0});
}

// The setters must change the body's position without stopping it or leaving the object behind.
TEST(ExtensionMethods, BodySettersMoveTheBodyAndTheSimulationCarriesOn) {
  kgtest::SceneFixture f;
  kg::PhysicsWorld world;
  // Without gravity the velocity stays as set, which keeps the expected position simple.
  world.setGravity(Vec3(0.0f));
  f.services.physics = &world;
  kg::GameObject& obj = f.scene.createObject("body");
  obj.transform().setPosition({2, 5, 3});
  kg::Rigidbody& body = obj.addComponent<kg::Rigidbody>();
  f.scene.activateLoadedObjects();
  // At 10 units a second, the step of 0.1 s below covers 1 unit, from z = 0 to z = 1. A setter
  // that cleared the velocity would leave z at 0.
  body.setVelocity({0, 0, 10});
  SetPositionX(body, 1);
  expectNear(body.position(), {1, 5, 3});
  SetPositionY(body, 4);
  SetPositionZ(body, 0);
  expectNear(body.position(), {1, 4, 0});
  world.step(0.1f);  // the body moves on from where it was put, at its own speed
  expectNear(body.position(), {1, 4, 1}, 1e-3f);
  // The object's transform has to follow its body after the step.
  expectNear(obj.transform().position(), {1, 4, 1}, 1e-3f);
}

// Each setter is followed by a check of the whole pair, so the 40 set first must survive the
// change of height. The numbers are small whole ones that floats hold exactly, hence the exact
// comparison.
TEST(ExtensionMethods, RectSettersChangeOneTerm) {
  kgtest::SceneFixture f;
  kg::RectTransform& r = *f.scene.createObject("panel", nullptr, true).rectTransform();
  r.anchoredPosition = {10, 20};
  r.sizeDelta = {300, 80};
  SetSizeDeltaX(r, 40);
  EXPECT_EQ(r.sizeDelta, kg::Vec2(40, 80));
  SetSizeDeltaY(r, 50);
  EXPECT_EQ(r.sizeDelta, kg::Vec2(40, 50));
  SetAnchoredPositionX(r, -5);
  EXPECT_EQ(r.anchoredPosition, kg::Vec2(-5, 20));
  SetAnchoredPositionY(r, 7);
  EXPECT_EQ(r.anchoredPosition, kg::Vec2(-5, 7));
}

}  // namespace
