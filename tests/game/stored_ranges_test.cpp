// Stored numbers outside what the game can have written (a file edited by hand, an older or
// damaged copy) are clamped or replaced by their defaults when the game reads them.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <limits>

#include "platform/prefs/Prefs.h"
#include "storage/PrefKeys.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using keglaro::mainScript;
namespace keys = keglaro::keys;

TEST(StoredRanges, NumbersOutsideTheirRangeAreClampedOrDefaulted) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-ranges-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    kg::Prefs prefs((dir / "prefs.db").string());
    prefs.setFloat(keys::musicVol, 7.5f);
    prefs.setInt(keys::startupCounter, INT_MAX);  // one more would overflow
    prefs.setInt(keys::totalThrowsVal, -5);
    prefs.setInt(keys::totalStrikesVal, INT_MAX);
    prefs.setInt(keys::bestScore, 999);
    prefs.setInt(keys::highscoresVal(0), -1);
    prefs.setInt(keys::randomBallEnabled(1), 5);
  }
  {
    kgtest::Game game({.dataDir = dir.string()});
    game.run(0.1f);
    EXPECT_FLOAT_EQ(mainScript::musicVol, 1.0f);
    EXPECT_EQ(mainScript::startupCounter, 1'000'000'001);
    EXPECT_EQ(mainScript::totalThrowsVal, 0);
    EXPECT_EQ(mainScript::totalStrikesVal, 1'000'000'000);
    EXPECT_EQ(mainScript::bestScore, 300);
    EXPECT_EQ(game.ms().highscoresArray[0], 0);
    EXPECT_EQ(game.ms().randomBallEnabled[1], 1);
    // A throw adds to the clamped counter without overflowing.
    kgtest::startMatch(game);
    game.play("0 swipe 540 300 560 1000 0.15\n");
    EXPECT_TRUE(game.runUntil([&] { return game.ms().shotStarted; }, 2.0f));
    EXPECT_EQ(mainScript::totalThrowsVal, 1);
  }
  {
    kg::Prefs prefs((dir / "prefs.db").string());
    prefs.setFloat(keys::musicVol, -std::numeric_limits<float>::infinity());
  }
  {
    kgtest::Game game({.dataDir = dir.string()});
    game.run(0.1f);
    EXPECT_FLOAT_EQ(mainScript::musicVol, keys::musicVol.def);
  }
  fs::remove_all(dir);
}

}  // namespace
