// The camera rigs and the pins' shadows: shadow placement under a pin and away from the light,
// the orbit camera's keys, pitch limits and pull-in, and the one-finger camera's mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "presentation/OrbitCamera.h"
#include "presentation/pinShadowScript.h"
#include "support/GameFixture.h"
#include "support/SceneFixture.h"

namespace {

using kg::Vec3;

void expectNear(Vec3 a, Vec3 b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// The same rotation, whichever sign the quaternions carry.
void expectSameRotation(kg::Quat a, kg::Quat b, const std::string& what) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f) << what;
}

Vec3 flatDirection(Vec3 v) { return glm::normalize(Vec3(v.x, 0.0f, v.z)); }

// A scene of the loader's text with a physics world for the components' rays.
struct RigScene {
  kgtest::SceneFixture f;
  kg::PhysicsWorld world;
  explicit RigScene(const std::string& objects) {
    keglaro::registerGameTypes();
    world.setGravity(Vec3(0.0f));
    f.services.physics = &world;
    f.services.screenWidth = 1000;
    f.services.screenHeight = 2000;
    kg::loadSceneText("{ \"objects\": [" + objects + "] }", "rigs test scene", f.scene);
  }
  kg::Transform& at(const std::string& path) { return f.scene.find(path).transform(); }
};

// ----------------------------------------------------------------------------------------------
// Pin shadows on a small scene: flat ground (layer 8) with its top at y = 0, one pin, its shadow.

std::string shadowScene(Vec3 pinAt, Vec3 pinEuler) {
  auto v = [](Vec3 p) {
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
  };
  return R"({ "name": "ground", "layer": 8, "components": [
               { "type": "BoxCollider", "center": [0, -1, 0], "size": [60, 2, 60] } ] },
            { "name": "table", "position": [0, 0.1, 0], "components": [
               { "type": "BoxCollider", "center": [0, 0, 0], "size": [60, 0.05, 60] } ] },
            { "name": "pin", "position": )" + v(pinAt) + R"(, "rotation": )" + v(pinEuler) + R"(,
              "components": [ { "type": "Rigidbody", "useGravity": false },
                              { "type": "CapsuleCollider", "center": [0, 1.5, 0], "radius": 0.4, "height": 3 } ] },
            { "name": "shadow", "position": [5, 0, 5], "scale": [0.8, 1, 3], "layer": 2, "components": [
               { "type": "pinShadowScript", "targetPinRigidbody": "pin", "layerMaskGround": 256 } ] })";
}

TEST(PinShadow, SitsUnderThePinAndPointsAwayFromTheLight) {
  struct Case {
    const char* name;
    Vec3 pinAt, pinEuler;
    Vec3 position;       // where the shadow ends up
    Vec3 towards;        // the ground point its forward axis runs to
  };
  const Vec3 light = keglaro::pinShadowScript::kLightDirection;
  const Case cases[] = {
      // Standing: the light through the top (3 up) meets the ground 1.5 light-lengths on,
      // whatever height the pin stands at; the layer-0 table in between is not ground.
      {"upright", {1, 0.5f, 2}, {0, 0, 0}, {1, 0, 2}, Vec3(1, 3.5f, 2) + light * 1.75f},
      {"upright, higher", {-2, 2, 1}, {0, 0, 0}, {-2, 0, 1}, Vec3(-2, 5, 1) + light * 2.5f},
      // On its side along +x: the top point is 3 units to the side, 0.5 up.
      {"lying along +x", {0, 0.5f, 0}, {0, 0, -90}, {0, 0, 0}, Vec3(3, 0.5f, 0) + light * 0.25f},
      // On its side along -z (towards the light's foot): the shadow turns that way too.
      {"lying along -z", {0, 0.5f, 0}, {-90, 0, 0}, {0, 0, 0}, Vec3(0, 0.5f, -3) + light * 0.25f},
  };
  for (const Case& c : cases) {
    RigScene s(shadowScene(c.pinAt, c.pinEuler));
    s.f.frame();
    kg::Transform& shadow = s.at("shadow");
    expectNear(shadow.position(), c.position, 1e-3f, c.name);
    expectNear(shadow.forward(), glm::normalize(c.towards - c.position), 1e-3f, c.name);
    expectNear(shadow.up(), glm::normalize(Vec3(0, 1, 0) - shadow.forward() * shadow.forward().y), 1e-3f, c.name);
    expectNear(shadow.localScale(), {0.8f, 1, 3}, 0, std::string(c.name) + ": the scale is the art's");
  }
}

TEST(PinShadow, RaysThatMissKeepTheShadowWhereItWas) {
  // Off the ground's edge: neither ray meets layer 8, so the shadow keeps its place and turn.
  RigScene s(shadowScene({200, 1, 0}, {0, 0, 0}));
  kg::Transform& shadow = s.at("shadow");
  shadow.setEulerAngles({0, 45, 0});
  const kg::Quat turned = shadow.rotation();
  s.f.frame();
  expectNear(shadow.position(), {5, 0, 5}, 0, "position");
  expectSameRotation(shadow.rotation(), turned, "rotation");
}

