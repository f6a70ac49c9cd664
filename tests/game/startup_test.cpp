// The game scene starting up on screens of different shapes, and the main-menu camera.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "support/GameFixture.h"

namespace {

TEST(Startup, OpensOnTheMainMenuWithTheCameraUnderTheMenuRig) {
  kgtest::Game game;
  game.run(1.5f);
  keglaro::mainScript& ms = game.ms();
  EXPECT_EQ(keglaro::mainScript::curScreen, "MainMenu");
  EXPECT_EQ(ms.cameraObjTransform->parent(), ms.camParentObjMainMenuTransform);
  EXPECT_TRUE(game.scene().find("Canvas/MainMenu").activeSelf());
  EXPECT_FALSE(game.scene().find("Canvas/InGame").activeSelf());
  EXPECT_FALSE(ms.scorecardObj->activeSelf());
  EXPECT_EQ(keglaro::mainScript::version, "v" KEGLARO_VERSION);
  EXPECT_EQ(keglaro::mainScript::adDisplacement, 100);
  EXPECT_FLOAT_EQ(ms.TAP_RECT_HEIGHT, 600.0f);
  // On the default 1080-pixel-wide screen this is 168.75 pixels a side. The gesture test in
  // throw_test.cpp relies on that size to tell a press in the pause square from one beside it.
  EXPECT_FLOAT_EQ(ms.pauseBtnSize, 1080.0f / 6.4f);
  EXPECT_LT(glm::distance(ms.ballStartPos, game.scene().find("ball").transform().position()), 1e-3f);
}

// Each shape gets its own game because the size is given at construction. The 3:4 screens shrink
// the scorecard to 0.8. Screens taller than 16:9 widen the vertical angle so that the horizontal
// view stays the same: at 1080x2160 the ratio grows by 2 / 1.778 = 1.125, and 2 * atan(1.125 * tan
// 30) is about 66 degrees.
TEST(Startup, ScreenShapeRules) {
  struct Case { int w, h; float scorecardScale; float fov; };
  const Case cases[] = {
      {1536, 2048, 0.8f, 60.0f}, {768, 1024, 0.8f, 60.0f}, {1080, 1440, 0.8f, 60.0f},
      {1080, 1920, 1.0f, 60.0f}, {1080, 2160, 1.0f, 66.0f}, {1080, 2340, 1.0f, 70.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    kgtest::Game game({c.w, c.h});
    game.run(0.1f);
    keglaro::mainScript& ms = game.ms();
    EXPECT_FLOAT_EQ(ms.scorecardParentRectTransform->localScale().x, c.scorecardScale);
    EXPECT_NEAR(ms.defaultFOV, c.fov, 0.1f);
    EXPECT_NEAR(ms.cameraObjCamera->fieldOfView, c.fov, 0.1f);
  }
}

TEST(Startup, MenuCameraDriftFollowsItsPhase) {
  kgtest::Game game;
  game.run(0.1f);
  keglaro::mainScript& ms = game.ms();
  struct Case { float phase; kg::Vec3 pos, angles; };
  const float k = 5.3f;
  const Case cases[] = {{3.14159265f / 2, {4.3f + 3.5f * k, 13.3f, -43.7f}, {14.8f, 0, 8.6f}},
                        {3.14159265f, {0, 9, -48}, {9.5f, 0, 0}}};
  for (const Case& c : cases) {
    // The phase is set by hand and the step called directly, so the pose does not depend on how
    // many frames have run. At half of pi the offsets are at their full size, x being 4.3 + 3.5 *
    // 5.3 = 22.85; at pi they vanish and leave the rest pose.
    ms.cameraAnimSpeed = c.phase;
    ms.cameraSettleStep();
    const kg::Vec3 p = ms.camParentObjMainMenuTransform->position();
    const kg::Vec3 e = ms.camParentObjMainMenuTransform->eulerAngles();
    EXPECT_NEAR(p.x, c.pos.x, 1e-3f);
    EXPECT_NEAR(p.y, c.pos.y, 1e-3f);
    EXPECT_NEAR(p.z, c.pos.z, 1e-3f);
    // The remainder folds the difference into -180 to 180, so an angle read back as 359.999 still
    // matches 0.
    EXPECT_NEAR(std::remainder(e.x - c.angles.x, 360.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(std::remainder(e.y - c.angles.y, 360.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(std::remainder(e.z - c.angles.z, 360.0f), 0.0f, 1e-2f);
  }
}

TEST(Startup, CameraEasesIntoItsRigTheShortWayRound) {
  kgtest::Game game;
  game.run(0.1f);
  keglaro::mainScript& ms = game.ms();
  // One degree short of a full turn: the short way to the rig is up by 1 degree, the long way down
  // by 359.
  ms.cameraObjTransform->setLocalEulerAngles({0, 359, 0});
  float last = 359.0f;
  for (int f = 0; f < 30; ++f) {
    game.run(1 / 60.0f);
    const float y = ms.cameraObjTransform->localEulerAngles().y;
    // Once the angle wraps past 360 it reads close to 0, where comparing it with the last value
    // would fail although the turn is right.
    if (y > 180.0f) {
      EXPECT_GE(y, last);  // rising through 360, never falling through 180
      last = y;
    }
  }
  const float y = ms.cameraObjTransform->localEulerAngles().y;
  EXPECT_TRUE(y < 0.5f || y > 359.5f) << y;
}

}  // namespace
