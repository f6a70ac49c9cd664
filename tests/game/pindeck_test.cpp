// The lane's events and the pin deck's cycle, played on the real lane: the fallen-pin count,
// the times of the shot cycle, its two branches, and a fresh rack.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;

// Throws straight down the middle with a quick swipe and returns the time the ball entered
// the end trigger.
float throwAndWaitForTheEnd(Game& game, const std::string& swipe = "0 swipe 540 300 540 1000 0.15") {
  game.play(swipe + "\n");
  EXPECT_TRUE(game.runUntil([&] { return game.ms().ballReachedEnd; }, 15.0f));
  return game.now();
}

float firstTimerAfter(Game& game, const std::string& name, float after) {
  for (const auto& e : game.app().events().ofKind("timer"))
    if (e.text == name && e.time >= after) return e.time;
  return -1;
}

TEST(PinDeck, TheShotCycleRunsOnItsClock) {
  Game game;
  kgtest::startMatch(game);
  const float e = throwAndWaitForTheEnd(game);
  game.run(3.5f);
  const float frame = 1 / 60.0f + 1e-3f;
  EXPECT_NEAR(firstTimerAfter(game, "gutterballSoundInvoke", e), e + 0.7f, frame);
  EXPECT_NEAR(firstTimerAfter(game, "movePinSetterDownInvoke", e), e + 1.5f, frame);
  EXPECT_NEAR(firstTimerAfter(game, "moveRemainingPinsUpInvoke", e), e + 2.5f, frame);
  // The scorecard slid in for the thrower.
  EXPECT_TRUE(game.ms().scorecardObj->activeSelf());
  EXPECT_EQ(game.ms().scorecardCurrentPlayer, 0);
}

TEST(PinDeck, PinsCountOnceAndNotWhileTheLiftMoves) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  ms.fallTriggerOnExit(3);
  ms.fallTriggerOnExit(3);  // left, came back, left again
  EXPECT_EQ(ms.totalFallenPins, 1);
  EXPECT_EQ(ms.fallenArray[3], 1);
  EXPECT_FALSE(ms.uiPinsDisplayObjArray[3]->activeSelf());
  ms.pinsUpDownAnimValue = 0.5f;
  ms.fallTriggerOnExit(4);
  EXPECT_EQ(ms.totalFallenPins, 1);
  EXPECT_EQ(ms.fallenArray[4], 0);
}

TEST(PinDeck, AStrikeRecordsAndSetsAFreshRack) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  ms.playerNames[0] = "Torvu";  // every ball records as a strike
  throwAndWaitForTheEnd(game);
  ASSERT_TRUE(kgtest::waitForNextThrow(game));
  EXPECT_EQ(ms.eachShotScoreString[0][0], "X");
  EXPECT_EQ(ms.eachShotScoreString[0][1], "-");
  EXPECT_EQ(ms.curFrame, 1);
  EXPECT_EQ(ms.curShot, 0);
  for (int pin = 0; pin < 10; ++pin) {
    EXPECT_TRUE(ms.pinsArray[pin]->activeSelf());
    EXPECT_NEAR(ms.pinsArray[pin]->transform().position().y, 0.0f, 0.2f) << pin;
    EXPECT_FALSE(ms.pinsRigidbodyArray[pin]->isKinematic());
  }
  EXPECT_LT(glm::distance(ms.thisTransform->position(), ms.ballStartPos), 1e-3f);
}

TEST(PinDeck, AFirstBallThatLeavesPinsStandingLowersThemForTheSecond) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  // A gentle ball wide of the head pin.
  throwAndWaitForTheEnd(game, "0 swipe 700 300 760 700 0.9");
  game.runUntil([&] { return ms.pinsUpDownAnimValue > 0.0f; }, 5.0f);
  const int down = ms.totalFallenPins;
  ASSERT_TRUE(kgtest::waitForNextThrow(game));
  if (down == 10) GTEST_SKIP() << "that ball struck";
  EXPECT_EQ(ms.curShot, 1);
  EXPECT_EQ(ms.eachShotScoreArray[0][0], down);
  for (int pin = 0; pin < 10; ++pin) {
    const bool fallen = ms.fallenArray[pin] == 1;
    EXPECT_EQ(ms.pinsArray[pin]->activeSelf(), !fallen) << pin;
    if (!fallen) {
      EXPECT_NEAR(ms.pinsArray[pin]->transform().position().y, 0.0f, 0.2f);
      EXPECT_NEAR(ms.pinsArray[pin]->transform().position().x, ms.pinPosArray[pin].x, 0.6f);
    }
  }
}

