// KEGLARO: ten-pin bowling. Parses the command line and runs the game, in a window or headless.
#include <cstdio>
#include <exception>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"

#ifndef KEGLARO_ASSETS_DIR
#define KEGLARO_ASSETS_DIR KEGLARO_SOURCE_DIR "/assets"
#endif
#ifndef KEGLARO_SCENES_DIR
#define KEGLARO_SCENES_DIR KEGLARO_SOURCE_DIR "/scenes"
#endif

namespace {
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
      std::fprintf(stderr, "keglaro: this build has no window yet; run it with --headless\n");
      return 1;
    }
    keglaro::connectGame(app);
    if (!options.script.empty()) app.loadScript(options.script);
    app.loadScene(options.scene.empty() ? kStartupScene : options.scene);
    return app.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keglaro: %s\n", e.what());
    return 1;
  }
}
