// The approach and the lane are one surface: a thrown ball rolls flat from the foul line to the
// pins, at the slowest and the fastest speed, straight and from the side of the approach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/Rigidbody.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;

TEST(LaneRoll, TheBallRollsTheLengthOfTheLaneWithoutAHop) {
  struct Case {
    const char* name;
    std::string script;
  };
  // A 1.5 s swipe throws at 30 units/s; a quick one faster, after a drag of 390 px has set the
  // ball 3 units to the right (390 x 500 / 1080 / 60).
  const Case cases[] = {
      {"slow", "0 swipe 540 100 540 1010 1.5\n"},
      {"fast, from the right", "0 swipe 540 200 930 200 0.5\n0.7 swipe 540 100 520 1010 0.25\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    kgtest::startMatch(game);
    keglaro::mainScript& ms = game.ms();
    const float rest = ms.thisRigidbody->position().y;
    game.play(c.script);
    ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 3.0f));
    const float startZ = ms.thisRigidbody->position().z;
    float highest = -1e9f, lowest = 1e9f, worstZ = 0;
    // Until the ball is a radius short of the head pin.
    ASSERT_TRUE(game.runUntil([&] {
      const kg::Vec3 p = ms.thisRigidbody->position();
      if (std::fabs(p.y - rest) > std::max(highest - rest, rest - lowest)) worstZ = p.z;
      highest = std::max(highest, p.y);
      lowest = std::min(lowest, p.y);
      return p.z > 85.0f;
    }, 8.0f));
    EXPECT_LT(startZ, -56.0f) << "the ball is thrown from behind the foul line";
    EXPECT_LT(highest - rest, 0.02f) << "highest at z " << worstZ;
    EXPECT_LT(rest - lowest, 0.02f) << "lowest at z " << worstZ;
  }
}

}  // namespace
