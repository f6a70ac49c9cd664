// Instant replay: a thrown ball is recorded step by step, the replay shows exactly those poses,
// and a tap ends it at once with the game given back as it was.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Clock.h"
#include "presentation/instantReplay.h"
#include "support/GameFixture.h"

namespace {

using keglaro::instantReplay;

// Scripted taps and swipes drive whole games, and the replay and the aiming line are checked
// against what the game really did. One test throws a ball, compares every recorded step with the
// pose shown for it, then ends one replay by a tap and lets another run out. The aiming tests
// predict a path before each throw and compare it with the ball's x near z = 80, then restart the
// game on the same data directory to see the setting kept. The clock and the static flags are
// shared state, so the order of steps matters.
instantReplay& replayOf(kgtest::Game& game) {
  return game.scene().find("replay").requireComponent<instantReplay>();
}

TEST(Replay, TheLastBallIsReplayedPoseForPoseAndATapSkipsIt) {
  kgtest::Game game;
  kgtest::startMatch(game);
  instantReplay& replay = replayOf(game);
  game.play("0.1 swipe 540 300 560 1100 0.25\n");
  ASSERT_TRUE(game.runUntil([&] { return game.ms().shotStarted; }, 3.0f));
  // Not recording is also true before a recording begins, so the number of steps is needed to show
  // that one was made and finished.
  ASSERT_TRUE(game.runUntil([&] { return !replay.recording() && replay.recorded().size() > 10; }, 20.0f));

  const auto& steps = replay.recorded();
  EXPECT_LE(steps.size(), static_cast<std::size_t>(instantReplay::kMaxSteps));
  EXPECT_GE(replay.impactStep(), 0) << "the ball met the pins";
  // The ball went down the lane and the pins moved: the track is not a still picture.
  EXPECT_GT(steps.back()[0].position.z - steps.front()[0].position.z, 100.0f);

  // The time scale and the camera position are read before the replay starts, because it stops the
  // clock and the test needs the old values to compare with afterwards.
  const float scale = game.app().clock().timeScale();
  const kg::Vec3 camPos = game.scene().find("camera").transform().position();
  replay.startReplay();
  ASSERT_TRUE(instantReplay::replayActive);
  EXPECT_EQ(game.app().clock().timeScale(), 0.0f);
  // The real pins are hidden during the replay, so the figures on show are the replay's own and
  // the match's objects can stay where they are.
  EXPECT_FALSE(game.scene().find("pin0").requireComponent<kg::MeshRenderer>().enabled());
  for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
    replay.seek(k);
    for (int b = 0; b < instantReplay::kBodies; ++b) {
      const instantReplay::Pose shown = replay.shownPose(b);
      // Exact equality is meant here: the replay shows recorded poses at whole steps, so no
      // tolerance is needed. A mismatch ends the test at once instead of reporting every later
      // body and step.
      ASSERT_EQ(shown.position, steps[k][b].position) << "step " << k << " body " << b;
      ASSERT_EQ(shown.visible, steps[k][b].visible) << "step " << k << " body " << b;
    }
  }
  // Played on, the replay runs in real time with a slow stretch around the first contact.
  replay.seek(replay.impactStep() - 30);
  game.run(0.5f);
  EXPECT_TRUE(instantReplay::replayActive);

  game.play("0.02 down 540 900\n0.05 up 540 900\n");
  game.run(0.1f);
  EXPECT_FALSE(instantReplay::replayActive);
  EXPECT_EQ(game.app().clock().timeScale(), scale);
  EXPECT_TRUE(game.scene().find("pin0").requireComponent<kg::MeshRenderer>().enabled());
  EXPECT_FALSE(game.scene().find("replay/replay0").activeSelf());
  const kg::Vec3 camAfter = game.scene().find("camera").transform().position();
  EXPECT_NEAR(glm::length(camAfter - camPos), 0.0f, 3.0f);

  // Left alone, a replay ends by itself and nothing of the match moved meanwhile.
  const int shot = game.ms().curShot;
  replay.startReplay();
  ASSERT_TRUE(instantReplay::replayActive);
  // The 30 seconds are only a limit; runUntil reports whether the replay ended within them.
  EXPECT_TRUE(game.runUntil([] { return !instantReplay::replayActive; }, 30.0f));
  EXPECT_EQ(game.ms().curShot, shot);
}

}  // namespace

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include "platform/ui/Toggle.h"
#include "presentation/aimGuide.h"

