// The start-up in an offscreen window, frame by frame: the logo scene while the game scene
// loads in the background, then the hand-over. Reports the worst and the median frame of the
// logo scene (every frame from the first to the last before the game scene takes over), the
// frame that builds the game scene, and when it took over. Frames run back to back (no vsync,
// no frame-rate cap) with their real durations as frame times, as the window does.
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

namespace {

namespace fs = std::filesystem;

void BM_Startup(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("keglaro-startup-bench-" + std::to_string(::getpid()));

  std::vector<double> logoMs;
  double buildMs = 0, handOver = 0;
  for (auto _ : state) {
    keglaro::mainScript::resetStatics();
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
    options.width = width;
    options.height = height;
    options.seed = 3;
    options.dataDir = (dir / "data").string();
    kg::Application app(options, kg::AppPaths{KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(app);
    app.setPresenter(std::move(window));
    app.loadScene("0");
    float dt = 1.0f / 60.0f;
    while (app.scene().name() == "0" && app.clock().realtimeSinceStartup() < 30.0f) {
      const auto start = std::chrono::steady_clock::now();
      app.frame(dt);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (app.scene().name() == "0") {
        logoMs.push_back(ms);
      } else {
        buildMs = ms;
        handOver = app.clock().realtimeSinceStartup();
      }
      dt = static_cast<float>(ms / 1000.0);
    }
  }
  fs::remove_all(dir);
  std::sort(logoMs.begin(), logoMs.end());
  if (!logoMs.empty()) {
    state.counters["logo_frames"] = static_cast<double>(logoMs.size());
    state.counters["logo_median_ms"] = logoMs[logoMs.size() / 2];
    state.counters["logo_worst_ms"] = logoMs.back();
  }
  state.counters["handover_frame_ms"] = buildMs;
  state.counters["handover_s"] = handOver;
}
BENCHMARK(BM_Startup)
    ->ArgNames({"w", "h"})
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
