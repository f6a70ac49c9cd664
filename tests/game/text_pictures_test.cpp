// The interface's text pictures in the real game in a window: a screen's texts are made while
// the screen before it goes out, not in the frame that first shows them, and its panels growing
// in are drawn from those pictures without making new ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

#include "support/GameWindow.h"

namespace {

namespace fs = std::filesystem;

TEST(TextPictures, TheHelpScreensTextsAreMadeBeforeItShowsAndNotWhileItGrowsIn) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-text-pictures-" + std::to_string(::getpid()));
  fs::remove_all(dir);

  kg::AppOptions options;
  std::string error;
  std::unique_ptr<kg::Window> window = kgtest::openGameWindow(dir / "data", options, error);
  ASSERT_TRUE(window) << "no offscreen window: " << error;
  const kg::GlRenderer& renderer = window->renderer();
  {
    kg::Application app(options, kg::AppPaths{KEGLARO_BINARY_DIR "/assets", KEGLARO_SOURCE_DIR "/scenes"});
    keglaro::connectGame(app);
    app.loadScene("1");
    app.setPresenter(std::move(window));
    app.runFor(1.0f);  // the main menu, drawn and settled
    ASSERT_EQ(keglaro::mainScript::curScreen, "MainMenu");
    const float now = app.clock().realtimeSinceStartup();
    app.loadScriptText(std::to_string(now + 0.01f) + " call setGameMode 0\n" + std::to_string(now + 0.02f) +
                       " call setPlayerCount 1\n" + std::to_string(now + 0.03f) + " call startGame\n");

    const std::size_t beforeRequest = renderer.textRasterCount();
    int frames = 0;
    std::size_t beforeFirstHelpFrame = 0;
    while (keglaro::mainScript::curScreen != "Help" && frames < 120) {
      beforeFirstHelpFrame = renderer.textRasterCount();
      app.frame(kg::Application::kHeadlessFrameTime);  // the swap happens in this frame's hooks
      ++frames;
    }
    ASSERT_EQ(keglaro::mainScript::curScreen, "Help");
    // "HOW TO PLAY", three captions and "TAP ANYWHERE TO START" at least.
    EXPECT_GE(beforeFirstHelpFrame - beforeRequest, 5u) << "made while the main menu went out";
    EXPECT_EQ(renderer.textRasterCount(), beforeFirstHelpFrame) << "nothing new made in the first frame of Help";

    // A second of the panels growing in and resting: each caption is drawn from its picture at
    // rest, scaled, however slowly the growth eases out.
    const std::size_t shown = renderer.textRasterCount();
    app.runFor(1.0f);
    ASSERT_EQ(keglaro::mainScript::curScreen, "Help");
    EXPECT_EQ(renderer.textRasterCount(), shown) << "texts made again while the panels grew in";
  }
  fs::remove_all(dir);
}

}  // namespace
