// Whole matches played headless: a scripted one-player match through the executable, scored
// against the standard rules, and the hidden all-strikes name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/GameFixture.h"

namespace {

// Standard ten-pin scoring of a list of balls, frame by frame; returns the ten running totals.
std::vector<int> standardTotals(const std::vector<int>& balls) {
  std::vector<int> totals;
  std::size_t b = 0;
  int sum = 0;
  for (int frame = 0; frame < 10 && b < balls.size(); ++frame) {
    auto at = [&](std::size_t k) { return k < balls.size() ? balls[k] : 0; };
    if (balls[b] == 10) {
      sum += 10 + at(b + 1) + at(b + 2);
      b += 1;
    } else if (at(b) + at(b + 1) == 10) {
      sum += 10 + at(b + 2);
      b += 2;
    } else {
      sum += at(b) + at(b + 1);
      b += 2;
    }
    totals.push_back(sum);
  }
  return totals;
}

std::string boxesFor(const std::vector<int>& balls) {
  std::string out;
  std::size_t b = 0;
  for (int frame = 0; frame < 10; ++frame) {
    auto mark = [](int v) { return v == 10 ? std::string("X") : std::to_string(v); };
    if (frame < 9) {
      if (balls[b] == 10) {
        out += "X-";
        b += 1;
      } else {
        out += std::to_string(balls[b]) + (balls[b] + balls[b + 1] == 10 ? "/" : std::to_string(balls[b + 1]));
        b += 2;
      }
    } else {
      // Frame 10: each ball against the rack it met.
      int rack = 0;
      for (int k = 0; b < balls.size() && k < 3; ++k, ++b) {
        const int v = balls[b];
        if (rack == 0) out += mark(v);
        else out += rack + v == 10 ? "/" : std::to_string(v);
        rack = (rack + v == 10) ? 0 : (rack == 0 ? v : 0);
      }
    }
  }
  return out;
}

// Strikes and spares of one player's balls, frame by frame (a strike is a first ball of a frame,
// or a ball on a fresh rack in frame 10, that takes all ten).
std::pair<int, int> strikesAndSpares(const std::vector<int>& balls) {
  int strikes = 0, spares = 0;
  std::size_t b = 0;
  for (int frame = 0; frame < 9 && b < balls.size(); ++frame) {
    if (balls[b] == 10) {
      ++strikes;
      b += 1;
    } else {
      if (b + 1 < balls.size() && balls[b] + balls[b + 1] == 10) ++spares;
      b += 2;
    }
  }
  bool fresh = true;
  int rack = 0;
  for (; b < balls.size(); ++b) {
    if (fresh && balls[b] == 10) {
      ++strikes;
    } else if (fresh) {
      rack = balls[b];
      fresh = false;
    } else {
      if (rack + balls[b] == 10) ++spares;
      fresh = true;
    }
  }
  return {strikes, spares};
}

std::vector<int> ballsOf(const nlohmann::json& sheet, int slot) {
  std::vector<int> balls;
  for (int v : sheet.at("eachShotScoreArray")[static_cast<std::size_t>(slot)].get<std::vector<int>>())
    if (v >= 0) balls.push_back(v);
  return balls;
}

int countEvents(const nlohmann::json& state, const std::string& kind, const std::string& containing = {}) {
  int n = 0;
  for (const auto& e : state.at("events"))
    if (e.at("kind") == kind && e.at("text").get<std::string>().find(containing) != std::string::npos) ++n;
  return n;
}

// The executable on a data folder of its own: runs a script, returns the state it wrote on quit.
class Executable {
 public:
  explicit Executable(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("keglaro-e2e-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Executable() { std::filesystem::remove_all(dir_); }

  nlohmann::json run(const std::string& script, float quitAfter, int seed = 5) {
    const std::string scriptFile = (dir_ / "script.txt").string(), state = (dir_ / "state.json").string();
    std::ofstream(scriptFile) << script;
    std::filesystem::remove(state);
    const std::string cmd = std::string(KEGLARO_EXE) + " --headless --size 1080x1920 --scene 1 --seed " +
                            std::to_string(seed) + " --data-dir " + (dir_ / "data").string() + " --script " +
                            scriptFile + " --quit-after " + std::to_string(quitAfter) + " --state-out " + state +
                            " > " + (dir_ / "log.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir_ / "log.txt");
    std::ifstream in(state);
    return nlohmann::json::parse(in);
  }

 private:
  std::filesystem::path dir_;
};

// From the main menu into a match through the menus, balls thrown by swipes until `swipesUntil`
// (a swipe while the pins are handled or the computer plays is refused, so every ball is thrown
// by the first swipe after it is due), then back to the menu with the game-over screen's MENU
// button, tapped again and again: a tap on a button that is not shown is skipped.
std::string matchThroughTheMenus(const std::string& modeButton, float swipesUntil) {
  std::ostringstream script;
  script << "1.0 tap Canvas/MainMenu/PlayBtn\n"
         << "2.5 tap Canvas/ModeSelect/" << modeButton << "\n"
         << "4.0 tap Canvas/EnterName/StartBtn\n"
         << "5.5 tap Canvas/Help\n";
  int k = 0;
  for (float t = 7.5f; t < swipesUntil; t += 4.5f, ++k) {
    const int x0 = 500 + (k * 37) % 80, x1 = x0 + (k * 53) % 140 - 70;
    script << t << " swipe " << x0 << " 300 " << x1 << " " << (950 + (k * 71) % 300) << " 0.18\n";
  }
  for (float t = 40.0f; t < swipesUntil + 8.0f; t += 1.0f) script << t << " tap Canvas/GameOver/ButtonsPlace/Buttons/MenuBtn\n";
  return script.str();
}

struct Expected {
  int throws = 0, strikes = 0, spares = 0;
};

// What the records must hold after one match, counted from the recorded balls, and that they
// are read back unchanged by the next start of the game.
void checkRecords(Executable& exe, const nlohmann::json& state, int players, bool vsCpu) {
  const auto& game = state.at("game");
  const auto& sheet = game.at("scoreSheet");
  const auto& shared = game.at("shared");
  EXPECT_EQ(state.at("game").at("controller").at("bGameComplete"), false) << "back on the menu";
  EXPECT_EQ(game.at("screen"), "MainMenu");
  EXPECT_EQ(countEvents(state, "screen", "GameOver"), 1);
  ASSERT_EQ(countEvents(state, "matchEnd"), 1);

  Expected want;
  for (int slot = 0; slot < players; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const std::vector<int> balls = ballsOf(sheet, slot);
    ASSERT_GE(balls.size(), 11u);
    ASSERT_LE(balls.size(), 21u);
    EXPECT_EQ(sheet.at("runningTotalScoreArray")[static_cast<std::size_t>(slot)].get<std::vector<int>>(),
              standardTotals(balls));
    std::string boxes;
    for (const auto& box : sheet.at("eachShotScoreString")[static_cast<std::size_t>(slot)]) boxes += box.get<std::string>();
    EXPECT_EQ(boxes, boxesFor(balls));
    const bool person = !(vsCpu && slot == 1);
    EXPECT_EQ(countEvents(state, "throw", std::string("slot ") + std::to_string(slot) + (person ? " person" : " cpu")),
              static_cast<int>(balls.size()));
    if (person) want.throws += static_cast<int>(balls.size());
    if (players == 1) std::tie(want.strikes, want.spares) = strikesAndSpares(balls);
  }
  const int t0 = standardTotals(ballsOf(sheet, 0)).back();
  EXPECT_EQ(shared.at("totalGamesPlayed"), 1);
  EXPECT_EQ(shared.at("totalScore"), t0);
  EXPECT_EQ(shared.at("bestScore"), t0);
  EXPECT_EQ(shared.at("averageScore"), t0 > 0 ? std::to_string(t0) : "- -");
  EXPECT_EQ(shared.at("totalThrowsVal"), want.throws);
  EXPECT_EQ(shared.at("totalStrikesVal"), want.strikes);
  EXPECT_EQ(shared.at("totalSparesVal"), want.spares);
  EXPECT_GT(shared.at("totalTimePlayed").get<int>(), 60);
  std::vector<int> scores(5, 0);
  std::vector<std::string> names(5, "Player");
  if (players == 1 && !vsCpu && t0 > 0) {
    scores[0] = t0;
    names[0] = "Player 1";
  }
  EXPECT_EQ(game.at("highScores").at("scores").get<std::vector<int>>(), scores) << "only one-player games enter";
  EXPECT_EQ(game.at("highScores").at("names").get<std::vector<std::string>>(), names);

  // The next start of the game reads the same records.
  const nlohmann::json again = exe.run("", 1.0f);
  for (const char* key : {"totalGamesPlayed", "totalScore", "bestScore", "averageScore", "totalThrowsVal",
                          "totalStrikesVal", "totalSparesVal"})
    EXPECT_EQ(again.at("game").at("shared").at(key), shared.at(key)) << key;
  EXPECT_GE(again.at("game").at("shared").at("totalTimePlayed").get<int>(), shared.at("totalTimePlayed").get<int>());
  EXPECT_EQ(again.at("game").at("highScores"), game.at("highScores"));
}

TEST(Match, OnePlayerFromTheMenuToTheResultAndBack) {
  Executable exe("one");
  const nlohmann::json state = exe.run(matchThroughTheMenus("SingleBtn", 290.0f), 305.0f);
  checkRecords(exe, state, 1, false);
}

TEST(Match, AgainstTheComputerWhoThrowsItsOwnBalls) {
  Executable exe("cpu");
  const nlohmann::json state = exe.run(matchThroughTheMenus("VsCpuBtn", 470.0f), 485.0f);
  checkRecords(exe, state, 2, true);
}

TEST(Match, FourPlayersPassingTheDevice) {
  Executable exe("four");
  const nlohmann::json state = exe.run(matchThroughTheMenus("Players4Btn", 860.0f), 875.0f);
  checkRecords(exe, state, 4, false);
}

TEST(Match, TheNameTorvuBowlsAPerfectGame) {
  kgtest::Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  ms.playerNames[0] = "Torvu";
  int throws = 0;
  while (!ms.bGameComplete && throws < 15) {
    game.play("0 swipe 540 300 560 1000 0.15\n");
    ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 2.0f));
    ++throws;
    ASSERT_TRUE(kgtest::waitForNextThrow(game));
  }
  EXPECT_TRUE(ms.bGameComplete);
  EXPECT_EQ(throws, 12);
  EXPECT_EQ(ms.runningTotalScoreArray[0][9], 300);
  EXPECT_EQ(ms.throwNumber[0], 12);
  EXPECT_EQ(ms.throwNumForString[0], 21);
}

}  // namespace
