// The real game in a window whose frames are too slow: the 3D scene steps down to a smaller
// picture stretched onto the screen and back up with room, the interface drawn sharp on top.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "support/GameWindow.h"
#include "support/Picture.h"

#include "game/GameApp.h"
#include "game/mainScript.h"
#include "platform/render/RenderScale.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"
#include "presentation/DiffuseReflection.h"

namespace {

namespace fs = std::filesystem;
using kgtest::Picture;

// A match in the window, the ball rolling down the lane; the frames' times are what the test
// says they are.
struct SlowWindow : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("keglaro-scale-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    std::unique_ptr<kg::Window> opened = kgtest::openGameWindow(dir / "data", options, error, [this] { return frameTime; });
    ASSERT_TRUE(opened) << "no offscreen window: " << error;
    window = opened.get();
    app = std::make_unique<kg::Application>(options,
                                            kg::AppPaths{KEGLARO_BINARY_DIR "/assets", KEGLARO_SOURCE_DIR "/scenes"});
    keglaro::connectGame(*app);
    app->loadScene("1");
    app->loadScriptText("0.6 call setGameMode 0\n0.7 call setPlayerCount 1\n0.8 call startGame\n"
                        "2.5 tap Canvas/Help\n5.0 swipe 270 150 272 560 0.15\n");
    app->runFor(5.75f);
    ASSERT_EQ(keglaro::mainScript::curScreen, "InGame");
    app->setPresenter(std::move(opened));
  }

  void TearDown() override {
    app.reset();
    if (!HasFailure() && !std::getenv("KEGLARO_KEEP_PICTURES")) fs::remove_all(dir);
  }

  // `frames` pictures of the scene as it is now (the game does not move on), each frame taking
  // `seconds`; the last one is kept as `name`.png.
  Picture present(int frames, double seconds, const std::string& name) {
    frameTime = seconds;
    for (int i = 0; i < frames; ++i) {
      if (i == frames - 1) window->keepNextFrame();
      window->present(app->scene());
    }
    window->screenshot((dir / (name + ".png")).string());
    Picture p;
    EXPECT_TRUE(p.load(dir / (name + ".png")));
    return p;
  }

  std::pair<int, int> scenePicture() { return window->renderer().scenePictureSize(); }

  fs::path dir;
  kg::AppOptions options;
  double frameTime = 1.0 / 60.0;
  kg::Window* window = nullptr;
  std::unique_ptr<kg::Application> app;
};

TEST_F(SlowWindow, TheSceneStepsDownWhileFramesAreSlowAndBackUpWithRoom) {
  constexpr int kWindow = kg::RenderScale::kWindowFrames;
  present(kWindow, 1.0 / 60.0, "held");
  EXPECT_FLOAT_EQ(window->renderScale(), 1.0f) << "frames within the budget";
  EXPECT_EQ(scenePicture(), std::make_pair(540, 960));

  present(kWindow, 0.030, "slow1");
  EXPECT_FLOAT_EQ(window->renderScale(), kg::RenderScale::kSteps[1]);
  present(kWindow * 4, 0.030, "slow2");
  EXPECT_FLOAT_EQ(window->renderScale(), kg::RenderScale::kSteps.back()) << "at the floor, and no lower";
  EXPECT_EQ(scenePicture(), std::make_pair(static_cast<int>(std::lround(540 * kg::RenderScale::kSteps.back())),
                                           static_cast<int>(std::lround(960 * kg::RenderScale::kSteps.back()))));

  present(kWindow, 0.007, "room1");
  EXPECT_FLOAT_EQ(window->renderScale(), kg::RenderScale::kSteps[1]);
  present(kWindow, 0.007, "room2");
  EXPECT_FLOAT_EQ(window->renderScale(), 1.0f);
  present(1, 0.007, "full");
  EXPECT_EQ(scenePicture(), std::make_pair(540, 960)) << "full size draws straight into the window again";
  EXPECT_EQ(window->renderScaleChanges(), 4);
}

TEST_F(SlowWindow, AScaledFrameShowsTheSamePictureWithTheInterfaceSharpAndTheBallMirrored) {
  const Picture full = present(1, 1.0 / 60.0, "full");
  const Picture scaled = present(kg::RenderScale::kWindowFrames * 3, 0.030, "scaled");
  ASSERT_FLOAT_EQ(window->renderScale(), kg::RenderScale::kSteps.back());
  ASSERT_EQ(scaled.w, full.w);
  ASSERT_EQ(scaled.h, full.h);

  auto& mirror = app->scene().find("levelParent/laneWood2").requireComponent<keglaro::DiffuseReflection>();
  mirror.setEnabled(false);
  const Picture plain = present(1, 0.030, "plain");
  mirror.setEnabled(true);

  // The interface is drawn at the screen's own size over the stretched scene: the pause
  // button's bars (white on the scene) are the same pixels.
  EXPECT_LT(scaled.meanDifference(full, 0.04f, 0.928f, 0.115f, 0.982f), 1.5f) << "the interface is not sharp";
  EXPECT_EQ(scaled.brightPixels(0.02f, 0.91f, 0.14f, 0.995f), full.brightPixels(0.02f, 0.91f, 0.14f, 0.995f));
  // The scene is where it was, only softer: the ball as dark in the same place, the whole
  // picture close.
  const auto ballScaled = scaled.mean(0.48f, 0.475f, 0.52f, 0.495f), ballFull = full.mean(0.48f, 0.475f, 0.52f, 0.495f);
  EXPECT_LT(ballFull[0] + ballFull[1] + ballFull[2], 0.6f) << "no ball in the full picture";
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(ballScaled[c], ballFull[c], 0.05f) << "the ball moved, channel " << c;
  EXPECT_LT(scaled.meanDifference(full, 0.0f, 0.0f, 1.0f, 1.0f), 5.0f);
  EXPECT_GT(scaled.meanDifference(full, 0.3f, 0.35f, 0.7f, 0.75f), 0.5f) << "the scene was not drawn smaller";
  // The lane still mirrors the pins and the ball.
  EXPECT_GT(scaled.meanDifference(plain, 0.3f, 0.35f, 0.7f, 0.75f), 3.0f) << "no reflection on the scaled lane";
}

}  // namespace
