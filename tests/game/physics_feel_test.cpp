// How the lane feels on the real scene: straight balls knock most pins, pocket hits strike,
// gutter balls reach the end, pins at rest stay still, and swept pins stay in the pit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/ExtensionMethods.h"
#include "support/GameFixture.h"
#include "support/PinRoll.h"

namespace {

using kgtest::Game;

using kgtest::PinOutcome;
using kgtest::PinThrow;

PinOutcome roll(Game& game, const PinThrow& t) {
  return kgtest::rollAtRack(game.ms(), [&](float seconds) { game.run(seconds); }, t);
}

// A few balls of each kind; the wide sweep, binned and tabled, is the pin-action bench's
// (keglaro_pin_action_bench in the release build).
TEST(PhysicsFeel, StraightBallsKnockMostPinsAndPocketHitsStrike) {
  Game game;
  kgtest::startMatch(game);
  int straightPins = 0;
  const float straight[] = {-0.1f, 0.0f, 0.06f};
  for (float x : straight) straightPins += roll(game, {x, 60.0f, 0.0f}).pins;
  EXPECT_GE(straightPins, 7 * 3) << "a straight ball at 60 knocks most pins";
  // Pocket hits from both sides, arriving at 4 degrees towards the middle, at 45 to 60.
  int strikes = 0, pocketHits = 0;
  const float targets[] = {0.5f, 0.6f, 0.7f};
  const float speeds[] = {45.0f, 52.0f, 60.0f};
  for (int side : {1, -1}) {
    for (int k = 0; k < 3; ++k) {
      const float target = side * targets[k], speed = speeds[k];
      const float vx = -static_cast<float>(side) * std::tan(4.0f * kg::kDeg2Rad) * speed;
      const float x0 = target - vx / speed * (kgtest::kHeadPinReachZ - 66.0f);
      const PinOutcome o = roll(game, {x0, speed, vx});
      SCOPED_TRACE(testing::Message() << "target " << target << " speed " << speed);
      EXPECT_NEAR(o.headPinX, target, 0.1f);
      ++pocketHits;
      strikes += o.pins == 10;
      EXPECT_GE(o.pins, 7);
    }
  }
  EXPECT_GE(strikes * 2, pocketHits) << strikes << " strikes of " << pocketHits << " pocket hits";
}

// Balls thrown as the player throws them, from behind the foul line through the game's own
// swipe and throw: hooks into the pocket strike, balls full on the head pin leave pins.
TEST(PhysicsFeel, ThrownPocketBallsStrikeAndHeadOnBallsLeavePins) {
  int pocketHits = 0, strikes = 0, headOn = 0, leaves = 0;
  for (std::uint64_t seed : {1u, 2u}) {
    kgtest::GameOptions options;
    options.seed = seed;
    Game game(options);
    kgtest::startMatch(game);
    auto thrown = [&](const kgtest::SwipeThrow& t) {
      return kgtest::throwAtRack(game.ms(), [&](float seconds) { game.run(seconds); },
                                 [&](const std::string& lines) { game.play(lines); }, t);
    };
    // A long quick swipe throws at the top speed, 70, whatever the game's random factor: aimed
    // out towards the gutter and hooked back, it meets the head pin 0.6 or 0.75 off its centre,
    // entering at 3 to 4 degrees.
    const kgtest::SwipeThrow pocket[] = {{3.0f, 50.0f, 0.1f, false, -112.0f, 1500.0f},
                                         {-3.0f, -50.0f, 0.1f, false, 112.0f, 1500.0f},
                                         {3.0f, 50.0f, 0.1f, false, -109.0f, 1500.0f}};
    for (const kgtest::SwipeThrow& t : pocket) {
      const PinOutcome o = thrown(t);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " hook " << t.spin << " at the head pin " << o.headPinX
                                      << ", leave " << kgtest::leaveName(o.fallen));
      EXPECT_GT(std::fabs(o.headPinX), 0.45f);
      EXPECT_LT(std::fabs(o.headPinX), 0.85f);
      EXPECT_GE(o.pins, 7);
      ++pocketHits;
      strikes += o.pins == 10;
    }
    // Straight at the head pin's middle, at the speed the swipe and the random factor give.
    for (float x : {0.0f, 0.15f, -0.25f}) {
      const PinOutcome o = thrown({x, 0.0f, 0.2f, true, 0.0f});
      SCOPED_TRACE(testing::Message() << "seed " << seed << " at the head pin " << o.headPinX << ", leave "
                                      << kgtest::leaveName(o.fallen));
      EXPECT_LT(std::fabs(o.headPinX), 0.4f);
      EXPECT_GE(o.pins, 5);
      ++headOn;
      leaves += o.pins < 10;
    }
  }
  EXPECT_GE(strikes, pocketHits - 2) << strikes << " strikes of " << pocketHits << " pocket hits";
  EXPECT_GE(leaves * 2, headOn) << leaves << " of " << headOn << " head-on balls left pins";
}

