// Pin action over two wide sweeps of first balls on the real game scene, binned by the ball
// centre's x where it reaches the head pin (z 86.75): balls set going a little way up the lane
// over a grid of places at the head pin, entry angles, speeds and with and without a hook; and
// balls thrown by the player from behind the foul line, a swipe through the game's own input
// and throw, over start places, leans, swipe speeds and both spin modes. Prints a table for
// each: throws, strikes, pins per ball, splits among the balls that leave pins, pocket strikes
// and light strikes by entry angle, the leaves seen most often in each bin (as if every ball
// came in on the 1-3 side), and how often the head pin stood though the ball met it. The physics feel of the lane, measured; not a speed figure.
// KEGLARO_BENCH_SWEEPS=near or =thrown runs one sweep only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
  double degrees = 0;  // sum of the entry angles
};

/// One sweep's table, filled ball by ball.
struct Table {
  std::vector<Bin> bins = {{"< 0.4 (head-on)", 0.0f, 0.4f},  {"0.4 - 0.9 (pocket)", 0.4f, 0.9f},
                           {"  0.4 - 0.6", 0.4f, 0.6f},       {"  0.6 - 0.8", 0.6f, 0.8f},
                           {"  0.8 - 0.9", 0.8f, 0.9f},       {"0.9 - 1.5 (light)", 0.9f, 1.5f},
                           {"  0.9 - 1.1", 0.9f, 1.1f},       {"  1.1 - 1.3", 1.1f, 1.3f},
                           {"  1.3 - 1.5", 1.3f, 1.5f},       {"1.5 - 2.5 (thin)", 1.5f, 2.5f}};
  // The leaves seen in each bin: the four main bins and the fine ones on the light side, where
  // the carry falls off.
  static constexpr std::size_t kLeaveBins[] = {0, 1, 4, 6, 7, 8, 9};
  std::map<std::string, int> leaves[std::size(kLeaveBins)];
  std::map<float, std::pair<int, int>> pocketByAngle, lightByAngle;  // entry angle: strikes, throws
  int balls = 0;
  int headPinStood = 0;  // the ball met the head pin (|x| < 1.2 at it) and it still stands
  int pocketIn[2] = {0, 0}, pocketOut[2] = {0, 0};  // pocket hits heading to / away from the middle: strikes, throws

  void add(const kgtest::PinOutcome& out, float degrees) {
    ++balls;
    if (std::isnan(out.headPinX)) return;
    const float ax = std::fabs(out.headPinX);
    const bool strike = out.pins == 10;
    const bool split = !strike && kgtest::isSplit(out.fallen);
    if (ax < 1.2f && out.fallen[0] == 0) ++headPinStood;
    for (Bin& b : bins) {
      if (ax < b.lo || ax >= b.hi) continue;
      ++b.throws;
      b.strikes += strike;
      b.pins += out.pins;
      b.splits += split;
      b.degrees += degrees;
    }
    if (ax >= 0.4f && ax < 0.9f) {
      int* side = degrees < 0.0f ? pocketOut : pocketIn;
      side[0] += strike;
      ++side[1];
      const float bucket = std::round(degrees * 2.0f) / 2.0f;
      pocketByAngle[bucket].first += strike;
      ++pocketByAngle[bucket].second;
    }
    if (ax >= 0.9f && ax < 1.5f) {
      const float bucket = std::round(degrees * 2.0f) / 2.0f;
      lightByAngle[bucket].first += strike;
      ++lightByAngle[bucket].second;
    }
    // Leaves as if every ball came in on the 1-3 side: a ball on the other side has its rack
    // mirrored (2 and 3, 4 and 6, 7 and 10, 8 and 9 change places).
    std::array<int, 10> fallen = out.fallen;
    if (out.headPinX < 0.0f) {
      static constexpr std::size_t kMirror[10] = {0, 2, 1, 5, 4, 3, 9, 8, 7, 6};
      for (std::size_t pin = 0; pin < 10; ++pin) fallen[kMirror[pin]] = out.fallen[pin];
    }
    for (std::size_t k = 0; k < std::size(kLeaveBins) && !strike; ++k) {
      const Bin& b = bins[kLeaveBins[k]];
      if (ax >= b.lo && ax < b.hi) ++leaves[k][kgtest::leaveName(fallen)];
    }
  }

  void print(const char* title) const {
    std::printf("\n%s: %d first balls\n| |x| at the head pin | throws | strikes | pins | splits among non-strikes | mean entry |\n"
                "|---|---|---|---|---|---|\n", title, balls);
    for (const Bin& b : bins) {
      const int non = b.throws - b.strikes;
      std::printf("| %s | %d | %.0f %% (%d) | %.2f | %s | %.1f deg |\n", b.name, b.throws,
                  b.throws ? 100.0 * b.strikes / b.throws : 0.0, b.strikes,
                  b.throws ? static_cast<double>(b.pins) / b.throws : 0.0,
                  non ? (std::to_string(static_cast<int>(std::lround(100.0 * b.splits / non))) + " % (" +
                         std::to_string(b.splits) + ")").c_str()
                      : "-",
                  b.throws ? b.degrees / b.throws : 0.0);
    }
    for (const auto& [side, byAngle] : {std::pair{"pocket", &pocketByAngle}, std::pair{"light", &lightByAngle}}) {
      std::printf("%s strikes by entry angle:", side);
      for (const auto& [degrees, n] : *byAngle)
        std::printf(" %.1f deg %d of %d;", static_cast<double>(degrees), n.first, n.second);
      std::printf("\n");
    }
    std::printf("pocket strikes heading towards the middle %d of %d, away from it %d of %d\n", pocketIn[0], pocketIn[1],
                pocketOut[0], pocketOut[1]);
    std::printf("head pin met by the ball (|x| < 1.2) and left standing: %d\n", headPinStood);
    for (std::size_t k = 0; k < std::size(kLeaveBins); ++k) {
      std::string name = bins[kLeaveBins[k]].name;
      name.erase(0, name.find_first_not_of(' '));
      top(leaves[k], ("leaves " + name).c_str());
    }
  }

