// The saved data: what a fresh installation reads, and values that survive a restart through
// the controller's load and save operations on a real store file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Widgets.h"
#include "storage/PrefKeys.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using keglaro::mainScript;

// One run of the game as far as the saved data goes: a scene with a store file, the controller
// on the ball and the four name fields of the enter-names screen.
struct GameRun {
  // Declared first, so it is destroyed last: the scene in it owns the controller and the name
  // fields that the raw pointers refer to.
  kgtest::SceneFixture fixture;
  std::unique_ptr<kg::Prefs> prefs;
  mainScript* controller = nullptr;

  // Builds one run in the order the controller needs. The statics are reset first because they
  // outlive a run within the test process; without that, a value left in memory could pass for one
  // read from the file. The seed fixes the random draws, and the store is in the services before
  // the controller exists.
  GameRun(const fs::path& file, std::uint64_t seed = 7) {
    mainScript::resetStatics();
    fixture.random.reseed(seed);
    prefs = std::make_unique<kg::Prefs>(file.string());
    // The services get only a plain pointer; this struct keeps ownership of the store.
    fixture.services.prefs = prefs.get();
    controller = &fixture.scene.createObject("ball").addComponent<mainScript>();
    kg::GameObject& names = fixture.scene.createObject("EnterName", nullptr, true);
    for (std::size_t slot = 0; slot < 4; ++slot)
      controller->enterNamePlayerTexts[slot] =
          &fixture.scene.createObject("NamePlayer" + std::to_string(slot + 1), &names, true)
               .addComponent<kg::InputField>();
  }
  mainScript& m() { return *controller; }
};

using Storage = kgtest::StoreTest;

