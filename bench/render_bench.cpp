// Frame time of the real game scene in an offscreen window during a throw, with the lane
// mirror on and off, at the phone's half and full resolution. Each iteration is one whole pass
// of the frame loop: the game's hooks, physics, and the picture drawn and presented. In the same
// run, a bare reference scene drawn with raw GL (ReferenceScene.h) at the same sizes, and the
// game's frame with the mirror over the reference's: the ratio. Then launch to first frame:
// the window, the application and the start-up scene, to the first picture shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <time.h>
#include <vector>

#include "BenchWindow.h"
#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/audio/MixerBackend.h"
#include "platform/core/FrameProbe.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"
#include "presentation/DiffuseReflection.h"
#include "ReferenceScene.h"

namespace {

namespace fs = std::filesystem;

// Median frame of the game with the mirror, by width, for the reference's ratio: the scene at
// full size, and at the scale the window's adaptive scale picked.
std::map<int, double> gameMedianMs;
std::map<int, double> adaptiveMedianMs;
std::map<int, float> adaptiveScale;
// Processor time a frame of the game with the mirror at full size, every thread, by width.
std::map<int, double> gameCpuMs;

// Processor time of the whole process (every thread, the renderer's included), milliseconds:
// steadier than the wall clock on a shared machine.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// KEGLARO_BENCH_BREAKDOWN=1 times the stages of every frame (2: the renderer's stages wait for
// the driver, so the drawing is counted in its stage) and lists where the worst frames went.
struct FrameBreakdown {
  double ms = 0;
  int index = 0;
  std::string screen;
  std::vector<std::pair<std::string_view, double>> stages;
};
std::vector<FrameBreakdown> breakdowns;

void startBreakdown() {
  const char* mode = std::getenv("KEGLARO_BENCH_BREAKDOWN");
  kg::probe::enabled = mode && *mode && *mode != '0';
  kg::probe::finishGl = mode && std::string(mode) == "2";
  kg::probe::table().clear();
  breakdowns.clear();
}

// Run time and time waiting for a processor (ms) of every thread of the process, summed, from
// the scheduler's own counters, and the run time of the busiest thread other than this one.
struct SchedTimes {
  double run = 0, wait = 0;
};
std::map<std::string, SchedTimes> schedNow() {
  std::map<std::string, SchedTimes> out;
  for (const auto& t : fs::directory_iterator("/proc/self/task")) {
    std::FILE* f = std::fopen((t.path() / "schedstat").c_str(), "r");
    if (!f) continue;
    unsigned long long run = 0, wait = 0;
    if (std::fscanf(f, "%llu %llu", &run, &wait) == 2) out[t.path().filename().string()] = {run / 1e6, wait / 1e6};
    std::fclose(f);
  }
  return out;
}
std::map<std::string, SchedTimes> lastSched;

void keepBreakdown(double ms, int index, const std::string& screen) {
  if (!kg::probe::enabled) return;
  if (std::getenv("KEGLARO_BENCH_SCHED")) {
    const auto now = schedNow();
    double run = 0, wait = 0, worker0 = 0, worker1 = 0, mainRun = 0, mainWait = 0;
    const std::string self = std::to_string(::getpid());
    int k = 0;
    for (const auto& [tid, t] : now) {
      const SchedTimes before = lastSched.count(tid) ? lastSched[tid] : SchedTimes{t.run, t.wait};
      run += t.run - before.run;
      wait += t.wait - before.wait;
      if (tid == self) {
        mainRun = t.run - before.run;
        mainWait = t.wait - before.wait;
      } else if (t.run - before.run > 0.05) {
        (k++ == 0 ? worker0 : worker1) += t.run - before.run;
      }
    }
    lastSched = now;
    static std::vector<std::string> names;  // kept alive: the table holds views
    kg::probe::add("sched: all threads run", run);
    kg::probe::add("sched: all threads wait for cpu", wait);
    kg::probe::add("sched: main run", mainRun);
    kg::probe::add("sched: main wait", mainWait);
    kg::probe::add("sched: worker A run", worker0);
    kg::probe::add("sched: worker B run", worker1);
  }
  breakdowns.push_back({ms, index, screen, kg::probe::table()});
  kg::probe::table().clear();
}

void printBreakdown(const char* what, std::size_t worstCount) {
  if (!kg::probe::enabled || breakdowns.empty()) return;
  if (std::getenv("KEGLARO_BENCH_SERIES")) {
    std::printf("%s series:", what);
    for (const FrameBreakdown& b : breakdowns) std::printf(" %.0f", b.ms);
    std::printf("\n");
  }
  std::vector<FrameBreakdown> sorted = breakdowns;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
  std::printf("%s: the %zu worst frames of %zu\n", what, std::min(worstCount, sorted.size()), sorted.size());
  for (std::size_t i = 0; i < std::min(worstCount, sorted.size()); ++i) {
    std::printf("  frame %3d %6.1f ms %-10s", sorted[i].index, sorted[i].ms, sorted[i].screen.c_str());
    for (const auto& [name, ms] : sorted[i].stages)
      if (ms >= 0.3) std::printf(" | %s %.1f", std::string(name).c_str(), ms);
    std::printf("\n");
  }
  // The median frame's stages, for comparison.
  const FrameBreakdown& mid = sorted[sorted.size() / 2];
  std::printf("  median frame %d %.1f ms:", mid.index, mid.ms);
  for (const auto& [name, ms] : mid.stages)
    if (ms >= 0.3) std::printf(" | %s %.1f", std::string(name).c_str(), ms);
  std::printf("\n");
  kg::probe::enabled = false;
}

// Args: width, height, mirror (0 off, 1 on), adaptive (0: the scene at full size; 1: at the
// scale the window picks from the frame times, settled over the two seconds before timing).
void BM_GameFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  keglaro::mainScript::resetStatics();
  kg::setLogLevel(kg::LogLevel::Warning);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool mirrorOn = state.range(2) != 0;
  const bool adaptive = state.range(3) != 0;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-render-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);

  std::unique_ptr<kg::Window> window = openBenchWindow(state, width, height, adaptive ? 0.0f : 1.0f);
  if (!window) return;
  const kg::Window* view = window.get();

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
    app.runFor(3.0f);
    app.scene().find("levelParent/laneWood2").requireComponent<keglaro::DiffuseReflection>().setEnabled(mirrorOn);
    const kg::GlRenderer& renderer = window->renderer();
    app.setPresenter(std::move(window));
    // Two seconds in the window before timing, as a player would have: the renderer's caches
    // (meshes, textures, texts) fill, and the pictures decoded ahead are uploaded.
    app.runFor(2.0f);
    for (int i = 0; i < 5; ++i) app.frame(kg::Application::kHeadlessFrameTime);

    startBreakdown();
    const double cpuStart = processCpuMs();
    std::size_t draws = 0;
    const float settledScale = view->renderScale();
    const int changesBefore = view->renderScaleChanges();
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      app.frame(kg::Application::kHeadlessFrameTime);
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      draws += renderer.meshDrawCount();
      keepBreakdown(frameMs.back(), static_cast<int>(frameMs.size()) - 1, keglaro::mainScript::curScreen);
    }
    printBreakdown(("game frame " + std::to_string(width) + (mirrorOn ? " mirror" : " no mirror")).c_str(), 8);
    if (adaptive) {
      // The scale when timing began and at its end, and the changes while timing.
      state.counters["scale"] = settledScale;
      state.counters["scale_end"] = view->renderScale();
      state.counters["scale_changes"] = view->renderScaleChanges() - changesBefore;
      if (mirrorOn) adaptiveScale[width] = settledScale;
    }
    if (!frameMs.empty()) {
      // Meshes drawn a frame, the mirror's pass included.
      state.counters["mesh_draws"] = static_cast<double>(draws) / static_cast<double>(frameMs.size());
      state.counters["cpu_ms"] = (processCpuMs() - cpuStart) / static_cast<double>(frameMs.size());
      if (mirrorOn && !adaptive) gameCpuMs[width] = state.counters["cpu_ms"];
    }
    // Resident memory with the window, the scene and its textures loaded.
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      long pages = 0, resident = 0;
      if (std::fscanf(f, "%ld %ld", &pages, &resident) == 2) {
        state.counters["rss_mib"] = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
      }
      std::fclose(f);
    }
    // How far down the lane the ball got: shows the frames were a throw.
    state.counters["ball_z"] = app.scene().find("ball").transform().position().z;
  }
  fs::remove_all(dir);

  std::sort(frameMs.begin(), frameMs.end());
  if (!frameMs.empty()) {
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["worst_ms"] = frameMs.back();
    state.counters["best_ms"] = frameMs.front();
    const double budget = 1000.0 / 60.0;
    state.counters["over_budget_pct"] =
        100.0 * static_cast<double>(frameMs.end() - std::upper_bound(frameMs.begin(), frameMs.end(), budget)) /
        static_cast<double>(frameMs.size());
    if (mirrorOn) (adaptive ? adaptiveMedianMs : gameMedianMs)[width] = frameMs[frameMs.size() / 2];
  }
}

