// A window for the benchmarks: the size asked for, no vsync and no frame cap, so a frame takes as
// long as its work; the 3D scene at full size unless asked. When no window can be opened the benchmark is skipped with the reason.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/window/Window.h"

// `renderScale` as WindowOptions: 1 draws the scene at full size whatever the frame time, 0 lets
// the window's adaptive scale pick.
inline std::unique_ptr<kg::Window> openBenchWindow(benchmark::State& state, int width, int height,
                                                   float renderScale = 1.0f) {
  kg::WindowOptions options;
  options.renderScale = renderScale;
  // KEGLARO_BENCH_RENDER_SCALE=S: every bench window's scene at S (0: adaptive).
  if (const char* forced = std::getenv("KEGLARO_BENCH_RENDER_SCALE")) options.renderScale = std::strtof(forced, nullptr);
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
