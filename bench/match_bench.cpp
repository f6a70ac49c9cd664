// A whole headless one-player match on the real game scene: wall time against game time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"

namespace {

// Plays the match by a fixed script and seed. The library's own time also covers building the
// application and loading the scene, so the match is timed separately into `wallSeconds`.
void BM_OnePlayerMatch(benchmark::State& state) {
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-bench-match-" + std::to_string(::getpid()));
  double gameSeconds = 0, wallSeconds = 0, balls = 0;
  for (auto _ : state) {
    // Each match starts with an empty data folder and fresh statics.
    fs::remove_all(dir);
    keglaro::mainScript::resetStatics();
    kg::AppOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.seed = 3;
    o.dataDir = dir.string();
    kg::Application app(o, {KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(app);
    app.loadScene("1");
    // Started after the scene is loaded, so loading is left out of the wall time.
    const auto start = std::chrono::steady_clock::now();
    auto& ms = app.scene().find("ball").requireComponent<keglaro::mainScript>();
    const kg::TypeInfo& type = *ms.typeInfo();
    app.runFor(0.6f);
    type.invoke(ms, "setGameMode", 0);
    type.invoke(ms, "setPlayerCount", 1);
    type.invoke(ms, "startGame");
    std::string script = "2 tap Canvas/Help\n";
    // 21 is the most balls one player can throw: two in each of nine frames and three in the
    // tenth. The last swipe comes at 4 + 12.5 * 20 = 254 s, which leaves 26 s before the loop
    // below gives up at 280 s.
    for (int k = 0; k < 21; ++k) script += std::to_string(4.0 + 12.5 * k) + " swipe 540 300 560 1000 0.18\n";
    app.loadScriptText(script);
    while (!ms.bGameComplete && app.clock().realtimeSinceStartup() < 280.0f) app.frame(kg::Application::kHeadlessFrameTime);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gameSeconds += app.clock().realtimeSinceStartup();
    balls += ms.throwNumber[0];
  }
  fs::remove_all(dir);
  state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
  state.counters["wall_s"] = wallSeconds / static_cast<double>(state.iterations());
  // A ratio of the sums, so it needs no division by the iterations: 250 s of game in 5 s of wall
  // time gives 50.
  state.counters["speedup"] = gameSeconds / wallSeconds;
  state.counters["balls"] = balls / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OnePlayerMatch)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
