// The match history: what a split is, the statistics a set of known games gives, the stored
// form and its refusals, the CSV, and a store that is old, damaged or reopened.
#include "storage/MatchHistory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <sstream>

#include "platform/prefs/Prefs.h"
#include "platform/prefs/RecordTable.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"
#include "ui/scorePlot.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace keglaro::history {
namespace {

PinMask pins(std::initializer_list<int> numbers) {
  PinMask m = 0;
  for (int n : numbers) m |= static_cast<PinMask>(1u << (n - 1));
  return m;
}

TEST(History, SplitsAreToldFromOtherLeaves) {
  struct Case {
    std::initializer_list<int> standing;
    bool split;
  };
  const Case cases[] = {
      {{7, 10}, true},  {{4, 6}, true},     {{5, 7}, true},     {{4, 7, 10}, true}, {{3, 10}, true},
      {{8, 10}, true},  {{6, 8, 10}, true}, {{5, 6}, true},     {{2, 8}, false},    {{6, 10}, false},
      {{2, 4, 5}, false}, {{10}, false},    {{1, 7, 10}, false}, {{3, 5, 6, 9}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    PinMask m = 0;
    for (int n : c.standing) m |= static_cast<PinMask>(1u << (n - 1));
    EXPECT_EQ(isSplit(m), c.split) << "leave of " << c.standing.size() << " pins, first "
                                   << (c.standing.size() ? *c.standing.begin() : 0);
  }
}

// A frame from the pins each ball left standing.
Frame frame(std::initializer_list<PinMask> afters) {
  Frame f;
  PinMask before = kFullRack;
  for (PinMask after : afters) {
    Ball b;
    b.standingBefore = before;
    b.standingAfter = after;
    b.pinsDown = std::popcount(static_cast<unsigned>(before)) - std::popcount(static_cast<unsigned>(after));
    f.balls.push_back(b);
    before = after == 0 ? kFullRack : after;
  }
  return f;
}

// One game: strike; 9 and the 10-pin converted; 7-10 split missed; 8 open (1-2 left, 1 left);
// strike; single 7-pin missed; gutter-ish 0 then spare; strike; 9 and miss; tenth: X X 9.
PlayerGame knownGame() {
  PlayerGame p;
  p.name = "Ann, \"the hook\"";
  p.total = 123;
  p.frames[0] = frame({0});
  p.frames[1] = frame({pins({10}), 0});
  p.frames[2] = frame({pins({7, 10}), pins({7})});
  p.frames[3] = frame({pins({1, 2}), pins({1})});
  p.frames[4] = frame({0});
  p.frames[5] = frame({pins({7}), pins({7})});
  p.frames[6] = frame({kFullRack, 0});
  p.frames[7] = frame({0});
  p.frames[8] = frame({pins({10}), pins({10})});
  p.frames[9] = frame({0, 0, pins({4})});
  return p;
}

TEST(History, StatisticsOfAKnownGameEqualAHandCount) {
  MatchRecord m;
  m.players = {knownGame()};
  PlayerGame cpu = knownGame();
  cpu.computer = true;  // the computer's games never count
  m.players.push_back(cpu);
  const Statistics s = computeStatistics({m, m});

  EXPECT_EQ(s.games, 2);
  // First balls per game: frames 1-9 (9) + the tenth's three full racks = 12; strikes 3 + 2 = 5.
  EXPECT_EQ(s.firstBalls, 24);
  EXPECT_EQ(s.strikes, 10);
  // Pins on first balls per game: 10+9+8+8+10+9+0+10+9+10+10+9 = 102.
  EXPECT_DOUBLE_EQ(s.firstBallAverage, 102.0 / 12.0);
  // Chances per game: frames 2, 3, 4, 6, 7, 9 = 6, converted 2 and 7; singles 2, 6, 9 (10, 7, 10)
  // of which 1 made; the 7-10 split missed. The tenth's last ball leaves 4 with no ball after it.
  EXPECT_EQ(s.spareChances, 12);
  EXPECT_EQ(s.spares, 4);
  EXPECT_EQ(s.singlePinChances, 6);
  EXPECT_EQ(s.singlePinSpares, 2);
  EXPECT_EQ(s.splitChances, 2);
  EXPECT_EQ(s.splitsConverted, 0);
  EXPECT_EQ(s.openFrames, 8);  // frames 3, 4, 6, 9
  EXPECT_NEAR(s.strikePercent(), 100.0 * 5 / 12, 1e-9);
  EXPECT_NEAR(s.openFramesPerGame(), 4.0, 1e-9);
  EXPECT_EQ(s.leaves, 14);
  // Leaves per game: 7 (frames 2, 3, 4, 6, 7, 9 and the tenth's last). Pin 10 stood in 4 of them
  // (10, 7-10, the full rack, 10), pin 7 in 3 (7-10, 7, the full rack).
  EXPECT_NEAR(s.leftShare[9], 4.0 / 7.0, 1e-9);
  EXPECT_NEAR(s.leftShare[6], 3.0 / 7.0, 1e-9);
  EXPECT_EQ(s.recentScores, (std::vector<int>{123, 123}));
}

TEST(History, TheTrendKeepsTheLastScoresWithTheirRunningAverage) {
  std::vector<MatchRecord> matches;
  for (int k = 0; k < 60; ++k) {
    MatchRecord m;
    PlayerGame p;
    p.total = k;
    m.players = {p};
    matches.push_back(m);
  }
  const Statistics s = computeStatistics(matches);
  ASSERT_EQ(s.recentScores.size(), 50u);
  EXPECT_EQ(s.recentScores.front(), 10);
  EXPECT_EQ(s.recentScores.back(), 59);
  EXPECT_DOUBLE_EQ(s.runningAverage.front(), 10.0);
  EXPECT_DOUBLE_EQ(s.runningAverage.back(), 34.5);
}

TEST(History, TheStoredFormRoundTripsAndRefusesWhatNoGameCanHold) {
  MatchRecord m;
  m.date = 1766600000;
  m.mode = 1;
  m.ground = 2;
  m.mask = 3;
  m.players = {knownGame()};
  const std::optional<MatchRecord> back = parse(toJson(m));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(toJson(*back), toJson(m));
  EXPECT_EQ(back->players[0].name, m.players[0].name);

  const std::string good = toJson(m);
  const std::string bad[] = {
      "", "{", "[]", "{\"date\":1}", R"({"date":1,"mode":7,"players":[]})",
      R"({"date":1,"mode":0,"players":[{"name":"a","total":400,"frames":[[],[],[],[],[],[],[],[],[],[]]}]})",
      R"({"date":1,"mode":0,"players":[{"name":"a","total":0,"frames":[[]]}]})",
      // 5 pins down but only one pin gone from the rack
      R"({"date":1,"mode":0,"players":[{"name":"a","total":0,"frames":[[[5,1022,1023]],[],[],[],[],[],[],[],[],[]]}]})",
      // a pin standing after the ball that was not standing before it
      R"({"date":1,"mode":0,"players":[{"name":"a","total":0,"frames":[[[0,3,1]],[],[],[],[],[],[],[],[],[]]}]})",
  };
  for (const std::string& body : bad) EXPECT_FALSE(parse(body).has_value()) << body;
  EXPECT_TRUE(parse(good).has_value());
}

TEST(History, TheCsvHasOneLinePerBallAndQuotesNames) {
  MatchRecord m;
  m.date = 42;
  m.players = {knownGame()};
  const std::string csv = toCsv({m});
  std::istringstream in(csv);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  // 1+2+2+2+1+2+2+1+2+3 balls and the header.
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], "date,mode,player,computer,frame,ball,pins_down,standing_before,standing_after");
  EXPECT_EQ(lines[1], "42,0,\"Ann, \"\"the hook\"\"\",0,1,1,10,1 2 3 4 5 6 7 8 9 10,");
  EXPECT_EQ(lines[4], "42,0,\"Ann, \"\"the hook\"\"\",0,3,1,8,1 2 3 4 5 6 7 8 9 10,7 10");
}

