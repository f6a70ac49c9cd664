// The match history played through the controller: three matches whose balls are set on the
// deck and recorded by the game's own operations end up in the history ball for ball, the
// statistics equal a count made here, the CSV and the score plot agree, and a restart keeps it.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "storage/historyRecorder.h"
#include "support/GameFixture.h"
#include "ui/historyPanel.h"
#include "ui/scorePlot.h"

namespace {

using keglaro::mainScript;
using keglaro::history::PinMask;
namespace history = keglaro::history;

constexpr PinMask kFull = history::kFullRack;

PinMask pins(std::initializer_list<int> numbers) {
  PinMask m = 0;
  for (int n : numbers) m |= static_cast<PinMask>(1u << (n - 1));
  return m;
}

// One match of one player: for each ball, the pins standing after it.
using Match = std::vector<std::vector<PinMask>>;

// Nine and a spare every frame (the 10 left, then taken), a fill ball of nine.
Match spares() {
  Match m(10, {pins({10}), 0});
  m[9].push_back(pins({7}));
  return m;
}
// A strike, an open 7-10 split, a single pin missed, a gutter-then-spare, repeated; tenth X X X.
Match mixed() {
  Match m;
  for (int f = 0; f < 9; ++f) {
    switch (f % 4) {
      case 0: m.push_back({0}); break;
      case 1: m.push_back({pins({7, 10}), pins({7})}); break;
      case 2: m.push_back({pins({5}), pins({5})}); break;
      default: m.push_back({kFull, 0}); break;
    }
  }
  m.push_back({0, 0, 0});
  return m;
}
// Open frames: 8 down leaving 4-6 (a split), then one more.
Match opens() {
  Match m(10, {pins({4, 6}), pins({6})});
  return m;
}

// Sets each ball's fallen pins on the deck and lets the controller record it, as the pin cycle
// does when it has counted the pins.
void bowl(kgtest::Game& game, const Match& match) {
  mainScript& ms = game.ms();
  for (const std::vector<PinMask>& frame : match) {
    for (PinMask after : frame) {
      ASSERT_FALSE(ms.bGameComplete);
      for (std::size_t pin = 0; pin < 10; ++pin) ms.fallenArray[pin] = (after >> pin) & 1u ? 0 : 1;
      ms.totalFallenPins = 10 - std::popcount(static_cast<unsigned>(after));
      game.call("resetBall");
      game.run(0.05f);
    }
  }
  ASSERT_TRUE(ms.bGameComplete);
}

// The figures counted here from the balls as thrown: strikes on fresh racks, spare chances
// after a first ball that left pins, single pins, splits (of these three matches: 7-10, 4-6).
struct Count {
  int firstBalls = 0, strikes = 0, chances = 0, spares = 0, singles = 0, singlesMade = 0, splits = 0;
  int balls = 0;
};
Count countOf(const std::vector<Match>& matches) {
  Count c;
  for (const Match& m : matches) {
    for (std::size_t f = 0; f < m.size(); ++f) {
      const std::vector<PinMask>& b = m[f];
      c.balls += static_cast<int>(b.size());
      for (std::size_t k = 0; k < b.size(); ++k) {
        const bool fresh = k == 0 || (f == 9 && b[k - 1] == 0);
        if (!fresh) continue;
        ++c.firstBalls;
        if (b[k] == 0) {
          ++c.strikes;
          continue;
        }
        if (k + 1 >= b.size()) continue;
        ++c.chances;
        const bool made = b[k + 1] == 0;
        c.spares += made;
        if (std::popcount(static_cast<unsigned>(b[k])) == 1) {
          ++c.singles;
          c.singlesMade += made;
        }
        if (b[k] == pins({7, 10}) || b[k] == pins({4, 6})) ++c.splits;
      }
    }
  }
  return c;
}

TEST(HistoryPlay, ThreeMatchesAreKeptBallForBallAndCountedAsTheyWereBowled) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("keglaro-history-" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);
  const std::vector<Match> matches = {spares(), mixed(), opens()};
  std::vector<int> totals;
  {
    kgtest::Game game({.dataDir = dir});
    for (const Match& m : matches) {
      kgtest::startMatch(game);
      bowl(game, m);
      if (HasFatalFailure()) return;
      totals.push_back(game.ms().runningTotalScoreArray[0][9]);
      game.call("quitToMainMenu");
      game.run(1.0f);
    }
    EXPECT_EQ(totals[0], 190);  // nine and a spare every frame, a nine to fill
    EXPECT_EQ(totals[2], 90);   // nine in every frame

    // A match with the short-match mode on is not kept.
    kgtest::startMatch(game);
    game.ms().CHEAT_ENABLED = true;
    for (int ball = 0; ball < 3 && !game.ms().bGameComplete; ++ball) {
      game.ms().fallenArray = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
      game.ms().totalFallenPins = 10;
      game.call("resetBall");
      game.run(0.05f);
    }
    EXPECT_TRUE(game.ms().bGameComplete);
    game.call("quitToMainMenu");
    game.run(1.0f);
  }