  static void top(const std::map<std::string, int>& leaves, const char* title) {
    std::vector<std::pair<int, std::string>> v;
    for (const auto& [leave, n] : leaves) v.emplace_back(n, leave);
    std::sort(v.rbegin(), v.rend());
    std::printf("%s:", title);
    for (std::size_t i = 0; i < v.size() && i < 8; ++i) std::printf(" %s x%d", v[i].second.c_str(), v[i].first);
    std::printf("\n");
  }

  double pocketStrikePct() const { return bins[1].throws ? 100.0 * bins[1].strikes / bins[1].throws : 0.0; }
  double headOnSplitPct() const {
    const int non = bins[0].throws - bins[0].strikes;
    return non ? 100.0 * bins[0].splits / non : 0.0;
  }
};

void BM_PinAction(benchmark::State& state) {
  keglaro::registerGameTypes();
  kg::setLogLevel(kg::LogLevel::Warning);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-bench-pins-" + std::to_string(::getpid()));
  Table near, fromLine;
  for (auto _ : state) {
    fs::remove_all(dir);
    keglaro::mainScript::resetStatics();
    kg::AppOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    // KEGLARO_BENCH_SEED: another seed for the game's random draws (speeds, the pocket push).
    const char* seed = std::getenv("KEGLARO_BENCH_SEED");
    o.seed = seed ? std::strtoull(seed, nullptr, 10) : 3;
    o.dataDir = dir.string();
    // KEGLARO_BENCH_SCENES_DIR: another folder of scenes, to compare tunings side by side.
    const char* scenes = std::getenv("KEGLARO_BENCH_SCENES_DIR");
    kg::Application app(o, {KEGLARO_ASSETS_DIR, scenes ? scenes : KEGLARO_SCENES_DIR});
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

    // KEGLARO_BENCH_SWEEPS: which sweeps to run, "near", "thrown" or both (the default).
    const char* only = std::getenv("KEGLARO_BENCH_SWEEPS");
    auto sweep = [&](const char* name) { return !only || std::string(only).find(name) != std::string::npos; };
    // 1. Set going 20 units short of the head pin: x at the head pin from -1.6 to 1.6, from
    // the side it lies on, entering 1.5 to 6.5 degrees towards the middle (straight down the
    // middle: both ways); three speeds; hook or none.
    for (int ix = -16; ix <= 16 && sweep("near"); ++ix) {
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
            near.add(kgtest::rollAtRack(ms, run, {x0, speed, vx0, hook}), degrees);
          }
        }
      }
    }
    // 2. Thrown by the player: the ball slid to a place behind the foul line, then a swipe up
    // through the game's own input step and throw, leaning left or right, quick or slower
    // (the game draws the speed from the swipe and a random factor, as in play), in both spin
    // modes: a hook in the swipe coming back towards the middle, or the rolling ball steered
    // towards the middle a second after the release, or neither.
    auto play = [&](const std::string& lines) {
      std::string shifted;
      std::size_t from = 0;
      const float now = app.clock().realtimeSinceStartup() + 0.001f;
      while (from < lines.size()) {
        const std::size_t to = lines.find('\n', from);
        const std::string line = lines.substr(from, to - from);
        from = to + 1;
        const std::size_t space = line.find(' ');
        shifted += std::to_string(now + std::stof(line.substr(0, space))) + line.substr(space) + "\n";
      }
      app.loadScriptText(shifted);
    };
    if (sweep("thrown")) {
      for (int ix = -12; ix <= 12; ++ix) {
        const float x0 = 0.25f * static_cast<float>(ix);
        const float middle = x0 > 0.0f ? -1.0f : 1.0f;
        for (int lean = -2; lean <= 2; ++lean) {
          for (float duration : {0.12f, 0.3f}) {
            for (int steer = 0; steer < 2; ++steer) {
              for (int spin = 0; spin < 3; ++spin) {
                const float pixels = middle * static_cast<float>(spin) * (steer ? 100.0f : 40.0f);
                const kgtest::PinOutcome out =
                    kgtest::throwAtRack(ms, run, play, {x0, 50.0f * static_cast<float>(lean), duration, steer == 1, pixels});
                fromLine.add(out, out.entryDegrees);
              }
            }
          }
        }
      }
    }
  }
  fs::remove_all(dir);
  near.print("Set going 20 units short of the head pin");
  fromLine.print("Thrown by the player from behind the foul line");
  state.counters["balls"] = near.balls + fromLine.balls;
  state.counters["pocket_strike_pct"] = near.pocketStrikePct();
  state.counters["headon_split_pct"] = near.headOnSplitPct();
  state.counters["line_pocket_strike_pct"] = fromLine.pocketStrikePct();
  state.counters["line_headon_split_pct"] = fromLine.headOnSplitPct();
}
BENCHMARK(BM_PinAction)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