TEST(PinDeck, ResetPinsCancelsAPendingLowering) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  ms.resetPins();
  game.run(0.5f);
  ms.resetPins();  // a new match while the last lowering is still waiting
  game.run(1.4f);
  // One lowering of 0.01 every 0.006 s has run for about 0.4 s: a third of the way still to go.
  // Two at once would have finished by now.
  EXPECT_GT(ms.pinsUpDownAnimValue, 0.2f);
  EXPECT_LT(ms.pinsUpDownAnimValue, 0.5f);
  game.run(0.5f);
  EXPECT_EQ(ms.pinsUpDownAnimValue, 0.0f);
}

TEST(PinDeck, AGutterBallIsMarkedAndItsSoundComesLater) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  keglaro::mainScript::soundEnabled = true;
  // Drag the ball to the edge, then throw straight: it drops into the gutter.
  game.play("0 down 0 300\n0.02 swipe 0 300 1080 300 0.6\n0.7 swipe 1080 300 1080 1000 0.15\n");
  ASSERT_TRUE(game.runUntil([&] { return ms.ballReachedEnd; }, 15.0f));
  EXPECT_TRUE(ms.enteredGutterballTrigger);
  EXPECT_TRUE(ms.ballGutterShadowObj->activeSelf());
  const float e = game.now();
  game.run(1.0f);
  bool gutterSound = false;
  for (const auto& s : game.app().events().ofKind("sound"))
    gutterSound |= s.text == "Sounds/gutterball1" && s.time >= e + 0.68f;
  EXPECT_TRUE(gutterSound);
  EXPECT_EQ(ms.totalFallenPins, 0);
}

}  // namespace

namespace {

TEST(PinDeck, ABallThatStopsShortStillEndsTheShot) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  game.play("0 swipe 540 300 540 1000 0.15\n");
  ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 2.0f));
  // The ball stops dead on the lane, as if it had run out of speed.
  ms.thisRigidbody->setVelocity(kg::Vec3(0.0f));
  ms.thisRigidbody->setPosition({0, 0.85f, 20.0f});
  ASSERT_TRUE(game.runUntil([&] { return ms.ballReachedEnd; }, 4.0f));
  ASSERT_TRUE(kgtest::waitForNextThrow(game));
  EXPECT_EQ(ms.throwNumber[0], 1);
  EXPECT_EQ(ms.eachShotScoreArray[0][0], 0);
}

}  // namespace

