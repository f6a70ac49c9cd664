// Whole matches played headless: a scripted one-player match through the executable, scored
// against the standard rules, and the hidden all-strikes name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

TEST(Match, AScriptedOnePlayerMatchEndsCompleteAndScoresByTheRules) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keglaro-match-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ostringstream script;
  script << "0.5 call setGameMode 0\n0.6 call setPlayerCount 1\n0.7 call startGame\n2.0 tap Canvas/Help\n";
  // 21 swipes, one every 12.5 s (a slow ball and a full cycle take about 10.5 s), each a
  // little different so the pins fall differently.
  for (int k = 0; k < 21; ++k) {
    const int x0 = 500 + (k * 37) % 80, x1 = x0 + (k * 53) % 140 - 70;
    script << (4.0 + 12.5 * k) << " swipe " << x0 << " 300 " << x1 << " " << (950 + (k * 71) % 300) << " 0.18\n";
  }
  std::ofstream(dir / "match.txt") << script.str();
  const std::string state = (dir / "state.json").string();
  const std::string cmd = std::string(KEGLARO_EXE) + " --headless --size 1080x1920 --scene 1 --seed 5 --data-dir " +
                          (dir / "data").string() + " --script " + (dir / "match.txt").string() +
                          " --quit-after 270 --state-out " + state + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(state);
  const auto j = nlohmann::json::parse(in);
  const auto& game = j.at("game");
  ASSERT_TRUE(game.at("controller").at("bGameComplete").get<bool>()) << game.at("scoreSheet").dump();
  const auto& sheet = game.at("scoreSheet");
  std::vector<int> balls;
  for (int v : sheet.at("eachShotScoreArray")[0].get<std::vector<int>>())
    if (v >= 0) balls.push_back(v);
  ASSERT_GE(balls.size(), 12u);
  ASSERT_LE(balls.size(), 21u);
  EXPECT_EQ(sheet.at("runningTotalScoreArray")[0].get<std::vector<int>>(), standardTotals(balls));
  std::string boxes;
  for (const auto& box : sheet.at("eachShotScoreString")[0]) boxes += box.get<std::string>();
  EXPECT_EQ(boxes, boxesFor(balls));
  EXPECT_EQ(game.at("shared").at("totalThrowsVal").get<int>(), static_cast<int>(balls.size()));
  fs::remove_all(dir);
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
