// How the lane feels, over a sweep of throws on the real scene: straight balls knock most
// pins, pocket hits strike as often as real bowlers' do, gutter balls reach the end, pins at
// rest stay still, and swept pins stay in the pit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/ExtensionMethods.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;

struct Throw {
  float x;       // ball's x on the lane where it is released
  float speed;   // forward, units/s
  float side;    // sideways, units/s
};

struct Outcome {
  int pins = 0;
  float contactX = 0;  // ball's x when it first touched a pin (NaN: it touched none)
  bool reachedEnd = false;
};

// Rolls one ball at a freshly set rack, from a little way up the lane so the sweep stays quick,
// and counts the pins the game itself counts as fallen.
constexpr float kReleaseZ = 66.0f;

Outcome roll(Game& game, const Throw& t, float releaseZ) {
  keglaro::mainScript& ms = game.ms();
  // A fresh rack standing on the deck, exactly as the lowering leaves it.
  ms.resetPins();
  ms.cancelInvoke("moveAllPinsDownInvoke");
  for (int pin = 0; pin < 10; ++pin) {
    ms.pinsArray[pin]->transform().setPosition(ms.pinPosArray[pin]);
    ms.pinsRigidbodyArray[pin]->setKinematic(false);
  }
  ms.pinsUpDownAnimValue = 0;
  // The sweeping bar back up out of the way, as the end of a cycle leaves it.
  ms.wiperAnimatorComponent->setBool("fallParameter", false);
  ms.wiperAnimatorComponent->setBool("swipeParameter", false);
  ms.wiperAnimatorComponent->play("Up");
  game.run(0.5f);  // let the rack settle
  ms.totalFallenPins = 0;
  ms.fallenArray = {};
  ms.hitStarted = ms.ballReachedEnd = ms.enteredGutterballTrigger = false;
  ms.shotStarted = true;
  ms.thisRigidbody->setPosition({t.x, 0.85f, releaseZ});
  ms.thisRigidbody->setVelocity({t.side, 0, t.speed});

  Outcome out;
  out.contactX = NAN;
  for (int f = 0; f < 60 * 6; ++f) {
    game.run(1 / 60.0f);
    if (ms.hitStarted && std::isnan(out.contactX)) out.contactX = ms.thisTransform->position().x;
    if (ms.ballReachedEnd && !out.reachedEnd) {
      out.reachedEnd = true;
      // The cycle would now count for 2.5 s; let the pins finish falling, then read the count
      // before the lift locks it.
      ms.cancelInvoke();
      game.run(2.4f);
      break;
    }
  }
  ms.cancelInvoke();
  out.pins = ms.totalFallenPins;
  ms.shotStarted = false;
  return out;
}

TEST(PhysicsFeel, ASweepOfThrowsFeelsLikeBowling) {
  Game game;
  kgtest::startMatch(game);
  int straightPins = 0, straightThrows = 0;
  int throws = 0, totalPins = 0;
  int strikesByBand[4] = {}, hitsByBand[4] = {};
  // Straight down the middle at 60.
  for (int k = 0; k < 10; ++k) {
    const Outcome o = roll(game, {0.02f * static_cast<float>(k - 5), 60.0f, 0.0f}, kReleaseZ);
    straightPins += o.pins;
    ++straightThrows;
    ++throws;
    totalPins += o.pins;
  }
  // Balls as bowlers throw them: most aimed at the pocket (a ball's width either side of the
  // head pin) with a scatter of half a ball's radius each way, the rest anywhere across the
  // face of the rack; from both sides, arriving at the angle a curving ball has (2 to 6
  // degrees towards the middle), at speeds from 40 to 65.
  constexpr int kSweep = 200;
  for (int k = 0; k < kSweep; ++k) {
    const bool aimed = k % 3 != 0;
    const float u = static_cast<float>((k * 37) % kSweep) / (kSweep - 1);  // spread evenly over the sweep
    const float side = k % 2 == 0 ? 1.0f : -1.0f;
    const float target = aimed ? side * (0.55f + (u - 0.5f) * 0.9f) : -2.0f + 4.0f * u;  // x at the head pin
    const float angle = (2.0f + static_cast<float>(k % 5)) * kg::kDeg2Rad;
    const float speed = 40.0f + 25.0f * static_cast<float>((k * 7) % 11) / 10.0f;
    const float vx = (target > 0 ? -1.0f : 1.0f) * std::tan(angle) * speed;
    const float x0 = target - vx / speed * (88.0f - kReleaseZ);
    const Outcome o = roll(game, {x0, speed, vx}, kReleaseZ);
    ++throws;
    totalPins += o.pins;
    if (std::isnan(o.contactX)) continue;
    const float ax = std::fabs(o.contactX);
    const int band = ax < 0.4f ? 0 : ax < 1.5f ? 1 : ax < 2.5f ? 2 : 3;
    ++hitsByBand[band];
    if (o.pins == 10) ++strikesByBand[band];
  }
  std::printf("throws %d, pins per throw %.2f; straight at 60: %.1f pins\n", throws,
              static_cast<double>(totalPins) / throws, static_cast<double>(straightPins) / straightThrows);
  const char* bands[] = {"|x| < 0.4", "0.4..1.5 (pocket)", "1.5..2.5", ">= 2.5"};
  for (int b = 0; b < 4; ++b) std::printf("  contact %s: %d hits, %d strikes\n", bands[b], hitsByBand[b], strikesByBand[b]);
  EXPECT_GE(throws, 100);
  EXPECT_GE(straightPins, 7 * straightThrows) << "a straight ball at 60 knocks most pins";
  ASSERT_GE(hitsByBand[1], 10);
  EXPECT_GE(strikesByBand[1] * 10, hitsByBand[1] * 7) << strikesByBand[1] << " strikes of " << hitsByBand[1] << " pocket hits";
}