namespace {

// Rolls the ball straight at the rack from close in, at `x`, and stops at the first pin contact.
void rollToFirstContact(Game& game, float x) {
  keglaro::mainScript& ms = game.ms();
  ms.shotStarted = true;
  ms.hitStarted = ms.strikeSoundPlayed = false;
  ms.thisRigidbody->setPosition({x, 0.85f, 80.0f});
  ms.thisRigidbody->setVelocity({0, 0, 50});
  ASSERT_TRUE(game.runUntil([&] { return ms.hitStarted; }, 2.0f));
}

TEST(LaneEvents, AnOffCentreHitOnAFullRackPushesEveryPin) {
  struct Case { float x; int down; bool push; };
  const Case cases[] = {{1.0f, 0, true}, {-1.0f, 0, true}, {0.3f, 0, false}, {1.6f, 0, false}, {1.0f, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", down " << c.down);
    Game game;
    kgtest::startMatch(game);
    game.run(1.0f);  // the rack settles and sleeps
    keglaro::mainScript& ms = game.ms();
    ms.totalFallenPins = c.down;
    // The pin in the far corner away from the ball: nothing but the push can move it this soon.
    const int far = c.x > 0 ? 6 : 9;
    ASSERT_TRUE(ms.pinsRigidbodyArray[far]->isSleeping());
    rollToFirstContact(game, c.x);
    game.run(1 / 60.0f);
    // The push is a light one at this scale (the deck's grip soon stops it), but it wakes the
    // whole rack at once; without it the far corner sleeps on until the pins reach it.
    EXPECT_EQ(!ms.pinsRigidbodyArray[far]->isSleeping(), c.push);
  }
}

TEST(LaneEvents, TheFirstContactPlaysTheHitSounds) {
  struct Case { bool sound; int down; int curShot; std::vector<std::string> clips; };
  const Case cases[] = {
      {true, 0, 0, {"strike", "strike"}},  // a full rack on a first ball: two crashes at once
      {true, 3, 1, {"strike"}},
      {true, 7, 1, {"Sounds/onePinFall1"}},
      {false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sound " << c.sound << ", down " << c.down);
    Game game;
    kgtest::startMatch(game);
    keglaro::mainScript& ms = game.ms();
    keglaro::mainScript::soundEnabled = c.sound;
    ms.totalFallenPins = c.down;
    ms.curShot = c.curShot;
    const std::size_t before = game.app().events().ofKind("sound").size();
    rollToFirstContact(game, 0.0f);
    const auto sounds = game.app().events().ofKind("sound");
    std::vector<std::string> played;
    for (std::size_t k = before; k < sounds.size(); ++k) {
      const std::string& clip = sounds[k].text;
      if (clip.rfind("Sounds/strike", 0) == 0 && clip.find("Cheers") == std::string::npos) played.push_back("strike");
      else if (clip == "Sounds/onePinFall1") played.push_back(clip);
    }
    EXPECT_EQ(played, c.clips);
    EXPECT_EQ(ms.strikeSoundPlayed, c.sound);
  }
}

}  // namespace

namespace {

// A rack set down on the deck is at rest from the start: it falls asleep within a few ticks,
// so a waiting rack costs nothing, and still wakes when the ball comes (the push test above).
TEST(PinDeck, ARackSetOnTheDeckFallsAsleepAtOnce) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  ms.resetPins();
  ASSERT_TRUE(game.runUntil([&] { return ms.pinsUpDownAnimValue == 0.0f; }, 3.0f));  // just let go
  for (int pin = 0; pin < 10; ++pin) ASSERT_FALSE(ms.pinsRigidbodyArray[pin]->isKinematic()) << pin;
  game.run(0.3f);
  for (int pin = 0; pin < 10; ++pin) {
    EXPECT_TRUE(ms.pinsRigidbodyArray[pin]->isSleeping()) << pin;
    EXPECT_NEAR(ms.pinsArray[pin]->transform().position().y, 0.0f, 0.02f) << pin;
  }
}

// Sleep must not freeze a pin that is still on its way down. A pin of the rack at rest is
// tipped back on the rim of its base, away from the others, and let go from standstill: short
// of its balance it rocks back and comes to rest upright, asleep; past it, however slowly it
// starts to go, it falls and counts.
TEST(PinDeck, APinLetGoTiltedOnItsRimFallsOrRightsItselfAndSleeps) {
  struct Case { float degrees; bool falls; };
  const Case cases[] = {{6.0f, false}, {12.0f, true}, {25.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
    Game game;
    kgtest::startMatch(game);
    game.run(1.0f);
    keglaro::mainScript& ms = game.ms();
    const int pin = 6;  // the back corner: nothing behind it
    kg::Rigidbody& body = *ms.pinsRigidbodyArray[pin];
    ASSERT_TRUE(body.isSleeping());
    // Turned about the back point of its base's rim, which stays where it was.
    const kg::Quat turn = glm::angleAxis(glm::radians(c.degrees), kg::Vec3(1, 0, 0));
    const kg::Vec3 rim = body.position() + kg::Vec3(0, 0, 0.21f);
    body.setRotation(turn);
    body.setPosition(rim + turn * kg::Vec3(0, 0, -0.21f));
    body.setVelocity(kg::Vec3(0.0f));
    body.setAngularVelocity(kg::Vec3(0.0f));
    body.wakeUp();
    game.run(3.0f);
    EXPECT_EQ(ms.fallenArray[pin] == 1, c.falls);
    EXPECT_EQ(ms.totalFallenPins, c.falls ? 1 : 0);
    const float up = ms.pinsArray[pin]->transform().up().y;
    if (c.falls) {
      EXPECT_LT(up, 0.5f);  // lying on the deck, not caught leaning
    } else {
      EXPECT_GT(up, std::cos(glm::radians(1.0f)));
      EXPECT_TRUE(body.isSleeping());
    }
  }
}

}  // namespace
