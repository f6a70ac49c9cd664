// Cost of one pass of the frame loop with a scene of 1,000 objects that have a frame hook and
// 100 pending timers, so the loop's own overhead stays visible as the game grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "platform/app/Application.h"
#include "platform/scene/Registry.h"

namespace {

struct Spinner : kg::Component {
  float angle = 0;
  void onFrame() override { angle += scene().clock().deltaTime() * 90.0f; }
  void tick() { angle = 0; }
};

void BM_FrameLoop(benchmark::State& state) {
  kg::registerType<Spinner>("Spinner").op("tick", &Spinner::tick);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  {
    std::FILE* f = std::fopen((dir / "scenes" / "b.json").c_str(), "w");
    std::fputs(R"({"objects": []})", f);
    std::fclose(f);
  }
  kg::AppOptions o;
  o.headless = true;
  o.dataDir = (dir / "data").string();
  kg::Application app(o, {(dir / "assets").string(), (dir / "scenes").string()});
  app.loadScene("b");
  kg::Scene& scene = app.scene();
  const int objects = static_cast<int>(state.range(0));
  std::vector<Spinner*> spinners;
  for (int i = 0; i < objects; ++i) {
    kg::GameObject& parent = scene.createObject("o" + std::to_string(i), i % 10 ? &scene.find("o" + std::to_string(i - i % 10)) : nullptr);
    spinners.push_back(&parent.addComponent<Spinner>());
  }
  // 100 timers, all pending for longer than the run; a tenth repeat every frame or so.
  for (int i = 0; i < 100; ++i) {
    if (i % 10 == 0) spinners[static_cast<std::size_t>(i)]->invokeRepeating("tick", 0.01f, 0.016f);
    else spinners[static_cast<std::size_t>(i)]->invoke("tick", 1.0e6f);
  }
  for (auto _ : state) app.frame(kg::Application::kHeadlessFrameTime);
  state.counters["timers"] = static_cast<double>(scene.timers().pendingCount());
  fs::remove_all(dir);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
