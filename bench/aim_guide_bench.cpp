// The aim guide's cost: one whole prediction of a throw, and a frame of the game while the player
// aims, with the guide off and on (the guide spreads its prediction over frames).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "presentation/aimGuide.h"

namespace {

// A headless game brought to the point where the player aims. `ms` and `guide` point into the
// scene that `app` holds, so they are good only as long as `app` is.
struct Aiming {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("keglaro-bench-guide-" + std::to_string(::getpid()));
  std::unique_ptr<kg::Application> app;
  keglaro::mainScript* ms = nullptr;
  keglaro::aimGuide* guide = nullptr;

  Aiming() {
    keglaro::registerGameTypes();
    kg::setLogLevel(kg::LogLevel::Warning);
    // The benchmark library may call a function several times in one process to settle the
    // iteration count. Each new Aiming therefore clears the folder and the script's statics, so
    // that nothing carries over from the one before.
    std::filesystem::remove_all(dir);
    keglaro::mainScript::resetStatics();
    kg::AppOptions o;
    o.headless = true;
    o.width = 540;
    o.height = 960;
    o.seed = 3;
    o.dataDir = dir.string();
    app = std::make_unique<kg::Application>(o, kg::AppPaths{KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    keglaro::connectGame(*app);
    app->loadScene("1");
    ms = &app->scene().find("ball").requireComponent<keglaro::mainScript>();
    guide = &app->scene().find("aimGuide").requireComponent<keglaro::aimGuide>();
    const kg::TypeInfo& type = *ms->typeInfo();
    app->runFor(0.6f);
    type.invoke(*ms, "setGameMode", 0);
    type.invoke(*ms, "setPlayerCount", 1);
    type.invoke(*ms, "startGame");
    // Script times are absolute on the game's clock, hence the current time is added: at 0.6 s the
    // tap is due at 2.1 s, well inside the 5 s run below.
    app->loadScriptText(std::to_string(app->clock().realtimeSinceStartup() + 1.5f) + " tap Canvas/Help\n");
    app->runFor(5.0f);  // the help is gone and the rack is down: the player is aiming
  }
  ~Aiming() {
    // The application goes first, so that it is gone before its data folder is deleted.
    app.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_AimingFrame(benchmark::State& state) {
  Aiming a;
  a.guide->setGuideEnabled(state.range(0) != 0);
  const int before = a.guide->predictions();
  int frames = 0;
  for (auto _ : state) {
    a.app->frame(kg::Application::kHeadlessFrameTime);
    ++frames;
  }
  // Predictions per second of game time, not wall time: the frames run times the fixed length of
  // one. The count from before the loop is taken off, so the setup does not weigh in.
  state.counters["lines_per_s"] =
      static_cast<double>(a.guide->predictions() - before) / (frames * kg::Application::kHeadlessFrameTime);
  a.guide->setGuideEnabled(false);
}
BENCHMARK(BM_AimingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_WholePrediction(benchmark::State& state) {
  Aiming a;
  // Read once, so that every iteration predicts the same throw, straight down the lane.
  const kg::Vec3 start = a.ms->thisTransform->position();
  std::size_t points = 0;
  for (auto _ : state) points = a.guide->predictNow(start, {0.0f, 0.0f, keglaro::aimGuide::kNominalSpeed}).size();
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_WholePrediction)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
