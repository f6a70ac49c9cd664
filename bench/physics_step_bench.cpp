// One 0.02 s physics step of a full rack on the deck, with a ball rolling into it, the fall
// volume around the rack and the trigger at the end of the lane; and the same rack at rest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace {

constexpr float kStep = 0.02f;

std::vector<kg::Vec3> pinPoints() {
  const float profile[][2] = {{0.0f, 0.2f},  {0.15f, 0.3f}, {0.45f, 0.42f}, {0.9f, 0.477f}, {1.4f, 0.42f},
                              {1.8f, 0.26f}, {2.0f, 0.18f}, {2.35f, 0.21f}, {2.65f, 0.24f}, {2.9f, 0.17f},
                              {3.0f, 0.05f}};
  std::vector<kg::Vec3> points;
  constexpr int kSegments = 16;
  for (const auto& ring : profile) {
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2.0f * kg::kPi * static_cast<float>(s) / kSegments;
      points.emplace_back(ring[1] * std::cos(a), ring[0], ring[1] * std::sin(a));
    }
  }
  return points;
}

/// The end of a lane: deck, pit, ten pins, a fall volume, the end trigger and a ball.
struct Lane {
  kg::PhysicsWorld world;
  kg::Services services;
  std::unique_ptr<kg::Scene> scene;
  kg::Rigidbody* ball = nullptr;

  /// `ballX`: where the ball meets the rack (0: head on); no throw when `throwBall` is false.
  Lane(bool throwBall, float ballX) {
    services.physics = &world;
    scene = std::make_unique<kg::Scene>("bench", services);
    scene->activateLoadedObjects();
    box("deck", {0.0f, -0.5f, 60.0f}, {10.0f, 1.0f, 80.0f}, false).setFriction(0.05f);
    box("pit", {0.0f, -3.5f, 110.0f}, {12.0f, 1.0f, 20.0f}, false);
    box("backWall", {0.0f, 1.0f, 112.0f}, {12.0f, 10.0f, 1.0f}, false);
    box("fallTrigger", {0.0f, 1.6f, 91.0f}, {9.0f, 3.2f, 8.0f}, true);
    box("endTrigger", {0.0f, 1.0f, 97.0f}, {12.0f, 4.0f, 1.0f}, true);
    const std::vector<kg::Vec3> points = pinPoints();
    const float dz = 2.4f * std::sqrt(3.0f) / 2.0f;
    for (int row = 0; row < 4; ++row) {
      for (int k = 0; k <= row; ++k) {
        kg::GameObject& g = scene->createObject("pin");
        g.transform().setPosition({(static_cast<float>(k) - row * 0.5f) * 2.4f, 0.0f, 88.0f + row * dz});
        auto& hull = g.addComponent<kg::ConvexHullCollider>();
        hull.setPoints(points);
        hull.setRestitution(0.67f);
        auto& rb = g.addComponent<kg::Rigidbody>();
        rb.setMass(1.55f);
        rb.setCenterOfMass({0.0f, 1.1f, 0.0f});
      }
    }
    kg::GameObject& b = scene->createObject("ball");
    b.transform().setPosition({ballX, 0.85f, throwBall ? 70.0f : 20.0f});
    auto& sphere = b.addComponent<kg::SphereCollider>();
    sphere.setRadius(0.85f);
    sphere.setRestitution(0.67f);
    ball = &b.addComponent<kg::Rigidbody>();
    ball->setMass(7.0f);
    ball->setContinuousCollision(true);
    if (throwBall) ball->setVelocity({0.0f, 0.0f, 50.0f});
    world.step(kStep);  // builds everything
  }

  kg::BoxCollider& box(const char* name, kg::Vec3 pos, kg::Vec3 size, bool trigger) {
    kg::GameObject& g = scene->createObject(name);
    g.transform().setPosition(pos);
    auto& c = g.addComponent<kg::BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return c;
  }
};

/// Steps through the first three seconds of a throw (approach, impact, pins flying and
/// settling), then starts a fresh lane outside the timing; the throws take turns hitting the
/// pocket, the head pin, the side and the other pocket, since each scatters the rack its own way.
void BM_PhysicsStepBallIntoRack(benchmark::State& state) {
  constexpr int kStepsPerThrow = 150;
  constexpr float kBallX[] = {0.6f, 0.0f, 1.4f, -0.6f};
  int throwIndex = 0;
  auto lane = std::make_unique<Lane>(true, kBallX[0]);
  int steps = 0;
  for (auto _ : state) {
    lane->world.step(kStep);
    if (++steps == kStepsPerThrow) {
      state.PauseTiming();
      throwIndex = (throwIndex + 1) % 4;
      lane = std::make_unique<Lane>(true, kBallX[throwIndex]);
      steps = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PhysicsStepBallIntoRack)->Unit(benchmark::kMicrosecond);

/// The rack standing and asleep, the ball waiting on the approach: the cost between throws.
void BM_PhysicsStepRackAtRest(benchmark::State& state) {
  Lane lane(false, 0.0f);
  for (int i = 0; i < 100; ++i) lane.world.step(kStep);
  for (auto _ : state) lane.world.step(kStep);
}
BENCHMARK(BM_PhysicsStepRackAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
