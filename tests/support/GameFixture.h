// The real game scene, headless: the fixture every play test stands on. It presses and swipes
// through the same script runner the executable uses, advances frames and reads the controller.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"

namespace kgtest {

/// A fresh folder, removed with everything in it at the end of the scope: the store of a test
/// that starts the game more than once.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "keglaro-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    dir_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace kgtest

namespace kgtest {

struct GameOptions {
  int width = 1080;
  int height = 1920;
  std::uint64_t seed = 1;
  std::string dataDir;  // empty: a fresh folder for this test
  int fps = 60;         // headless frames of 1/fps s
  std::string scene = "1";  // "0": start on the start-up scene, as the game does
};

class Game {
 public:
  explicit Game(GameOptions o = {}) {
    keglaro::registerGameTypes();
    keglaro::mainScript::resetStatics();
    kg::setLogLevel(kg::LogLevel::Warning);
    namespace fs = std::filesystem;
    if (o.dataDir.empty()) {
      const auto* info = testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "game";
      for (char& c : name) c = c == '/' ? '-' : c;  // parameterised tests: one folder, removed whole
      dataDir_ = fs::temp_directory_path() / ("keglaro-play-" + std::to_string(::getpid()) + "-" + name);
      fs::remove_all(dataDir_);
      o.dataDir = dataDir_.string();
    }
    kg::AppOptions options;
    options.headless = true;
    options.width = o.width;
    options.height = o.height;
    options.seed = o.seed;
    options.dataDir = o.dataDir;
    options.fps = o.fps;
    app_ = std::make_unique<kg::Application>(
        options, kg::AppPaths{KEGLARO_BINARY_DIR "/assets", KEGLARO_SOURCE_DIR "/scenes"});
    keglaro::connectGame(*app_);
    app_->loadScene(o.scene);
  }
  ~Game() {
    app_.reset();
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
  }

  kg::Application& app() { return *app_; }
  kg::Scene& scene() { return app_->scene(); }
  keglaro::mainScript& ms() { return scene().find("ball").requireComponent<keglaro::mainScript>(); }
  float now() { return app_->clock().realtimeSinceStartup(); }

  /// Runs `seconds` of headless frames.
  void run(float seconds) { app_->runFor(seconds); }
  /// Runs frames until `done` holds or `limit` seconds pass; true when it held.
  template <class F>
  bool runUntil(F done, float limit) {
    const float end = now() + limit;
    while (!done() && now() < end) app_->frame(app_->headlessFrameTime());
    return done();
  }
  /// Plays script lines whose times count from now ("0 tap Canvas/...", "0.5 swipe ...").
  void play(const std::string& lines) {
    std::string shifted;
    std::size_t start = 0;
    while (start < lines.size()) {
      std::size_t end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      const std::string line = lines.substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      const auto space = line.find(' ');
      shifted += std::to_string(now() + 0.001f + std::stof(line.substr(0, space))) + line.substr(space) + "\n";
    }
    app_->loadScriptText(shifted);
  }
  /// Calls a named operation of the controller, as a button binding does.
  void call(const std::string& op, const std::string& arg = {}) {
    const kg::TypeInfo& type = *ms().typeInfo();
    type.invoke(ms(), op, arg.empty() ? kg::Value{} : kg::Value(arg));
  }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<kg::Application> app_;
};

}  // namespace kgtest

namespace kgtest {

/// Starts a match from the menus' operations, leaves the help screen with a tap and waits until
/// the first rack stands on the deck, ready for a throw.
inline void startMatch(Game& game, int players = 1, int mode = 0) {
  game.run(0.6f);
  game.call("setGameMode", std::to_string(mode));
  game.call("setPlayerCount", std::to_string(players));
  game.call("startGame");
  game.runUntil([] { return keglaro::mainScript::curScreen == "Help"; }, 3.0f);
  game.play("0.05 tap Canvas/Help\n");
  game.runUntil([&] {
    return keglaro::mainScript::curScreen == "InGame" && game.ms().pinsUpDownAnimValue == 0.0f &&
           keglaro::mainScript::btnAnimValue == 0.0f;
  }, 5.0f);
}

/// Waits until the ball is back on the approach and the deck is ready for the next throw.
inline bool waitForNextThrow(Game& game, float limit = 20.0f) {
  return game.runUntil([&] {
    keglaro::mainScript& ms = game.ms();
    return !ms.shotStarted && ms.pinsUpDownAnimValue == 0.0f && !ms.isInvoking("resetBall") &&
           !ms.isInvoking("moveAllPinsDownInvoke") && !ms.isInvoking("moveRemainingPinsDownInvoke");
  }, limit);
}

/// Ends the match in progress as its last ball would: the frame-10 totals given, then the
/// match-end event.
inline void finishMatchWith(Game& game, const std::vector<int>& totals, int winner = 0) {
  keglaro::mainScript& ms = game.ms();
  for (std::size_t slot = 0; slot < totals.size(); ++slot) {
    ms.runningTotalScoreArray[slot][9] = totals[slot];
    ms.nextFrameToCalculate[slot] = 10;
  }
  ms.passNPlayWinner = winner;
  ms.bGameComplete = true;
  ms.gameCompleteEvent();
}

}  // namespace kgtest
