// The same finger path at 30, 60 and 144 frames a second: the drag moves the ball as far, the
// swipe throws it as fast, the steer turns it as much, and the same pins fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/physics/Rigidbody.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;

struct Outcome {
  float dragMoved = 0;      // ball x after the drag, from where it stood
  kg::Vec3 release{0.0f};   // ball velocity right after the throw
  float steered = 0;        // velocity x gained by the steer
  std::array<int, 10> fallen{};
  int pins = 0;
  float minFrameStep = 0, maxFrameStep = 0;  // drawn ball's z travel per frame just after the throw
};

/// A script time a hair before `t`, so the event lands on the frame that begins at `t`.
std::string at(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", t - 5e-5);
  return buf;
}

/// One ball at `fps`. Every event falls on a multiple of 1/6 s, a frame boundary at all three
/// rates, so each rate sees the finger in the same places at the same game times. The drag and
/// the steer move the finger in steps of 20 px (a drag step may be at most 50 px per 1/60 s:
/// 20.8 px at 144 fps); the upward swipe moves every frame and crosses a band height (600 px)
/// above its start exactly 1/3 s into it (606.7 px then, 594 px one 1/144 s frame earlier),
/// so every rate throws in the same instant with the same swipe.
Outcome playOneBall(int fps) {
  Game game({.fps = fps});
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  const double t0 = std::ceil(game.now() * 2.0 - 1e-3) / 2.0 + 0.5;
  const double s = 1.0 / 6.0;
  std::string script = at(t0) + " down 540 200\n";
  for (int k = 1; k <= 6; ++k) script += at(t0 + k * s) + " move " + std::to_string(540 + 20 * k) + " 200\n";  // drag 120 px right
  script += at(t0 + 7 * s) + " up 660 200\n";
  script += at(t0 + 1.5) + " swipe 540 100 540 1010 0.5\n";  // throw straight up, at t0 + 1.5 + 1/3
  script += at(t0 + 2.0 + s) + " down 540 1200\n" + at(t0 + 2.0 + 2 * s) + " move 520 1200\n" +
            at(t0 + 2.0 + 3 * s) + " move 500 1200\n" + at(t0 + 2.0 + 4 * s) + " up 500 1200\n";  // steer 40 px left
  game.app().loadScriptText(script);
  Outcome o;
  const float startX = ms.thisRigidbody->position().x;
  EXPECT_TRUE(game.runUntil([&] { return game.now() >= t0 + 1.25; }, 5.0f));
  o.dragMoved = ms.thisRigidbody->position().x - startX;
  EXPECT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 2.0f));
  o.release = ms.thisRigidbody->velocity();
  // Ten frames of the rolling ball as drawn (physics steps at 50 a second), from the second
  // step after the throw (the first frames after the throw still ease out from where it stood).
  game.run(3.0f / 50.0f);
  o.minFrameStep = 1e9f;
  float z = ms.thisRigidbody->drawnPosition().z;
  for (int i = 0; i < 10; ++i) {
    game.app().frame(game.app().headlessFrameTime());
    const float next = ms.thisRigidbody->drawnPosition().z;
    o.minFrameStep = std::min(o.minFrameStep, next - z);
    o.maxFrameStep = std::max(o.maxFrameStep, next - z);
    z = next;
  }
  EXPECT_TRUE(game.runUntil([&] { return game.now() >= t0 + 2.0 + 5 * s; }, 2.0f));
  o.steered = ms.thisRigidbody->velocity().x - o.release.x;
  // The deck as it stood when the shot was recorded.
  EXPECT_TRUE(game.runUntil([&] {
    if (ms.shotStarted) o.fallen = ms.fallenArray;
    return !ms.shotStarted;
  }, 20.0f));
  o.pins = ms.eachShotScoreArray[0].empty() ? -1 : ms.eachShotScoreArray[0][0];
  return o;
}

TEST(FrameRate, TheSameFingerPathGivesTheSameBallAtEveryRate) {
  const Outcome at60 = playOneBall(60);
  // At 60 frames a second the drag and steer are what they always were: 120 px of drag on a
  // 1080 px screen moves the ball 120 x 500 / 1080 / 60, 40 px of steer adds 40 x 800 / 1080 / 60.
  EXPECT_NEAR(at60.dragMoved, 120.0f * 500.0f / 1080.0f / 60.0f, 0.01f);
  EXPECT_NEAR(at60.steered, -40.0f * 800.0f / 1080.0f / 60.0f, 0.05f);
  EXPECT_GT(at60.release.z, 30.0f);
  // Drawn between steps, the ball moves about release speed / 60 every frame, none standing still.
  EXPECT_GT(at60.minFrameStep, 0.7f * at60.release.z / 60.0f);
  EXPECT_LT(at60.maxFrameStep, 1.3f * at60.release.z / 60.0f);
  for (int fps : {30, 144}) {
    SCOPED_TRACE(testing::Message() << fps << " fps");
    const Outcome o = playOneBall(fps);
    EXPECT_NEAR(o.dragMoved, at60.dragMoved, 0.01f * std::fabs(at60.dragMoved));
    EXPECT_NEAR(o.release.z, at60.release.z, 0.01f * at60.release.z);
    EXPECT_NEAR(o.release.x, at60.release.x, 0.01f * at60.release.z);
    EXPECT_NEAR(o.steered, at60.steered, 0.05f * std::fabs(at60.steered));
    EXPECT_EQ(o.pins, at60.pins);
    EXPECT_EQ(o.fallen, at60.fallen);
  }
}

}  // namespace
