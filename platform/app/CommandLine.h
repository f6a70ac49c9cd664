// The executable's options: window or headless, size, data folder, seed, scene, script,
// quitting, the state file and screenshots.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kg {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Screenshot {
  float seconds = 0;
  std::string file;
};

struct AppOptions {
  bool headless = false;
  int width = 540;
  int height = 960;
  bool sizeGiven = false;              // --size was on the command line
  bool fullscreen = false;
  std::string dataDir;                 // empty: the user's data folder
  std::optional<std::uint64_t> seed;   // empty: fixed seed headless, time-based in the window
  std::string scene;                   // empty: the start-up scene
  std::string script;
  float quitAfter = -1;                // negative: run until quit
  std::string stateOut;
  std::vector<Screenshot> screenshots;
  int fps = 60;                        // headless frames of 1/fps s
  float renderScale = 0;               // the window's 3D scene at this scale; 0: as fast frames allow
  bool showVersion = false;
  bool showHelp = false;
};

/// Parses argv; throws UsageError with a message fit for the terminal.
AppOptions parseCommandLine(int argc, const char* const* argv);
const char* usageText();

}  // namespace kg
