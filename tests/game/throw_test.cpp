// Aiming and throwing on a 1080 x 1920 screen: where a gesture starts, what a swipe throws, the
// hook rule, the early throw, the drag limits and the double tap on the ball.
#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;

// The band ends below y = 600, so 599 starts a gesture and 600 does not. The pause square is 1080
// / 6.4 = 168.75 pixels a side: (100, 100) lies in it, while (100, 200) is just above it and
// counts as a normal press.
TEST(Throw, AGestureStartsOnlyInTheBandOutsideThePauseSquare) {
  Game game;
  kgtest::startMatch(game);
  struct Case { float x, y; bool starts; };
  // The press in the pause square comes last: its release presses the pause button.
  const Case cases[] = {{100, 200, true}, {540, 599, true}, {540, 600, false}, {100, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    game.play("0 down " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    game.run(2 / 60.0f);
    EXPECT_EQ(game.ms().tapStarted, c.starts);
    game.play("0 up " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    game.run(2 / 60.0f);
    EXPECT_FALSE(game.ms().tapStarted);
    EXPECT_FALSE(game.ms().shotStarted);
  }
}

// One swipe with the throw it should give. When no throw is expected the speeds and the sideways
// value are not looked at.
struct SwipeCase {
  const char* name;
  bool spinAfterThrow;
  std::string script;
  bool throws;
  float minSpeed, maxSpeed;  // forward speed of the throw
  float sideways;            // sideways speed right after the throw
};

// The slow swipe has 30 as both bounds because the speed is held at its minimum. A release at 590
// is still inside the band and throws nothing; one at 605 is outside, but the finger has moved
// only 15 pixels. The swipe to the right covers 108 of 1080 pixels, an angle of 0.1, which times
// 25 gives 2.5 sideways.
TEST(Throw, SwipesThrowWithTheirSpeedAndDirection) {
  const SwipeCase cases[] = {
      {"quick swipe", false, "0 swipe 540 300 540 900 0.2", true, 36, 70, 0},
      {"slow swipe", false, "0 swipe 540 300 540 900 1.5", true, 30, 30, 0},
      {"release inside the band", false, "0 swipe 540 300 540 590 0.2", false, 0, 0, 0},
      {"too short", false, "0 swipe 540 590 540 605 0.1", false, 0, 0, 0},
      {"to the right", false, "0 swipe 540 300 648 900 0.2", true, 30, 70, 2.5f},
  };
  for (const SwipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    kgtest::startMatch(game);
    // With spin after the throw switched off, the ball waits for the release, so the whole swipe
    // counts.
    game.call("setSpinToggleOption", c.spinAfterThrow ? "true" : "false");
    game.play(c.script + "\n");
    // The result is not checked here, because the cases without a throw are meant to run out the
    // two seconds.
    game.runUntil([&] { return game.ms().shotStarted; }, 2.0f);
    keglaro::mainScript& ms = game.ms();
    EXPECT_EQ(ms.shotStarted, c.throws);
    EXPECT_FALSE(ms.tapStarted);
    if (!c.throws) continue;
    EXPECT_GE(ms.shootForce, c.minSpeed);
    EXPECT_LE(ms.shootForce, c.maxSpeed);
    EXPECT_NEAR(ms.shootAngle * 25.0f, c.sideways, 1e-3f);
    EXPECT_NEAR(ms.spinValue, 0.0f, 1e-6f);
    EXPECT_EQ(keglaro::mainScript::totalThrowsVal, 1);
  }
}

// The finger starts at x = 500, swings out to 400 and lets go at 450. The aim is taken from the
// outermost point, (400 - 500) / 1080 = -0.093, and the spin from the way back, (450 - 400) / 1080
// * 20 = 0.93. Aiming from the release point would halve the angle.
TEST(Throw, HookTakesTheAimFromItsOutermostPoint) {
  Game game;
  kgtest::startMatch(game);
  game.call("setSpinToggleOption", "false");
  game.play("0 down 500 300\n0.05 move 450 350\n0.1 move 400 500\n0.15 move 450 800\n0.2 up 450 900\n");
  game.runUntil([&] { return game.ms().shotStarted; }, 2.0f);
  keglaro::mainScript& ms = game.ms();
  ASSERT_TRUE(ms.shotStarted);
  EXPECT_FLOAT_EQ(ms.tapEndPos.x, 400.0f);
  EXPECT_NEAR(ms.spinValue, 50.0f / 1080.0f * 20.0f, 1e-5f);
  EXPECT_NEAR(ms.shootAngle, -100.0f / 1080.0f, 1e-5f);
}

TEST(Throw, SpinAfterTheThrowThrowsAsSoonAsTheFingerIsABandHeightUp) {
  Game game;
  kgtest::startMatch(game);
  // Finger held: 300 -> 950 over 0.65 s, one frame passing 900 well before the release.
  game.play("0 down 540 300\n0 swipe 540 300 540 950 0.65\n");
  bool thrownWhileHeld = false;
  for (int f = 0; f < 60 && !game.ms().shotStarted; ++f) {
    game.run(1 / 60.0f);
    // Taken in the very frame of the throw; a later look could find the finger already lifted. The
    // swipe climbs 1000 pixels a second, so it passes 900 at 0.6 s, about three frames before its
    // end.
    if (game.ms().shotStarted) thrownWhileHeld = game.app().input().pointerHeld() && !game.app().input().pointerReleased();
  }
  EXPECT_TRUE(game.ms().shotStarted);
  EXPECT_TRUE(thrownWhileHeld);
  EXPECT_GT(game.ms().tapEndPos.y - game.ms().tapStartPos.y, 600.0f);
}

// Two passes back are needed: from the right limit one pass of 8.3 reaches only 4.5 - 8.3 = -3.8,
// short of the left limit. Every pass stays at y = 300, inside the band, so no release throws the
// ball.
TEST(Throw, DraggingKeepsTheBallOnTheApproach) {
  Game game;
  kgtest::startMatch(game);
  // Across the screen to the right, then twice back to the left (each pass is 8.3 units).
  game.play("0 swipe 0 300 1080 300 0.6\n0.8 swipe 1080 300 0 300 0.6\n1.6 swipe 1080 300 0 300 0.6\n");
  float minX = 0, maxX = 0;
  for (int f = 0; f < 150; ++f) {
    game.run(1 / 60.0f);
    const float x = game.ms().thisTransform->position().x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  EXPECT_GE(minX, -4.5f);
  EXPECT_LE(maxX, 4.5f);
  EXPECT_FLOAT_EQ(maxX, 4.5f);
  EXPECT_FLOAT_EQ(minX, -4.5f);
  EXPECT_FALSE(game.ms().shotStarted);
}

// The gap runs from press to press: the second press comes at 0.05 + gap - 0.05 = gap seconds, and
// each tap lasts 0.05 s. A quarter of a second counts as a double tap, 0.35 s as two single ones.
TEST(Throw, DoubleTapOnTheBallOpensBallSelection) {
  struct Case { float gap; bool opens; };
  for (const Case c : {Case{0.25f, true}, Case{0.35f, false}}) {
    SCOPED_TRACE(c.gap);
    Game game;
    kgtest::startMatch(game);
    game.run(1.0f);  // the camera settles behind the ball
    keglaro::mainScript& ms = game.ms();
    const kg::Vec3 p = ms.cameraObjCamera->worldToScreenPoint(ms.thisTransform->position());
    const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
    // The taps only count inside the band, so a ball drawn above it would make the test
    // meaningless.
    ASSERT_LT(p.y, ms.TAP_RECT_HEIGHT);
    game.play("0 down " + at + "\n0.05 up " + at + "\n" + std::to_string(0.05f + c.gap - 0.05f) + " down " + at +
              "\n" + std::to_string(0.05f + c.gap) + " up " + at + "\n");
    game.run(0.2f + c.gap);
    EXPECT_EQ(ms.bBallSelectionActive, c.opens);
    EXPECT_FALSE(ms.shotStarted);
  }
}

// The target stays 10 behind the ball, 40 giving 30, but stops at 75, where a ball at 90 would
// give 80. Sideways it follows to 3.5 at most, and it returns to the middle once the ball has
// reached the end.
TEST(Throw, CameraTargetFollowsTheBallUpToItsLimits) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  struct Case { kg::Vec3 ball; bool reachedEnd; float x, z; };
  const Case cases[] = {{{0, 0.85f, 90}, false, 0, 75}, {{0, 0.85f, 40}, false, 0, 30},
                        {{-3.8f, 0.85f, 40}, false, -3.5f, 30}, {{2, 0.85f, 40}, true, 0, 30}};
  // Kinematic, so that physics does not move the ball away from the positions set by hand.
  ms.thisRigidbody->setKinematic(true);
  for (const Case& c : cases) {
    ms.thisTransform->setPosition(c.ball);
    ms.ballReachedEnd = c.reachedEnd;
    ms.cameraFollowStep();
    EXPECT_FLOAT_EQ(ms.camTargetPos.x, c.x);
    EXPECT_FLOAT_EQ(ms.camTargetPos.z, c.z);
  }
}

}  // namespace

namespace {

// The gutter case first drags the ball to the right limit with a swipe that ends inside the band
// and so does not throw, then swipes straight up from there.
TEST(Throw, TheSlowestThrowStillReachesThePit) {
  struct Case { const char* name; std::string script; };
  const Case cases[] = {
      {"down the middle", "0 swipe 540 300 540 900 1.5"},
      {"in the gutter", "0 swipe 0 300 1080 300 0.6\n0.8 swipe 1080 300 1080 900 1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    kgtest::startMatch(game);
    game.play(c.script + "\n");
    keglaro::mainScript& ms = game.ms();
    ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 4.0f));
    EXPECT_FLOAT_EQ(ms.shootForce, 30.0f);
    // Into the end trigger on its own speed (a stranded ball would be called in where it stopped).
    ASSERT_TRUE(game.runUntil([&] { return ms.ballReachedEnd; }, 12.0f));
    EXPECT_GT(ms.thisTransform->position().z, 94.0f);
  }
}

}  // namespace