TEST(PinShadow, FollowsTheRealPinsStandingAndKnockedOver) {
  kgtest::Game game;
  kgtest::startMatch(game);
  kg::Scene& scene = game.scene();
  const Vec3 standingForward = glm::normalize(Vec3(1.7f, 0, -1));
  for (int n = 0; n < 10; ++n) {
    const std::string name = "pin" + std::to_string(n);
    const Vec3 pin = scene.find(name).transform().position();
    kg::Transform& shadow = scene.find("pinShadows/pinShadow" + std::to_string(n)).transform();
    // Beside the gutters the light's spot falls into them and the shadow dips that way.
    expectNear(shadow.position(), {pin.x, 0, pin.z}, 0.05f, name);
    expectNear(flatDirection(shadow.forward()), standingForward, 1e-3f, name);
  }

  // Knock pin4 over, its head towards the head pin; the shadow follows it as it settles.
  kg::Transform& pin = scene.find("pin4").transform();
  pin.setRotation(kg::quatFromEuler({-90, 0, 0}));
  pin.setPosition(pin.position() + Vec3(0, 0.5f, 0));
  game.run(0.5f);
  ASSERT_LT(pin.up().y, 0.5f) << "the pin lies down";
  const kg::Transform& shadow = scene.find("pinShadows/pinShadow4").transform();
  const Vec3 foot = pin.position();
  expectNear(shadow.position(), {foot.x, 0, foot.z}, 0.05f, "under the fallen pin");
  const Vec3 top = foot + pin.up() * 3.0f;
  const Vec3 meets = top + keglaro::pinShadowScript::kLightDirection * (top.y / 2.0f);
  expectNear(flatDirection(shadow.forward()), flatDirection(meets - shadow.position()), 0.02f, "towards the light's spot");
  EXPECT_LT(glm::dot(flatDirection(shadow.forward()), standingForward), 0.95f) << "it has turned";
}

// ----------------------------------------------------------------------------------------------
// Orbit camera.

TEST(OrbitCamera, ClampAngleWrapsOnceThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  const Case cases[] = {
      {370, -20, 80, 10},   {730, -20, 80, 80},      {50, -20, 80, 50},    {-30, -20, 80, -20},
      {-370, -20, 80, -10}, {-730, -400, 400, -370}, {360, 0, 400, 360},   {-360, -400, 0, -360},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(keglaro::OrbitCamera::ClampAngle(c.angle, c.min, c.max), c.expected)
        << c.angle << " in [" << c.min << ", " << c.max << "]";
  }
}

const char* kOrbitScene = R"(
  { "name": "targetObj", "position": [0, 0, 0] },
  { "name": "cam", "position": [0, 0, -3], "components": [
     { "type": "OrbitCamera", "target": "targetObj", "distance": 3, "distanceMax": 3 } ] })";

TEST(OrbitCamera, ToggleAndFastKeys) {
  struct Step {
    const char* down;  // key going down before this frame, or ""
    const char* up;    // key going up before this frame, or ""
    bool on;
    float speed;
  };
  struct Case {
    const char* name;
    bool onAtStart;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"r turns it on, Shift speeds it up, releasing Shift keeps it on", false,
       {{"r", "", false, 1}, {"", "r", true, 1}, {"left-shift", "", true, 5}, {"", "left-shift", true, 1}}},
      {"Shift without r: on while held, off when released", false,
       {{"left-shift", "", true, 5}, {"", "", true, 5}, {"", "left-shift", false, 1}}},
      {"on from the start stays on after Shift", true,
       {{"left-shift", "", true, 5}, {"", "left-shift", true, 1}}},
      {"r twice turns it off again", false,
       {{"r", "", false, 1}, {"", "r", true, 1}, {"r", "", true, 1}, {"", "r", false, 1}}},
      {"r while Shift is held: releasing Shift keeps it on", false,
       {{"left-shift", "", true, 5}, {"r", "", true, 5}, {"", "r", false, 5}, {"r", "", false, 5},
        {"", "r", true, 5}, {"", "left-shift", true, 1}}},
  };
  for (const Case& c : cases) {
    RigScene s(kOrbitScene);
    auto& cam = s.f.scene.find("cam").requireComponent<keglaro::OrbitCamera>();
    cam.autoRotateOn = c.onAtStart;
    s.f.frame();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (*step.down) s.f.input.keyDown(step.down);
      if (*step.up) s.f.input.keyUp(step.up);
      s.f.frame();
      EXPECT_EQ(cam.autoRotateOn, step.on) << c.name << ", step " << i;
      EXPECT_FLOAT_EQ(cam.autoRotateSpeed, step.speed) << c.name << ", step " << i;
    }
  }
}