TEST(PhysicsFeel, SplitsAreFoundAndNamed) {
  auto leave = [](std::initializer_list<int> standing) {
    std::array<int, 10> fallen;
    fallen.fill(1);
    for (int pin : standing) fallen[pin - 1] = 0;
    return fallen;
  };
  EXPECT_TRUE(kgtest::isSplit(leave({7, 10})));
  EXPECT_TRUE(kgtest::isSplit(leave({6, 8, 10})));
  EXPECT_TRUE(kgtest::isSplit(leave({5, 7})));
  EXPECT_TRUE(kgtest::isSplit(leave({4, 6})));
  EXPECT_FALSE(kgtest::isSplit(leave({2, 8})));     // one behind the other
  EXPECT_FALSE(kgtest::isSplit(leave({1, 3, 6})));  // the head pin stands
  EXPECT_FALSE(kgtest::isSplit(leave({4, 7})));
  EXPECT_FALSE(kgtest::isSplit(leave({10})));
  EXPECT_EQ(kgtest::leaveName(leave({1, 3, 6})), "1-3-6");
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

namespace {

// The pit's padding: what comes down onto its floor comes to rest there, never climbs
// back onto the deck, and the ball comes back from it to the approach with its own drag.
TEST(PhysicsFeel, WhatLandsInThePitComesToRestThereAndTheBallComesBack) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  const float pinDrag = ms.pinsRigidbodyArray[0]->drag(), ballDrag = ms.thisRigidbody->drag();
  game.play("0 swipe 560 300 560 1000 0.15\n");
  ASSERT_TRUE(game.runUntil([&] { return ms.ballReachedEnd; }, 15.0f));
  // Pins 0 to 9 and the ball (10): when each came down onto the pit's floor.
  std::array<float, 11> landed, pushed, motion;
  landed.fill(-1.0f);
  pushed.fill(-1.0f);  // when it last gained speed: a pin that lands on another sets it going again
  motion.fill(0.0f);
  auto body = [&](int k) -> kg::Rigidbody& { return k < 10 ? *ms.pinsRigidbodyArray[k] : *ms.thisRigidbody; };
  int checkedAtTheCount = 0;
  bool counted = false;
  while (ms.ballReachedEnd && game.now() < 60.0f) {
    game.run(1 / 60.0f);
    for (int k = 0; k < 11; ++k) {
      if (k < 10 && !ms.pinsArray[k]->activeSelf()) continue;
      const kg::Vec3 p = k < 10 ? ms.pinsArray[k]->transform().position() : ms.thisTransform->position();
      if (k == 10 && !ms.ballReachedEnd) break;  // back on the approach
      const bool onTheFloor = p.z > 95.5f && p.y < (k < 10 ? -2.5f : -2.0f);
      if (landed[k] < 0 && onTheFloor) landed[k] = game.now();
      const float now = glm::length(body(k).velocity()) + glm::length(body(k).angularVelocity());
      if (now > motion[k] + 0.02f) pushed[k] = game.now();  // more than a resting contact's jitter
      motion[k] = now;
      if (landed[k] >= 0 && !counted) {  // after the count the setter takes the pins
        EXPECT_TRUE(p.z > 95.0f && p.y < -1.0f) << "body " << k << " left the pit: " << p.x << " " << p.y << " " << p.z;
      }
    }
    // The count is final: what has lain on the pit's floor for a second and a half, with
    // nothing setting it going for the last second, is at rest (a pin rolling across an
    // unpadded floor is still going).
    if (!counted && ms.pinsUpDownAnimValue > 0.0f) {
      counted = true;
      for (int k = 0; k < 11; ++k) {
        if (landed[k] < 0 || game.now() - landed[k] < 1.5f || game.now() - pushed[k] < 1.0f) continue;
        EXPECT_LT(glm::length(body(k).velocity()), 0.05f) << "body " << k << " still moves in the pit";
        EXPECT_LT(glm::length(body(k).angularVelocity()), 0.05f) << "body " << k << " still turns in the pit";
        ++checkedAtTheCount;
      }
    }
  }
  ASSERT_TRUE(counted);
  EXPECT_GE(checkedAtTheCount, 2) << "the throw should put the ball and some pins in the pit";
  ASSERT_TRUE(kgtest::waitForNextThrow(game));
  EXPECT_LT(glm::length(ms.thisTransform->position() - ms.ballStartPos), 1e-4f);
  game.run(0.1f);  // the drags follow at the next physics step, before it moves anything
  EXPECT_EQ(ms.thisRigidbody->drag(), ballDrag);
  int onTheDeck = 0;
  for (int pin = 0; pin < 10; ++pin) {
    if (!ms.pinsArray[pin]->activeSelf()) continue;  // knocked down: out of play until the next rack
    EXPECT_EQ(ms.pinsRigidbodyArray[pin]->drag(), pinDrag) << "pin " << pin;
    ++onTheDeck;
  }
  EXPECT_GT(onTheDeck, 0);
}

}  // namespace