using HistoryStore = kgtest::StoreTest;

TEST_F(HistoryStore, MatchesSurviveAReopenBesideTheKeysOfAnOlderStore) {
  {
    kg::Prefs prefs(store().string());  // an older game's store: keys only
    prefs.setInt("totalGamesPlayed", 7);
  }
  MatchRecord m;
  m.date = 5;
  m.players = {knownGame()};
  {
    MatchHistory h(store().string());
    EXPECT_FALSE(h.recoveredFromDamage());
    EXPECT_EQ(h.size(), 0);
    EXPECT_TRUE(h.record(m));
    EXPECT_TRUE(h.record(m));
  }
  MatchHistory again(store().string());
  ASSERT_EQ(again.all().size(), 2u);
  EXPECT_EQ(toJson(again.all()[1]), toJson(m));
  kg::Prefs prefs(store().string());
  EXPECT_EQ(prefs.getInt("totalGamesPlayed"), 7);
  const std::optional<std::string> csv = again.exportCsv(dir_.string());
  ASSERT_TRUE(csv.has_value());
  std::ifstream file(*csv);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, toCsv(again.all()));
}

// Puts a table of the wrong shape (or with a trigger that refuses writes) where the history lives.
void plant(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(HistoryStore, ADamagedHistoryTableIsSetAsideAndTheKeysKept) {
  const char* plants[] = {
      "CREATE TABLE match_history(x TEXT)",
      "CREATE TABLE match_history(id INTEGER PRIMARY KEY, created INTEGER, body TEXT);"
      "CREATE TRIGGER no BEFORE INSERT ON match_history BEGIN SELECT RAISE(ABORT, 'no'); END",
  };
  for (const char* sql : plants) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    {
      kg::Prefs prefs(store().string());
      prefs.setString("playerName0", "Ann");
    }
    plant(store().string(), sql);
    MatchRecord m;
    m.players = {knownGame()};
    {
      kg::setLogLevel(kg::LogLevel::Error);
      MatchHistory h(store().string());
      kg::setLogLevel(kg::LogLevel::Warning);
      EXPECT_TRUE(h.recoveredFromDamage()) << sql;
      EXPECT_TRUE(h.record(m)) << sql;
      EXPECT_EQ(h.size(), 1) << sql;
    }
    kg::Prefs prefs(store().string());
    EXPECT_EQ(prefs.getString("playerName0"), "Ann") << sql;
    EXPECT_FALSE(prefs.recoveredFromDamage()) << sql;
  }
}

