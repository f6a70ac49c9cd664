// The real game drawn in an offscreen window while it advances by fixed frames: for the tests
// that look at what the renderer makes of the real scene.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/window/Window.h"

namespace kgtest {

/// An offscreen window (no sound device, no waiting for the display) and, in `options`, a
/// headless application of its size with seed 3 and its data in `dataDir`: the game advances by
/// frames of exactly 1/60 s and the window draws each frame it is given. Null, with `error`
/// saying why, where no window opens. The 3D scene is drawn at full size however slow the
/// machine, unless `frameTimes` is given: then the window's adaptive scale reads them.
inline std::unique_ptr<kg::Window> openGameWindow(const std::filesystem::path& dataDir, kg::AppOptions& options,
                                                  std::string& error, std::function<double()> frameTimes = {}) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  keglaro::registerGameTypes();
  keglaro::mainScript::resetStatics();
  kg::setLogLevel(kg::LogLevel::Warning);
  kg::WindowOptions windowOptions;
  windowOptions.vsync = false;
  windowOptions.targetFps = 0;
  windowOptions.renderScale = frameTimes ? 0.0f : 1.0f;
  windowOptions.frameTimes = std::move(frameTimes);
  std::unique_ptr<kg::Window> window;
  try {
    window = kg::Window::open(windowOptions);
  } catch (const kg::WindowError& e) {
    error = e.what();
    return nullptr;
  }
  options.headless = true;
  options.width = windowOptions.width;
  options.height = windowOptions.height;
  options.seed = 3;
  options.dataDir = dataDir.string();
  return window;
}

}  // namespace kgtest
