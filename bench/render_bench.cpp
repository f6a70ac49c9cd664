// Frame time of the real game scene in an offscreen window during a throw, with the lane
// mirror on and off, at the phone's half and full resolution. Each iteration is one whole pass
// of the frame loop: the game's hooks, physics, and the picture drawn and presented.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/window/Window.h"
#include "presentation/DiffuseReflection.h"

namespace {

namespace fs = std::filesystem;

// Args: width, height, mirror (0 off, 1 on).
void BM_GameFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  keglaro::mainScript::resetStatics();
  kg::setLogLevel(kg::LogLevel::Warning);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool mirrorOn = state.range(2) != 0;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-render-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);

  kg::WindowOptions windowOptions;
  windowOptions.width = width;
  windowOptions.height = height;
  windowOptions.vsync = false;
  windowOptions.targetFps = 0;
  std::unique_ptr<kg::Window> window;
  try {
    window = kg::Window::open(windowOptions);
  } catch (const kg::WindowError& e) {
    state.SkipWithError(e.what());
    return;
  }

  kg::AppOptions options;
  options.headless = true;  // frames of exactly 1/60 s of game time
  options.width = width;
  options.height = height;
  options.seed = 3;
  options.dataDir = (dir / "data").string();
  std::vector<double> frameMs;
  {
    kg::Application app(options, kg::AppPaths{KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(app);
    app.loadScene("1");
    // A match, the help screen tapped away, and a straight throw released at 5.15 s.
    const std::string x = std::to_string(width / 2), y0 = std::to_string(height * 5 / 32),
                      y1 = std::to_string(height * 7 / 12);
    app.loadScriptText("0.6 call setGameMode 0\n0.7 call setPlayerCount 1\n0.8 call startGame\n2.5 tap Canvas/Help\n"
                       "5.0 swipe " + x + " " + y0 + " " + x + " " + y1 + " 0.15\n");
    app.runFor(5.0f);
    app.scene().find("levelParent/laneWood2").requireComponent<keglaro::DiffuseReflection>().setEnabled(mirrorOn);
    app.setPresenter(std::move(window));
    // Warm the renderer's caches (meshes, textures, texts) before timing.
    for (int i = 0; i < 5; ++i) app.frame(kg::Application::kHeadlessFrameTime);

    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      app.frame(kg::Application::kHeadlessFrameTime);
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // How far down the lane the ball got: shows the frames were a throw.
    state.counters["ball_z"] = app.scene().find("ball").transform().position().z;
  }
  fs::remove_all(dir);

  std::sort(frameMs.begin(), frameMs.end());
  if (!frameMs.empty()) {
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["worst_ms"] = frameMs.back();
  }
}
// 150 frames: two and a half seconds of the throw, from the release to the pins.
BENCHMARK(BM_GameFrame)
    ->ArgNames({"w", "h", "mirror"})
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
