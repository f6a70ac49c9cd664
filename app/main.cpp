// KEGLARO: ten-pin bowling. Parses the command line and runs the game, in a window or headless.
#include <cstdio>
#include <exception>
#include <string>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/audio/MixerBackend.h"
#include "platform/core/Log.h"
#include "platform/window/Window.h"

#ifndef KEGLARO_ASSETS_DIR
#define KEGLARO_ASSETS_DIR KEGLARO_SOURCE_DIR "/assets"
#endif
#ifndef KEGLARO_SCENES_DIR
#define KEGLARO_SCENES_DIR KEGLARO_SOURCE_DIR "/scenes"
#endif

namespace {
// The scene the game opens on: the logo and loading scene, which hands over to the game scene.
constexpr const char* kStartupScene = "0";
}

int main(int argc, char** argv) {
  kg::AppOptions options;
  try {
    options = kg::parseCommandLine(argc, argv);
  } catch (const kg::UsageError& e) {
    std::fprintf(stderr, "keglaro: %s\n%s", e.what(), kg::usageText());
    return 64;
  }
  if (options.showHelp) {
    std::fputs(kg::usageText(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("KEGLARO %s\n", KEGLARO_VERSION);
    return 0;
  }

  try {
    keglaro::registerGameTypes();
    kg::Application app(options, {KEGLARO_ASSETS_DIR, KEGLARO_SCENES_DIR});
    if (!options.headless) {
      kg::WindowOptions window;
      window.width = options.width;
      window.height = options.height;
      window.fullscreen = options.fullscreen;
      app.setPresenter(kg::Window::open(window));
      // Real sound in the window; the service falls back to silence when no device opens.
      app.setAudio(std::make_unique<kg::Audio>(app.resources(), &app.events(), std::make_unique<kg::MixerBackend>()));
    }
    keglaro::connectGame(app);
    if (!options.script.empty()) app.loadScript(options.script);
    // The start-up scene's own pictures go to the window before its first frame.
    const std::string firstScene = options.scene.empty() ? kStartupScene : options.scene;
    if (!options.headless && firstScene == kStartupScene) app.preloadScene(firstScene);
    app.loadScene(firstScene);
    return app.run();
  } catch (const kg::WindowError& e) {
    std::fprintf(stderr, "keglaro: cannot open a window: %s\n(run with --headless where there is no display)\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keglaro: %s\n", e.what());
    return 1;
  }
}
