// The start-up in an offscreen window, frame by frame: the logo scene while the game scene
// loads in the background, then the hand-over. Reports the worst and the median frame of the
// logo scene (every frame from the first to the last before the game scene takes over) and of
// the frames while the load runs, with how many passed 33 ms; the same for the frames before
// the load starts, which show what the machine's other work costs; the first frame; the frame
// that builds the game scene and when it took over; and the main thread's share of the load
// (handing the decoded pieces to the renderer): its longest call in one frame and its total.
// Frames run back to back (no vsync, no frame-rate cap) with their real durations as frame
// times, as the window does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchWindow.h"
#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/resources/SceneLoad.h"
#include "platform/window/Window.h"
#include "startup/logo.h"

namespace {

namespace fs = std::filesystem;

void BM_Startup(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("keglaro-startup-bench-" + std::to_string(::getpid()));

  std::vector<double> logoMs, loadingMs, beforeMs;
  double buildMs = 0, handOver = 0, firstMs = 0, longestPumpMs = 0, totalPumpMs = 0;
  for (auto _ : state) {
    keglaro::mainScript::resetStatics();
    fs::remove_all(dir);
    std::unique_ptr<kg::Window> window = openBenchWindow(state, width, height);
    if (!window) return;
    kg::AppOptions options;
    options.width = width;
    options.height = height;
    options.seed = 3;
    options.dataDir = (dir / "data").string();
    kg::Application app(options, kg::AppPaths{KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(app);
    app.setPresenter(std::move(window));
    app.preloadScene("0");  // as the game does in the window
    app.loadScene("0");
    float dt = 1.0f / 60.0f;
    double longestPump = 0, totalPump = 0;
    while (app.scene().name() == "0" && app.clock().realtimeSinceStartup() < 30.0f) {
      const auto start = std::chrono::steady_clock::now();
      app.frame(dt);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (app.scene().name() == "0") {
        if (const kg::SceneLoadOperation* load = app.scene().find("Startup").requireComponent<keglaro::logo>().loadOperation()) {
          longestPump = load->longestPumpSeconds();
          totalPump = load->totalPumpSeconds();
        }
        if (app.clock().frameCount() == 1) firstMs = ms;
        logoMs.push_back(ms);
        // From the start of the background load (2.5 s of game time) to the hand-over.
        if (app.clock().time() >= 2.5f) {
          loadingMs.push_back(ms);
        } else if (app.clock().frameCount() > 1) {
          beforeMs.push_back(ms);  // the same scene before the load starts: the machine's own noise
        }
      } else {
        buildMs = ms;
        handOver = app.clock().realtimeSinceStartup();
      }
      dt = static_cast<float>(ms / 1000.0);
    }
    longestPumpMs = longestPump * 1000.0;
    totalPumpMs = totalPump * 1000.0;
  }
  fs::remove_all(dir);
  std::sort(logoMs.begin(), logoMs.end());
  if (!logoMs.empty()) {
    state.counters["logo_frames"] = static_cast<double>(logoMs.size());
    state.counters["logo_median_ms"] = logoMs[logoMs.size() / 2];
    state.counters["logo_worst_ms"] = logoMs.back();
  }
  std::sort(loadingMs.begin(), loadingMs.end());
  if (!loadingMs.empty()) {
    state.counters["loading_frames"] = static_cast<double>(loadingMs.size());
    state.counters["loading_median_ms"] = loadingMs[loadingMs.size() / 2];
    state.counters["loading_worst_ms"] = loadingMs.back();
    state.counters["loading_over_33ms"] = static_cast<double>(
        std::count_if(loadingMs.begin(), loadingMs.end(), [](double ms) { return ms > 33.0; }));
  }
  std::sort(beforeMs.begin(), beforeMs.end());
  if (!beforeMs.empty()) {
    state.counters["before_load_worst_ms"] = beforeMs.back();
    state.counters["before_load_over_33ms"] = static_cast<double>(
        std::count_if(beforeMs.begin(), beforeMs.end(), [](double ms) { return ms > 33.0; }));
  }
  state.counters["first_frame_ms"] = firstMs;
  state.counters["upload_longest_ms"] = longestPumpMs;
  state.counters["upload_total_ms"] = totalPumpMs;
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
