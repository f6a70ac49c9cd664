// KEGLARO: ten-pin bowling. Parses the command line and runs the game, in a window or headless.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/DesktopWindow.h"
#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/audio/MixerBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

// Where an installed copy keeps its data, relative to the executable's folder.
#ifndef KEGLARO_INSTALLED_DATA
#define KEGLARO_INSTALLED_DATA "../share/keglaro"
#endif

namespace {
// The scene the game opens on: the logo and loading scene, which hands over to the game scene.
constexpr const char* kStartupScene = "0";
}

int main(int argc, char** argv) {
  kg::useOneHeap();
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

  // The assets and scenes are found beside the executable: installed, or in the build tree.
  const std::filesystem::path exeFolder = kg::executableFolder(argc > 0 ? argv[0] : nullptr);
  const std::optional<kg::DataFolders> data = kg::findDataFolders(exeFolder, KEGLARO_INSTALLED_DATA);
  if (!data) {
    std::string looked;
    for (const std::string& c : kg::dataFolderCandidates(exeFolder, KEGLARO_INSTALLED_DATA))
      looked += (looked.empty() ? "" : ", ") + c;
    std::fprintf(stderr, "keglaro: cannot find the game's assets and scenes (looked for assets/ and scenes/ in %s)\n",
                 looked.empty() ? "no folder: the executable's folder is unknown" : looked.c_str());
    return 1;
  }

  try {
    kg::logInfo("assets from " + data->assetsDir + ", scenes from " + data->scenesDir);
    keglaro::registerGameTypes();
    kg::Application app(options, {data->assetsDir, data->scenesDir});
    // The start-up scene's own pictures go to the window before its first frame: read and
    // decoded while the window opens, handed over once it is open.
    const std::string firstScene = options.scene.empty() ? kStartupScene : options.scene;
    const bool preload = !options.headless && firstScene == kStartupScene;
    if (preload) app.startPreload(firstScene);
    if (!options.headless) {
      kg::WindowOptions window;
      window.width = options.width;
      window.height = options.height;
      window.fullscreen = options.fullscreen;
      window.renderScale = options.renderScale;
      window.iconFile = app.resources().tryResolve("Icons/keglaro");
      keglaro::applyRememberedWindow(app.prefs(), options, window);
      std::unique_ptr<kg::Window> opened = kg::Window::open(window);
      keglaro::rememberWindowShape(app.prefs(), *opened);
      app.setPresenter(std::move(opened));
      // Real sound in the window; the service falls back to silence when no device opens.
      app.setAudio(std::make_unique<kg::Audio>(app.resources(), &app.events(), std::make_unique<kg::MixerBackend>()));
    }
    keglaro::connectGame(app);
    if (!options.script.empty()) app.loadScript(options.script);
    if (preload) app.preloadScene(firstScene);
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
