// The start-up scene: the logo fades in, the bar follows the background load of the game
// scene, and the game scene takes over on the main menu; a load that fails ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/resources/SceneLoad.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "startup/logo.h"
#include "support/GameFixture.h"
#include "support/Picture.h"

namespace {

namespace fs = std::filesystem;

struct Frame {
  float t, cover, fill, logoScale, ring, smoothed;
  bool loadingGroup;
};

TEST(StartupScene, LogoBarAndHandOverToTheMainMenu) {
  kgtest::Game game({.width = 540, .height = 960, .scene = "0"});
  kg::Scene* startup = &game.scene();
  ASSERT_EQ(startup->name(), "0");
  auto& cover = startup->find("Canvas/Parent/BlackFade").requireComponent<kg::CanvasGroup>();
  auto& bar = startup->find("Canvas/Parent/LoadingGroup/LoadingBack/LoadingProgress").requireComponent<kg::Image>();
  kg::GameObject& group = startup->find("Canvas/Parent/LoadingGroup");
  kg::Transform& ring = startup->find("Canvas/Parent/LoadingGroup/LoadingRound").transform();
  kg::Transform& logoRect = startup->find("Canvas/Parent/Logo/").transform();
  const keglaro::logo& driver = startup->find("Startup").requireComponent<keglaro::logo>();

  std::vector<Frame> frames;
  float handOverAt = -1, thresholdAt = -1;
  while (game.now() < 12.0f && game.scene().name() == "0") {
    game.app().frame(kg::Application::kHeadlessFrameTime);
    if (game.scene().name() != "0") {
      handOverAt = game.now();
      break;
    }
    if (thresholdAt < 0 && !group.activeSelf()) thresholdAt = game.now();
    frames.push_back({game.now(), cover.alpha, bar.fillAmount, logoRect.localScale().x, ring.localEulerAngles().z,
                      driver.smoothedProgress(), group.activeSelf()});
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_FLOAT_EQ(frames.front().cover, 1.0f);  // black at the first frame
  EXPECT_FLOAT_EQ(frames.front().logoScale, 0.75f);
  // The ring spins at 350 degrees a second, clockwise.
  EXPECT_NEAR(std::remainder(frames[1].ring - frames[0].ring + 350.0f / 60.0f, 360.0f), 0.0f, 0.01f);

  float lastFill = 0, lastCover = 1;
  bool uncovered = false;
  for (const Frame& f : frames) {
    if (f.t < 2.5f) {
      EXPECT_EQ(f.fill, 0.0f) << f.t;  // the load starts at 2.5 s
    }
    if (f.loadingGroup) {
      EXPECT_GE(f.fill, lastFill - 1e-6f) << f.t;  // the bar only fills
      EXPECT_LE(f.fill, 0.9f * 1.11f + 1e-4f) << f.t;
      EXPECT_LE(f.cover, lastCover + 1e-6f) << f.t;  // the cover only clears while loading
      lastFill = f.fill;
      lastCover = f.cover;
      uncovered = uncovered || f.cover < 0.01f;
    }
  }
  EXPECT_TRUE(uncovered);
  EXPECT_GE(lastFill * 1.0, 0.998 - 0.01);
  // Threshold, then the fade back to black and the hand-over 0.7 s later.
  ASSERT_GT(thresholdAt, 0);
  EXPECT_GT(frames.back().cover, 0.9f);
  ASSERT_GT(handOverAt, 0) << "the game scene never took over";
  EXPECT_GE(handOverAt, 6.0f);  // 2.5 s + the bar's glide + 0.7 s at the earliest
  EXPECT_NEAR(handOverAt - thresholdAt, 0.7f, 0.06f);

  // The game scene, on the main menu.
  EXPECT_EQ(game.scene().name(), "1");
  game.run(1.0f);
  EXPECT_EQ(keglaro::mainScript::curScreen, "MainMenu");
  EXPECT_TRUE(game.scene().find("Canvas/MainMenu").activeSelf());
}

TEST(StartupScene, HeadlessLoadsTakeTheSameFramesEveryRun) {
  float at[2] = {};
  for (float& t : at) {
    kgtest::Game game({.width = 540, .height = 960, .scene = "0"});
    game.runUntil([&] { return game.scene().name() == "1"; }, 12.0f);
    t = game.now();
  }
  EXPECT_GT(at[0], 6.0f);
  EXPECT_FLOAT_EQ(at[0], at[1]);
}

// The executable, with no --scene: the start-up scene first, then the game on its main menu,
// headless and in the offscreen window.
TEST(StartupScene, TheGameStartsOnTheLogoAndReachesTheMainMenu) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "headless");
    const fs::path dir = fs::temp_directory_path() / ("keglaro-startup-" + std::to_string(::getpid()) + (window ? "w" : "h"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cmd = std::string("LSAN_OPTIONS=suppressions=") + KEGLARO_SOURCE_DIR + "/tests/lsan.supp SDL_AUDIODRIVER=dummy ";
    cmd += window ? "SDL_VIDEODRIVER=offscreen " : "";
    cmd += std::string(KEGLARO_EXE) + (window ? "" : " --headless") + " --size 540x960 --data-dir " + (dir / "data").string() +
           " --quit-after 10 --state-out " + (dir / "state.json").string();
    if (window) {
      cmd += " --screenshot 0.05:" + (dir / "first.png").string() + " --screenshot 4:" + (dir / "loading.png").string() +
             " --screenshot 9.5:" + (dir / "menu.png").string();
    }
    cmd += " > " + (dir / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir / "log.txt").rdbuf();
    const nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "state.json"));
    EXPECT_EQ(state["scene"], "1");
    EXPECT_EQ(state["screen"], "MainMenu");
    std::vector<std::string> scenes;
    for (const auto& e : state["events"])
      if (e["kind"] == "scene") scenes.push_back(e["text"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"0", "1"}));
    if (window) {
      kgtest::Picture first, loading, menu;
      ASSERT_TRUE(first.load(dir / "first.png") && loading.load(dir / "loading.png") && menu.load(dir / "menu.png"));
      // Black at first; the logo and a part-filled gold bar while loading.
      EXPECT_LT(first.mean(0.0f, 0.0f, 1.0f, 1.0f)[0], 0.03f);
      const auto barLeft = loading.mean(0.17f, 0.765f, 0.19f, 0.775f);
      const auto barRight = loading.mean(0.78f, 0.765f, 0.8f, 0.775f);
      EXPECT_GT(barLeft[0], 0.6f);  // gold
      EXPECT_LT(barRight[0], 0.4f);
      EXPECT_GT(loading.mean(0.1f, 0.3f, 0.9f, 0.5f)[0], 0.15f);  // the logo
    }
    fs::remove_all(dir);
  }
}