TEST(PhysicsFeel, PinsAtRestStayStill) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  game.run(1.0f);  // the lowered rack settles onto the deck
  std::array<kg::Vec3, 10> start;
  for (int pin = 0; pin < 10; ++pin) start[pin] = ms.pinsArray[pin]->transform().position();
  game.run(20.0f);
  for (int pin = 0; pin < 10; ++pin) {
    const kg::Vec3 p = ms.pinsArray[pin]->transform().position();
    EXPECT_LT(glm::distance(p, start[pin]), 0.01f) << "pin " << pin;
    EXPECT_GT(ms.pinsArray[pin]->transform().up().y, 0.9999f) << "pin " << pin;
  }
  EXPECT_EQ(ms.totalFallenPins, 0);
}

TEST(PhysicsFeel, SweptPinsStayInThePitAndAGutterBallReachesTheEnd) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  game.play("0 swipe 560 300 560 1000 0.15\n");
  ASSERT_TRUE(game.runUntil([&] { return ms.ballReachedEnd; }, 15.0f));
  // The top of the lift: the bar sweeps now.
  ASSERT_TRUE(game.runUntil([&] { return ms.isInvoking("resetBall") || ms.isInvoking("moveRemainingPinsDownInvoke"); }, 6.0f));
  ASSERT_GT(ms.totalFallenPins, 0);
  game.run(1.6f);
  auto inThePit = [&](int pin) {
    const kg::Vec3 p = ms.pinsArray[pin]->transform().position();
    return p.z > 94.5f && p.y < 0.0f;
  };
  for (int pin = 0; pin < 10; ++pin) {
    if (ms.fallenArray[pin] == 1) {
      const kg::Vec3 p = ms.pinsArray[pin]->transform().position();
      EXPECT_TRUE(inThePit(pin)) << "pin " << pin << " was not swept into the pit: " << p.x << " " << p.y << " " << p.z;
    }
  }
  game.run(0.35f);  // still there just before the ball is recorded
  for (int pin = 0; pin < 10; ++pin) {
    if (ms.fallenArray[pin] == 1 && ms.pinsArray[pin]->activeSelf()) {
      EXPECT_TRUE(inThePit(pin)) << pin;
    }
  }
  ASSERT_TRUE(kgtest::waitForNextThrow(game));

  // A gutter ball: dragged to the edge and thrown straight, it still reaches the end.
  game.play("0 down 0 300\n0.02 swipe 0 300 1080 300 0.6\n0.7 swipe 1080 300 1080 1000 0.15\n");
  ASSERT_TRUE(game.runUntil([&] { return ms.ballReachedEnd; }, 15.0f));
  EXPECT_TRUE(ms.enteredGutterballTrigger);
}

}  // namespace