// Args: width, height.
void BM_ReferenceFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::unique_ptr<kg::Window> window = openBenchWindow(state, width, height);
  if (!window) return;
  std::vector<double> frameMs;
  {
    refscene::ReferenceScene scene(width, height);
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    for (int i = 0; i < 5; ++i) scene.frame(sdlWindow, 0.0f);
    float t = 0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      scene.frame(sdlWindow, t += 0.5f);
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!frameMs.empty()) state.counters["cpu_ms"] = (processCpuMs() - cpuStart) / static_cast<double>(frameMs.size());
  }
  const double cpuMs = frameMs.empty() ? 0.0 : static_cast<double>(state.counters["cpu_ms"]);
  std::sort(frameMs.begin(), frameMs.end());
  if (frameMs.empty()) return;
  const double median = frameMs[frameMs.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = frameMs.back();
  if (auto it = gameMedianMs.find(width); it != gameMedianMs.end()) {
    state.counters["game_ms"] = it->second;
    state.counters["game_over_reference"] = it->second / median;
    std::printf("%d x %d: game with the mirror %.2f ms, reference %.2f ms, ratio %.2f", width, height, it->second,
                median, it->second / median);
    if (auto cpu = gameCpuMs.find(width); cpu != gameCpuMs.end() && cpuMs > 0.0) {
      state.counters["game_cpu_over_reference"] = cpu->second / cpuMs;
      std::printf("; processor time (all threads) %.2f ms against %.2f ms, ratio %.2f", cpu->second, cpuMs,
                  cpu->second / cpuMs);
    }
    std::printf("\n");
  }
  if (auto it = adaptiveMedianMs.find(width); it != adaptiveMedianMs.end()) {
    state.counters["adaptive_over_reference"] = it->second / median;
    std::printf("%d x %d: game with the mirror at the adaptive scale (%.2f) %.2f ms, ratio %.2f\n", width, height,
                adaptiveScale[width], it->second, it->second / median);
  }
}