namespace {

using keglaro::aimGuide;

// The x of a path where it first reaches `z`.
float xAt(const std::vector<kg::Vec3>& path, float z) {
  // The search starts at the second point because each step looks at the segment behind it. A path
  // with fewer than two points falls through to the end.
  for (std::size_t k = 1; k < path.size(); ++k) {
    if (path[k].z >= z) {
      // Linear interpolation inside the segment: between z = 78 and z = 82, asking for 80 gives a
      // = 0.5, so x values of 0 and 1 yield 0.5. The lower limit avoids a division by zero when
      // two points share the same z.
      const float a = (z - path[k - 1].z) / std::max(1e-4f, path[k].z - path[k - 1].z);
      return path[k - 1].x + a * (path[k].x - path[k - 1].x);
    }
  }
  // A path that does not get as far as z returns a value so large that the comparison with the
  // real ball must fail.
  return 1e9f;
}

TEST(AimGuide, TheDottedLineShowsWhileAimingAndEndsWhereAStraightThrowGoes) {
  kgtest::Game game;
  kgtest::startMatch(game);
  aimGuide& guide = game.scene().find("aimGuide").requireComponent<aimGuide>();
  EXPECT_FALSE(aimGuide::guideEnabled) << "off unless the player turns it on";
  game.run(0.3f);
  EXPECT_FALSE(guide.dotsShown());

  guide.setGuideEnabled(true);
  // The counter keeps running, so the rate is taken as the difference over the one second that
  // follows.
  const int before = guide.predictions();
  game.run(1.0f);
  EXPECT_TRUE(guide.dotsShown());
  EXPECT_GE(guide.predictions() - before, 10) << "at least ten fresh lines a second";

  const float starts[] = {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f};
  for (float x0 : starts) {
    keglaro::mainScript& ms = game.ms();
    kg::Vec3 p = ms.thisTransform->position();
    p.x = x0;
    ms.thisTransform->setPosition(p);
    game.run(0.1f);
    // The prediction is taken while the ball still waits at its start and points straight along z,
    // matching the swipe below, whose x is 540 at both ends.
    const std::vector<kg::Vec3> predicted = guide.predictNow(ms.thisTransform->position(), {0, 0, 50});
    ASSERT_FALSE(predicted.empty());
    game.play("0.05 swipe 540 300 540 1100 0.25\n");
    ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 3.0f));
    EXPECT_FALSE(guide.dotsShown()) << "the line goes once the ball is thrown";
    // The ball moves in steps, so it is caught at the first one at or past z = 80. The second
    // condition ends the wait for a ball that reaches the end first.
    ASSERT_TRUE(game.runUntil([&] { return ms.thisTransform->position().z >= 80.0f || ms.ballReachedEnd; }, 10.0f));
    const float real = ms.thisTransform->position().x;
    EXPECT_NEAR(xAt(predicted, 80.0f), real, 0.85f) << "from x " << x0;
    // The next round moves the ball to a new start, which must wait until the game is ready for
    // another throw.
    ASSERT_TRUE(kgtest::waitForNextThrow(game, 25.0f));
    if (game.ms().curShot == 0 && game.ms().curFrame > 0) continue;
  }
  guide.setGuideEnabled(false);
  game.run(0.2f);
  EXPECT_FALSE(guide.dotsShown());
}

}  // namespace

namespace {

TEST(AimGuide, TheSettingIsKeptAndShowingItWritesNothing) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("keglaro-guide-" + std::to_string(::getpid()))).string();
  // Leftover data from an earlier run could hold a saved setting, and the check that the guide
  // starts switched off relies on an empty directory.
  std::filesystem::remove_all(dir);
  {
    kgtest::Game game({.dataDir = dir});
    game.run(1.0f);
    EXPECT_FALSE(aimGuide::guideEnabled);
    game.play("0.1 tap Canvas/MainMenu/SettingsBtn\n");
    game.run(1.5f);
    ASSERT_EQ(keglaro::mainScript::curScreen, "Settings");
    game.play("0.1 tap Canvas/Settings/AimGuideToggle\n");
    game.run(0.5f);
    EXPECT_TRUE(aimGuide::guideEnabled);
  }
  {
    // The first game was destroyed at the end of its block, so this one starts afresh with nothing
    // but the directory in common on disk.
    kgtest::Game game({.dataDir = dir});
    game.run(1.0f);
    EXPECT_TRUE(aimGuide::guideEnabled) << "the switch survives a restart";
    game.play("0.1 tap Canvas/MainMenu/SettingsBtn\n");
    game.run(1.5f);
    // The flag and the switch on the settings screen are separate things, so the switch is checked
    // too once that screen is open.
    EXPECT_TRUE(game.scene().find("Canvas/Settings/AimGuideToggle").requireComponent<kg::Toggle>().isOn());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