TEST_F(Storage, AFreshInstallationReadsTheDefaults) {
  GameRun run(store());
  mainScript& m = run.m();
  m.loadSavedData();

  EXPECT_EQ(mainScript::startupCounter, 1);
  // The fallback of -1 tells a missing key from a stored one, so this passes only if the load
  // itself wrote the 1.
  EXPECT_EQ(run.prefs->getInt("startupCounter", -1), 1) << "the counter is written back at once";
  EXPECT_EQ(m.playerNames, (std::array<std::string, 4>{"Player 1", "Player 2", "Player 3", "Player 4"}));
  EXPECT_TRUE(mainScript::soundEnabled);
  EXPECT_FLOAT_EQ(mainScript::musicVol, 0.55f);
  EXPECT_TRUE(m.spinAfterThrow);
  for (int value :
       {mainScript::totalSparesVal, mainScript::totalStrikesVal, mainScript::totalThrowsVal,
        mainScript::totalGamesPlayed, mainScript::totalScore, mainScript::bestScore, mainScript::totalTimePlayed})
    EXPECT_EQ(value, 0);
  EXPECT_EQ(mainScript::averageScore, "- -");
  EXPECT_EQ(mainScript::totalTimeFormated, "- -");
  EXPECT_EQ(m.curSelectedBall[0], 0);
  // Only slot 0 has a fixed default ball. The other three are drawn at random, so the test can
  // hold them to the range 0 to 7 but not to a value.
  for (std::size_t slot = 1; slot < 4; ++slot) {
    EXPECT_GE(m.curSelectedBall[slot], 0);
    EXPECT_LE(m.curSelectedBall[slot], 7);
  }
  EXPECT_EQ(m.ballSelectionGroup, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(m.randomBallEnabled, (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_TRUE(mainScript::randomAlleyEnabled);
  EXPECT_EQ(m.selectedGround, 0);
  EXPECT_EQ(m.selectedMask, 0);
  EXPECT_EQ(m.highscoresArray, (std::array<int, 5>{0, 0, 0, 0, 0}));
  for (const std::string& name : m.highscoresNamesArray) EXPECT_EQ(name, "Player");
  EXPECT_FALSE(run.prefs->hasKey("highscoresVal0")) << "loading writes nothing but the start counter";
  EXPECT_FALSE(run.prefs->hasKey("playerName0"));
}

// Each seed gets its own empty store, so no run can read a ball that another one left. One value
// for all twelve seeds would mean that the default is a constant instead of a draw. The seeds are
// fixed, so the outcome is the same at every test run.
TEST_F(Storage, AnUnstoredBallOfSlotsOneToThreeIsDrawnAtEveryRead) {
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    GameRun run(dir_ / ("prefs" + std::to_string(seed) + ".db"), seed);
    run.m().loadSavedData();
    seen.insert(run.m().curSelectedBall[2]);
    EXPECT_EQ(run.m().curSelectedBall[0], 0);
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(Storage, ValuesSurviveARestart) {
  {
    // The inner block destroys this run, and its store with it, before the second run opens the
    // same file. What the second run sees must therefore have come from the file.
    GameRun run(store());
    mainScript& m = run.m();
    m.loadSavedData();
    // Saving trims the blanks, tabs and line ends around a name. The last entry is nothing but
    // spaces and becomes an empty name, which must be stored as such and not come back as \"Player
    // 4\".
    const char* typed[] = {"  Ana ", "Bo", "\tCy\n", "   "};
    for (std::size_t slot = 0; slot < 4; ++slot) m.enterNamePlayerTexts[slot]->setText(typed[slot]);
    m.savePlayersData();
    EXPECT_EQ(m.playerNames, (std::array<std::string, 4>{"Ana", "Bo", "Cy", ""}));

    mainScript::soundEnabled = false;
    mainScript::musicVol = 0.25f;
    m.spinAfterThrow = false;
    m.saveSettings();

    // Values other parts of the game store one key at a time.
    kg::Prefs& p = *run.prefs;
    // The load derives its texts from these numbers: 251 points in 2 games average 125.5, shown as
    // 125 with the fraction dropped, and 3725 seconds are 3600 + 2 * 60 + 5, shown as 1h 2m 5s.
    p.setInt(keglaro::keys::totalGamesPlayed, 2);
    p.setInt(keglaro::keys::totalScore, 251);
    p.setInt(keglaro::keys::bestScore, 151);
    p.setInt(keglaro::keys::totalTimePlayed, 3725);
    // Outside the 0 to 7 of a random draw, so reading 13 back proves that the stored ball was
    // used.
    p.setInt(keglaro::keys::curSelectedBall(2), 13);
    p.setInt(keglaro::keys::ballSelectionGroup(2), 1);
    p.setInt(keglaro::keys::randomBallEnabled(2), 0);
    keglaro::keys::write(p, keglaro::keys::randomAlleyEnabled, false);
    p.setInt(keglaro::keys::selectedGround, 2);
    p.setInt(keglaro::keys::selectedMask, 1);
    p.setString(keglaro::keys::highscoresName(0), "Ana");
    p.setInt(keglaro::keys::highscoresVal(0), 151);
  }
  // Another seed than the first run's, so a random default cannot repeat an earlier draw and look
  // like a stored value.
  GameRun again(store(), 99);
  mainScript& m = again.m();
  m.loadSavedData();
  EXPECT_EQ(mainScript::startupCounter, 2);
  EXPECT_EQ(m.playerNames, (std::array<std::string, 4>{"Ana", "Bo", "Cy", ""})) << "a blank name is stored too";
  EXPECT_FALSE(mainScript::soundEnabled);
  EXPECT_FLOAT_EQ(mainScript::musicVol, 0.25f);
  EXPECT_FALSE(m.spinAfterThrow);
  EXPECT_EQ(again.prefs->getInt("soundEnabled", -1), 0) << "flags are stored as 0 and 1";
  EXPECT_EQ(mainScript::averageScore, "125");
  EXPECT_EQ(mainScript::bestScore, 151);
  EXPECT_EQ(mainScript::totalTimeFormated, "1h 2m 5s");
  EXPECT_EQ(m.curSelectedBall[2], 13);
  EXPECT_EQ(m.ballSelectionGroup[2], 1);
  EXPECT_EQ(m.randomBallEnabled[2], 0);
  EXPECT_FALSE(mainScript::randomAlleyEnabled);
  EXPECT_EQ(m.selectedGround, 2);
  EXPECT_EQ(m.selectedMask, 1);
  EXPECT_EQ(m.highscoresNamesArray[0], "Ana");
  EXPECT_EQ(m.highscoresArray[0], 151);
  EXPECT_EQ(m.highscoresNamesArray[1], "Player");
}

TEST_F(Storage, BadStoredValuesFallBackWithAWarning) {
  {
    // Written straight to the store, without a controller, and closed at the end of the block so
    // that the run below opens a finished file.
    kg::Prefs p(store().string());
    // The number of games is left unstored and reads as 0, so there is nothing to divide by and
    // the average must stay at its placeholder.
    p.setInt(keglaro::keys::totalScore, 40);  // a score without a game
    p.setInt(keglaro::keys::curSelectedBall(0), 99);
    p.setInt(keglaro::keys::ballSelectionGroup(1), -3);
    p.setInt(keglaro::keys::soundEnabled, 7);  // only 1 is true
  }
  GameRun run(store());
  run.m().loadSavedData();
  EXPECT_EQ(mainScript::averageScore, "- -");
  EXPECT_EQ(run.m().curSelectedBall[0], 0);
  EXPECT_EQ(run.m().ballSelectionGroup[1], 0);
  EXPECT_FALSE(mainScript::soundEnabled);
}

// Choosing the player count on the menus, with the name fields of the enter-names screen.
class MatchSetup : public Storage {};

// Choosing the player count does two separate things: it replaces blank names by \"Player N\" in
// all four slots, hidden ones included, and it shows only the fields in play. With two players, a
// tab in slot 3 still becomes \"Player 4\" although its field is hidden. Against the computer two
// players count but one field shows, since only one name is typed.
TEST_F(MatchSetup, FillsBlankNamesAndShowsTheFieldsInPlay) {
  struct Case {
    const char* name;
    int mode;
    int players;
    std::array<std::string, 4> before, after;
    std::array<bool, 4> shown;
  };
  const Case cases[] = {
      {"three players, slot 1 blank",
       mainScript::NORMAL,
       3,
       {"Ana", "", "Cy", "Di"},
       {"Ana", "Player 2", "Cy", "Di"},
       {true, true, true, false}},
      {"spaces only count as blank, hidden slots too",
       mainScript::NORMAL,
       2,
       {" ", "Bo", "Cy", "\t"},
       {"Player 1", "Bo", "Cy", "Player 4"},
       {true, true, false, false}},
      {"against the computer only the first field",
       mainScript::VS_CPU,
       2,
       {"Ana", "Bo", "Cy", "Di"},
       {"Ana", "Bo", "Cy", "Di"},
       {true, false, false, false}},
      {"one player",
       mainScript::NORMAL,
       1,
       {"Ana", "Bo", "Cy", "Di"},
       {"Ana", "Bo", "Cy", "Di"},
       {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun run(dir_ / (std::string(c.name) + ".db"));
    mainScript& m = run.m();
    m.playerNames = c.before;
    // Names and fields start out equal, so the result does not depend on which of the two is read
    // for the blank check.
    for (std::size_t slot = 0; slot < 4; ++slot) m.enterNamePlayerTexts[slot]->setText(c.before[slot]);
    // The mode is set before the count because the fields to show depend on both: two players show
    // two fields in a normal match and one against the computer.
    m.setGameMode(c.mode);
    m.setPlayerCount(c.players);
    EXPECT_EQ(m.playerCount, c.players);
    EXPECT_EQ(m.playerNames, c.after);
    for (std::size_t slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(m.enterNamePlayerTexts[slot]->text(), c.after[slot]) << "field " << slot;
      EXPECT_EQ(m.enterNamePlayerTexts[slot]->gameObject().activeSelf(), c.shown[slot]) << "field " << slot;
    }
  }
}

}  // namespace