// The frames of the switch from the main menu to the help screen that a new match shows: the
// first frame that shows it and the worst of them all. KEGLARO_BENCH_VERBOSE=1 lists every
// frame over 25 ms.
void BM_HelpScreenFirstFrames(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  const fs::path dir = fs::temp_directory_path() / ("keglaro-help-bench-" + std::to_string(::getpid()));
  std::vector<double> worst, firstHelp;
  for (auto _ : state) {
    fs::remove_all(dir);
    keglaro::mainScript::resetStatics();
    kg::WindowOptions windowOptions;
    windowOptions.vsync = false;
    windowOptions.targetFps = 0;
    windowOptions.spreadRendererThreads = !std::getenv("KEGLARO_BENCH_NO_SPREAD");
    std::unique_ptr<kg::Window> window;
    try {
      window = kg::Window::open(windowOptions);
    } catch (const kg::WindowError& e) {
      state.SkipWithError(e.what());
      return;
    }
    kg::AppOptions options;
    options.headless = true;  // frames of exactly 1/60 s of game time
    options.seed = 3;
    options.dataDir = (dir / "data").string();
    kg::Application app(options, kg::AppPaths{KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(app);
    app.loadScene("1");
    app.setPresenter(std::move(window));
    app.runFor(1.0f);  // the main menu, drawn and settled
    app.loadScriptText(std::to_string(app.clock().realtimeSinceStartup() + 0.01f) +
                       " call setGameMode 0\n" + std::to_string(app.clock().realtimeSinceStartup() + 0.02f) +
                       " call setPlayerCount 1\n" + std::to_string(app.clock().realtimeSinceStartup() + 0.03f) +
                       " call startGame\n");
    double worstMs = 0;
    bool sawHelp = false;
    startBreakdown();
    for (int i = 0; i < 90; ++i) {
      const auto start = std::chrono::steady_clock::now();
      app.frame(1.0f / 60.0f);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      keepBreakdown(ms, i, keglaro::mainScript::curScreen);
      if (keglaro::mainScript::curScreen == "Help" && !sawHelp) {
        sawHelp = true;
        firstHelp.push_back(ms);
      }
      worstMs = std::max(worstMs, ms);
      if (std::getenv("KEGLARO_BENCH_VERBOSE") && ms > 25) std::printf("frame %d %.1f ms %s\n", i, ms, keglaro::mainScript::curScreen.c_str());
    }
    printBreakdown("menu to help", 12);
    if (!sawHelp) state.SkipWithError("the help screen never showed");
    worst.push_back(worstMs);
    state.SetIterationTime(worstMs / 1000.0);
  }
  fs::remove_all(dir);
  if (!worst.empty()) state.counters["worst_frame_ms"] = *std::max_element(worst.begin(), worst.end());
  // The frame that first shows the help screen, the slowest of the runs.
  if (!firstHelp.empty()) state.counters["first_help_frame_ms"] = *std::max_element(firstHelp.begin(), firstHelp.end());
}

// From nothing to the first picture of the start-up scene: window, application, scene, frame.
void BM_LaunchToFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  const fs::path dir = fs::temp_directory_path() / ("keglaro-launch-bench-" + std::to_string(::getpid()));
  for (auto _ : state) {
    fs::remove_all(dir);
    keglaro::mainScript::resetStatics();
    const auto start = std::chrono::steady_clock::now();
    kg::WindowOptions windowOptions;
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
    options.seed = 3;
    options.dataDir = (dir / "data").string();
    kg::Application app(options, kg::AppPaths{KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(app);
    app.setPresenter(std::move(window));
    app.setAudio(std::make_unique<kg::Audio>(app.resources(), &app.events(), std::make_unique<kg::MixerBackend>()));
    app.loadScene("1");
    app.frame(1.0f / 60.0f);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  fs::remove_all(dir);
}
// 150 frames: two and a half seconds of the throw, from the release to the pins.
BENCHMARK(BM_GameFrame)
    ->ArgNames({"w", "h", "mirror", "adaptive"})
    ->Args({540, 960, 0, 0})
    ->Args({540, 960, 1, 0})
    ->Args({540, 960, 1, 1})
    ->Args({1080, 1920, 0, 0})
    ->Args({1080, 1920, 1, 0})
    ->Args({1080, 1920, 1, 1})
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFrame)
    ->ArgNames({"w", "h"})
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpScreenFirstFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
