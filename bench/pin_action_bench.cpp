// Pin action over a wide sweep of first balls on the real game scene: balls set going a little
// way up the lane over a grid of places at the head pin, entry angles, speeds and with and
// without a hook, binned by the ball centre's x where it reaches the head pin (z 86.75). Prints
// the table: throws, strikes, pins per ball, splits among the balls that leave pins, and the
// leaves seen most often. The physics feel of the lane, measured; not a speed figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "support/PinRoll.h"

namespace {

struct Bin {
  const char* name;
  float lo, hi;  // |x| at the head pin
  int throws = 0, strikes = 0, pins = 0, splits = 0;
};

void BM_PinAction(benchmark::State& state) {
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-bench-pins-" + std::to_string(::getpid()));
  std::vector<Bin> bins = {{"< 0.4 (head-on)", 0.0f, 0.4f},  {"0.4 - 0.9 (pocket)", 0.4f, 0.9f},
                           {"  0.4 - 0.6", 0.4f, 0.6f},       {"  0.6 - 0.8", 0.6f, 0.8f},
                           {"  0.8 - 0.9", 0.8f, 0.9f},       {"0.9 - 1.5 (light)", 0.9f, 1.5f},
                           {"1.5 - 2.5 (thin)", 1.5f, 2.5f}};
  std::map<std::string, int> headOnLeaves, pocketLeaves;
  int balls = 0;
  for (auto _ : state) {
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
    auto& ms = app.scene().find("ball").requireComponent<keglaro::mainScript>();
    const kg::TypeInfo& type = *ms.typeInfo();
    app.runFor(0.6f);
    type.invoke(ms, "setGameMode", 0);
    type.invoke(ms, "setPlayerCount", 1);
    type.invoke(ms, "startGame");
    app.loadScriptText(std::to_string(app.clock().realtimeSinceStartup() + 1.5f) + " tap Canvas/Help\n");
    app.runFor(4.0f);
    auto run = [&](float seconds) { app.runFor(seconds); };

    // x at the head pin from -1.6 to 1.6; from the side it lies on, entering 1 to 7 degrees
    // towards the middle (straight down the middle: both ways); three speeds; hook or none.
    for (int ix = -16; ix <= 16; ++ix) {
      const float target = 0.1f * static_cast<float>(ix);
      for (float degrees : {1.5f, 4.0f, 6.5f}) {
        for (float speed : {40.0f, 52.0f, 64.0f}) {
          for (int hooked = 0; hooked < 2; ++hooked) {
            const float towards = target > 0.0f ? -1.0f : target < 0.0f ? 1.0f : (hooked ? -1.0f : 1.0f);
            const float vx = towards * std::tan(degrees * kg::kDeg2Rad) * speed;
            // A hooking ball gains a little more angle on its way in: start it straighter.
            const float hook = hooked ? towards * 3.0f : 0.0f;
            const float travel = (kgtest::kHeadPinReachZ - 66.0f) / speed;
            const float vx0 = vx - hook * travel;
            const float x0 = target - (vx0 * travel + 0.5f * hook * travel * travel);
            const kgtest::PinOutcome out = kgtest::rollAtRack(ms, run, {x0, speed, vx0, hook});
            ++balls;
            if (std::isnan(out.headPinX)) continue;
            const float ax = std::fabs(out.headPinX);
            const bool strike = out.pins == 10;
            const bool split = !strike && kgtest::isSplit(out.fallen);
            for (Bin& b : bins) {
              if (ax < b.lo || ax >= b.hi) continue;
              ++b.throws;
              b.strikes += strike;
              b.pins += out.pins;
              b.splits += split;
            }
            if (!strike && ax < 0.4f) ++headOnLeaves[kgtest::leaveName(out.fallen)];
            if (!strike && ax >= 0.4f && ax < 0.9f) ++pocketLeaves[kgtest::leaveName(out.fallen)];
          }
        }
      }
    }
  }
  fs::remove_all(dir);

  std::printf("\n%d first balls\n| |x| at the head pin | throws | strikes | pins | splits among non-strikes |\n"
              "|---|---|---|---|---|\n", balls);
  for (const Bin& b : bins) {
    const int non = b.throws - b.strikes;
    std::printf("| %s | %d | %.0f %% | %.2f | %s |\n", b.name, b.throws,
                b.throws ? 100.0 * b.strikes / b.throws : 0.0, b.throws ? static_cast<double>(b.pins) / b.throws : 0.0,
                non ? (std::to_string(static_cast<int>(std::lround(100.0 * b.splits / non))) + " %").c_str() : "-");
  }
  auto top = [](const std::map<std::string, int>& leaves, const char* title) {
    std::vector<std::pair<int, std::string>> v;
    for (const auto& [leave, n] : leaves) v.emplace_back(n, leave);
    std::sort(v.rbegin(), v.rend());
    std::printf("%s:", title);
    for (std::size_t i = 0; i < v.size() && i < 8; ++i) std::printf(" %s x%d", v[i].second.c_str(), v[i].first);
    std::printf("\n");
  };
  top(headOnLeaves, "head-on leaves");
  top(pocketLeaves, "pocket leaves");
  state.counters["balls"] = balls;
  state.counters["pocket_strike_pct"] = bins[1].throws ? 100.0 * bins[1].strikes / bins[1].throws : 0.0;
  const int headOnNon = bins[0].throws - bins[0].strikes;
  state.counters["headon_split_pct"] = headOnNon ? 100.0 * bins[0].splits / headOnNon : 0.0;
}
BENCHMARK(BM_PinAction)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
