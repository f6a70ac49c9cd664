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

instantReplay& replayOf(kgtest::Game& game) {
  return game.scene().find("replay").requireComponent<instantReplay>();
}

TEST(Replay, TheLastBallIsReplayedPoseForPoseAndATapSkipsIt) {
  kgtest::Game game;
  kgtest::startMatch(game);
  instantReplay& replay = replayOf(game);
  game.play("0.1 swipe 540 300 560 1100 0.25\n");
  ASSERT_TRUE(game.runUntil([&] { return game.ms().shotStarted; }, 3.0f));
  ASSERT_TRUE(game.runUntil([&] { return !replay.recording() && replay.recorded().size() > 10; }, 20.0f));

  const auto& steps = replay.recorded();
  EXPECT_LE(steps.size(), static_cast<std::size_t>(instantReplay::kMaxSteps));
  EXPECT_GE(replay.impactStep(), 0) << "the ball met the pins";
  // The ball went down the lane and the pins moved: the track is not a still picture.
  EXPECT_GT(steps.back()[0].position.z - steps.front()[0].position.z, 100.0f);

  const float scale = game.app().clock().timeScale();
  const kg::Vec3 camPos = game.scene().find("camera").transform().position();
  replay.startReplay();
  ASSERT_TRUE(instantReplay::replayActive);
  EXPECT_EQ(game.app().clock().timeScale(), 0.0f);
  EXPECT_FALSE(game.scene().find("pin0").requireComponent<kg::MeshRenderer>().enabled());
  for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
    replay.seek(k);
    for (int b = 0; b < instantReplay::kBodies; ++b) {
      const instantReplay::Pose shown = replay.shownPose(b);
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
  EXPECT_TRUE(game.runUntil([] { return !instantReplay::replayActive; }, 30.0f));
  EXPECT_EQ(game.ms().curShot, shot);
}

}  // namespace