  kgtest::Game game({.dataDir = dir});
  game.run(1.0f);
  keglaro::historyRecorder* recorder = keglaro::historyRecorder::instance;
  ASSERT_NE(recorder, nullptr);
  const std::vector<history::MatchRecord> kept = recorder->store()->all();
  ASSERT_EQ(kept.size(), 3u) << "the three matches survive a restart, the short one was never kept";
  for (std::size_t m = 0; m < kept.size(); ++m) {
    ASSERT_EQ(kept[m].players.size(), 1u);
    EXPECT_EQ(kept[m].players[0].total, totals[m]);
    for (std::size_t f = 0; f < 10; ++f) {
      const auto& balls = kept[m].players[0].frames[f].balls;
      ASSERT_EQ(balls.size(), matches[m][f].size()) << "match " << m << " frame " << f;
      for (std::size_t b = 0; b < balls.size(); ++b) {
        EXPECT_EQ(balls[b].standingAfter, matches[m][f][b]) << "match " << m << " frame " << f << " ball " << b;
      }
    }
  }

  const Count want = countOf(matches);
  const history::Statistics s = recorder->statistics();
  EXPECT_EQ(s.games, 3);
  EXPECT_EQ(s.firstBalls, want.firstBalls);
  EXPECT_EQ(s.strikes, want.strikes);
  EXPECT_EQ(s.spareChances, want.chances);
  EXPECT_EQ(s.spares, want.spares);
  EXPECT_EQ(s.singlePinChances, want.singles);
  EXPECT_EQ(s.singlePinSpares, want.singlesMade);
  EXPECT_EQ(s.splitChances, want.splits);
  EXPECT_EQ(s.recentScores, totals);

  // The CSV: a header and one line per ball.
  const std::string csv = recorder->exportCsv();
  ASSERT_FALSE(csv.empty());
  std::ifstream in(csv);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, want.balls + 1);

  // The statistics screen's MORE panel shows the same.
  game.play("0.1 tap Canvas/MainMenu/StatsBtn\n");
  game.run(1.5f);
  ASSERT_EQ(mainScript::curScreen, "Stats");
  game.play("0.1 tap Canvas/Stats/HistoryBtn\n");
  game.run(0.5f);
  auto& panel = game.scene().find("Canvas/Stats/History").requireComponent<keglaro::historyPanel>();
  ASSERT_TRUE(panel.panelOpen());
  auto& plot = game.scene().find("Canvas/Stats/History/Panel/Plot").requireComponent<keglaro::scorePlot>();
  EXPECT_EQ(plot.pointCount(), 3);
  const std::string strikeText = panel.figureText(1);
  EXPECT_NE(strikeText.find("(" + std::to_string(want.strikes) + "/" + std::to_string(want.firstBalls) + ")"),
            std::string::npos)
      << strikeText;
  game.play("0.1 tap Canvas/Stats/History/Panel/ExportBtn\n");
  game.run(0.3f);
  EXPECT_NE(game.scene().find("Canvas/Stats/History/Panel/ExportText").requireComponent<kg::Text>().text.find("SAVED TO"),
            std::string::npos);
  game.play("0.1 key escape\n");
  game.run(1.5f);
  EXPECT_EQ(mainScript::curScreen, "MainMenu");
  EXPECT_FALSE(panel.panelOpen()) << "the panel closes with the statistics";
  std::filesystem::remove_all(dir);
}

}  // namespace
