// A window for the benchmarks: the size asked for, no vsync and no frame cap, so a frame takes as
// long as its work. When no window can be opened the benchmark is skipped with the reason.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/window/Window.h"

inline std::unique_ptr<kg::Window> openBenchWindow(benchmark::State& state, int width, int height) {
  kg::WindowOptions options;
  options.width = width;
  options.height = height;
  options.vsync = false;
  options.targetFps = 0;
  // KEGLARO_BENCH_NO_SPREAD=1: the software renderer's threads where the system puts them.
  options.spreadRendererThreads = !std::getenv("KEGLARO_BENCH_NO_SPREAD");
  try {
    return kg::Window::open(options);
  } catch (const kg::WindowError& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}