TEST_F(HistoryStore, RowsOfAnOlderSchemaAreMigratedOnce) {
  {
    kg::RecordTable old(store().string(), "scores", 1);
    old.append("7", 1);
    old.append("x", 2);
  }
  int calls = 0;
  const auto migrate = [&](int from, const std::string& body) -> std::string {
    ++calls;
    EXPECT_EQ(from, 1);
    return body == "x" ? std::string() : "{\"score\":" + body + "}";
  };
  {
    kg::RecordTable t(store().string(), "scores", 2, migrate);
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t.readAll()[0].body, "{\"score\":7}");
  }
  kg::RecordTable t(store().string(), "scores", 2, migrate);
  EXPECT_EQ(calls, 2);  // not run again on the second open
  EXPECT_EQ(t.readLast(5).size(), 1u);
}

}  // namespace
}  // namespace keglaro::history

namespace keglaro {
namespace {

TEST(ScorePlot, PointsSitOnTheirScoresAndTheAxesAreLabelled) {
  kgtest::SceneFixture f;
  kg::GameObject& canvas = f.scene.createObject("Canvas", nullptr, true);
  canvas.requireRectTransform().setRootRect(kg::Rect{0, 0, 1080, 1920}, 0.5f);
  kg::GameObject& holder = f.scene.createObject("Plot", &canvas, true);
  kg::RectTransform& r = holder.requireRectTransform();
  r.sizeDelta = kg::Vec2(900, 500);
  scorePlot& plot = holder.addComponent<scorePlot>();

  plot.show({}, {});
  EXPECT_EQ(plot.pointCount(), 0);
  const std::vector<std::string> empty = plot.visibleTexts();
  EXPECT_NE(std::find(empty.begin(), empty.end(), "NO GAMES YET"), empty.end());

  plot.show({90, 150, 300}, {90, 120, 180});
  ASSERT_EQ(plot.pointCount(), 3);
  // The plotting area is the element less its margins; 0 lies on the x axis, 300 on the top line.
  const kg::Vec2 first = plot.scorePoint(0), last = plot.scorePoint(2), mid = plot.averagePoint(1);
  EXPECT_LT(first.x, last.x);
  EXPECT_NEAR((plot.scorePoint(1).y - first.y) / (last.y - first.y), 60.0 / 210.0, 1e-4);
  EXPECT_NEAR((mid.y - first.y) / (last.y - first.y), 30.0 / 210.0, 1e-4);
  EXPECT_NEAR(plot.scorePoint(1).x, (first.x + last.x) / 2, 1e-3);
  EXPECT_GT(first.x, 0);
  EXPECT_LT(last.x, 900);
  EXPECT_LT(last.y, 500);
  const std::vector<std::string> texts = plot.visibleTexts();
  for (const char* want : {"0", "100", "200", "300", "1", "3", "LAST 3 GAMES", "SCORE", "AVERAGE"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "NO GAMES YET"), texts.end());

  // Only the last fifty games are drawn.
  std::vector<int> many(70);
  for (int k = 0; k < 70; ++k) many[k] = k;
  plot.show(many, std::vector<double>(many.begin(), many.end()));
  EXPECT_EQ(plot.pointCount(), 50);
  EXPECT_LT(plot.scorePoint(0).y, plot.scorePoint(49).y);
}

}  // namespace
}  // namespace keglaro