// A start-up whose game scene cannot load ends the run with a message that names the scene and
// the file, instead of leaving the logo up for ever.
TEST(StartupScene, AFailedLoadEndsTheRunNamingTheSceneAndTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-startup-fail-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  fs::copy_file(fs::path(KEGLARO_SOURCE_DIR) / "scenes/0.json", dir / "scenes/0.json");
  struct Case { const char* name; std::string scene1; const char* mustSay; };
  const Case cases[] = {
      {"missing scene", "", "no file"},
      {"damaged scene", "{ \"objects\": [ {", "not valid JSON"},
      {"missing resource", R"({"objects": [{"name": "x", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/nothing"}]}]})",
       "missing resource 'Textures/nothing'"},
      {"unknown component", R"({"objects": [{"name": "x", "components": [{"type": "NoSuchThing"}]}]})",
       "unknown component type 'NoSuchThing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "scenes/1.json");
    if (!c.scene1.empty()) std::ofstream(dir / "scenes/1.json") << c.scene1;
    keglaro::registerGameTypes();
    keglaro::mainScript::resetStatics();
    kg::AppOptions options;
    options.headless = true;
    options.dataDir = (dir / "data").string();
    options.quitAfter = 30;
    kg::Application app(options, kg::AppPaths{KEGLARO_BINARY_DIR "/assets", (dir / "scenes").string()});
    keglaro::connectGame(app);
    app.loadScene("0");
    std::string said;
    kg::setLogSink([&](kg::LogLevel, std::string_view m) { said += std::string(m) + "\n"; });
    const int rc = app.run();
    kg::setLogSink({});
    EXPECT_EQ(rc, 1);
    EXPECT_LT(app.clock().realtimeSinceStartup(), 29.0f);  // ended, did not wait to be stopped
    EXPECT_NE(said.find("scene '1'"), std::string::npos) << said;
    EXPECT_NE(said.find((dir / "scenes/1.json").string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.mustSay), std::string::npos) << said;
  }
  fs::remove_all(dir);
}

}  // namespace