TEST(OrbitCamera, AutomaticTurnRunsEitherWayAndKeepsTheDistance) {
  for (bool reverse : {false, true}) {
    RigScene s(kOrbitScene);
    auto& cam = s.f.scene.find("cam").requireComponent<keglaro::OrbitCamera>();
    cam.autoRotateOn = true;
    cam.autoRotateReverse = reverse;
    for (int i = 0; i < 120; ++i) s.f.frame();
    const Vec3 p = s.at("cam").position();
    EXPECT_NEAR(glm::length(p), 3.0f, 1e-3f);
    // Starting behind the target (-z), a yaw to the right swings the camera towards -x.
    if (reverse) EXPECT_GT(p.x, 0.01f);
    else EXPECT_LT(p.x, -0.01f);
    expectNear(s.at("cam").forward(), -glm::normalize(p), 1e-3f, "looks at the target");
  }
}

TEST(OrbitCamera, DraggingPitchStopsAtTheLimits) {
  struct Case {
    float mouseY, pitch;  // pitch read back in [0, 360)
  };
  for (const Case& c : {Case{-1.0f, 80.0f}, Case{1.0f, 340.0f}}) {
    RigScene s(kOrbitScene);
    s.f.input.pointerDown({500, 500});
    s.f.input.setAxis("Mouse Y", c.mouseY);
    for (int i = 0; i < 600; ++i) s.f.frame();
    EXPECT_NEAR(s.at("cam").eulerAngles().x, c.pitch, 1e-3f) << "Mouse Y " << c.mouseY;
  }
}

TEST(OrbitCamera, PullsInPastAWallThenScrollsFromTheShrunkDistance) {
  RigScene s(std::string(kOrbitScene) + R"(,
    { "name": "wall", "position": [0, 0, -1.05], "components": [
       { "type": "BoxCollider", "center": [0, 0, 0], "size": [10, 10, 0.1] } ] })");
  auto& cam = s.f.scene.find("cam").requireComponent<keglaro::OrbitCamera>();
  s.f.frame();
  EXPECT_NEAR(cam.distance, 2.0f, 1e-3f);
  expectNear(s.at("cam").position(), {0, 0, -2}, 1e-3f, "two units out");

  s.f.scene.find("wall").setActive(false);
  s.f.input.setAxis("Mouse ScrollWheel", -0.1f);  // zooms out half a unit
  s.f.frame();
  EXPECT_NEAR(cam.distance, 2.5f, 1e-3f);
  s.f.input.setAxis("Mouse ScrollWheel", -1.0f);
  s.f.frame();
  EXPECT_NEAR(cam.distance, 3.0f, 1e-3f) << "clamped to distanceMax";
}

TEST(OrbitCamera, WithoutATargetTheCameraStaysPut) {
  RigScene s(R"({ "name": "cam", "position": [1, 2, 3], "components": [
                   { "type": "OrbitCamera", "autoRotateOn": true } ] })");
  kg::setLogLevel(kg::LogLevel::Error);  // it warns every frame
  for (int i = 0; i < 30; ++i) s.f.frame();
  kg::setLogLevel(kg::LogLevel::Warning);
  expectNear(s.at("cam").position(), {1, 2, 3}, 0, "position");
  expectSameRotation(s.at("cam").rotation(), kg::Quat(1, 0, 0, 0), "rotation");
}

TEST(OrbitCamera, FreezesItsOwnBodysRotation) {
  RigScene s(R"({ "name": "targetObj" },
                { "name": "cam", "position": [0, 0, -2], "components": [
                   { "type": "Rigidbody", "useGravity": false },
                   { "type": "SphereCollider", "radius": 0.2 },
                   { "type": "OrbitCamera", "target": "targetObj" } ] })");
  s.f.frame();
  EXPECT_TRUE(s.f.scene.find("cam").requireComponent<kg::Rigidbody>().freezeRotation());
}

// ----------------------------------------------------------------------------------------------
// One-finger camera on a 1000 x 2000 screen.

TEST(CamRotate, FingerPositionSetsYawAndPitch) {
  struct Case {
    const char* name;
    kg::Vec2 finger;
    float pitch, yaw;
  };
  const Case cases[] = {
      {"right edge", {1000, 0}, 0, 180},
      {"top edge", {0, 2000}, -90, 0},
      {"middle", {500, 1000}, -45, 90},
      {"left bottom", {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    RigScene s(R"({ "name": "cam", "rotation": [10, 20, 0], "components": [ { "type": "camRotateTry" } ] })");
    s.f.frame();
    expectSameRotation(s.at("cam").rotation(), kg::Quat(1, 0, 0, 0), "identity at start");
    s.f.input.pointerDown({300, 300});
    s.f.frame();  // a touch that begins turns nothing
    expectSameRotation(s.at("cam").rotation(), kg::Quat(1, 0, 0, 0), std::string(c.name) + ": began");
    s.f.input.pointerMove(c.finger);
    s.f.frame();
    const kg::Quat turned = kg::quatFromEuler({c.pitch, c.yaw, 0});
    expectSameRotation(s.at("cam").rotation(), turned, c.name);
    s.f.frame();  // held still
    expectSameRotation(s.at("cam").rotation(), turned, std::string(c.name) + ": stationary");
    s.f.input.pointerUp({10, 10});
    s.f.frame();  // lifted
    expectSameRotation(s.at("cam").rotation(), turned, std::string(c.name) + ": ended");
  }
}

}  // namespace
