// The end of a match on the real scene: the result panel of each mode, the statistics, the
// high-score table and its reset; leaving a match at any moment of the shot cycle; the computer
// opponent's throw; the term banner; the pins that are down; and the names typed for a match.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/EventLog.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Widgets.h"
#include "platform/audio/AudioSource.h"
#include "presentation/musicPlayer.h"
#include "scoring/termScript.h"
#include "storage/PrefKeys.h"
#include "support/GameFixture.h"

namespace {

using keglaro::mainScript;
using kgtest::Game;

// Each test builds its own Game, calls handlers by name or plays scripted swipes and taps, lets
// game time pass, and then reads mainScript's fields, the widgets, the event log and the stored
// preferences. Some tests reach their state by playing; others write the score sheet, turn or pin
// state by hand and call the next step directly. Records and the current screen are static members
// of mainScript, yet the result-panel cases expect one game played each time, so a new Game has to
// begin with the counters at zero.
kg::Prefs& prefsOf(Game& game) { return *game.scene().services().prefs; }

// Mode and player count are set before the start handler is called. The handlers take their
// argument as text, hence the conversions.
void startMode(Game& game, int mode, int players) {
  game.run(0.6f);
  game.call("setGameMode", std::to_string(mode));
  game.call("setPlayerCount", std::to_string(players));
  game.call("onClickStartGameBtn");
  game.run(0.2f);
}

TEST(MatchEnd, EachModeShowsItsResultPanel) {
  struct Case {
    const char* name;
    int mode, players;
    std::vector<int> totals;
    int winner;
    const char* panel;
    bool particles;
  };
  // A draw follows from equal totals of two slots, not from the winner index: both tie rows pass
  // winner 1 and still expect Draw. With three players a tie for first place is no draw, so 120,
  // 150, 150 with winner 2 expects the PassNPlay panel.
  const Case cases[] = {
      {"one player", mainScript::NORMAL, 1, {145}, 0, "SinglePlayer", true},
      {"computer beaten", mainScript::VS_CPU, 2, {150, 120}, 0, "VsCPU", true},
      {"computer wins", mainScript::VS_CPU, 2, {120, 150}, 1, "VsCPU", false},
      {"draw with the computer", mainScript::VS_CPU, 2, {133, 133}, 1, "Draw", true},
      {"two players tie", mainScript::NORMAL, 2, {90, 90}, 1, "Draw", true},
      {"three players", mainScript::NORMAL, 3, {120, 150, 150}, 2, "PassNPlay", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    startMode(game, c.mode, c.players);
    game.ms().playerNames = {"Ann", "Bo", "Cy", "Di"};
    kgtest::finishMatchWith(game, c.totals, c.winner);
    mainScript& ms = game.ms();
    // Checking all four panels both ways proves that the right one is shown and that the other
    // three are hidden.
    for (const char* panel : {"Draw", "SinglePlayer", "VsCPU", "PassNPlay"})
      EXPECT_EQ(game.scene().find(std::string("Canvas/GameOver/Panels/") + panel).activeSelf(),
                std::string(panel) == c.panel)
          << panel;
    EXPECT_EQ(ms.gameOverParticleParent->activeSelf(), c.particles);
    // The music stops and stays off; the jingle plays.
    EXPECT_FALSE(ms.musicAudioSource->isPlaying());
    // Stopping the source is not enough, because an idle source is given the next track while
    // music is on; this flag has to be off as well.
    EXPECT_FALSE(keglaro::musicPlayer::playNextTrack);
    const auto sounds = game.app().events().ofKind("sound");
    // An assert, because back() on an empty list is undefined.
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().text, "Sounds/keglaro3-music3-outro-sounds");
    if (std::string(c.panel) == "VsCPU") {
      EXPECT_EQ(ms.gameOverVsCPUP1NameText->text, "Ann");
      EXPECT_EQ(ms.gameOverVsCPUScoreP1Text->text, std::to_string(c.totals[0]));
      EXPECT_EQ(ms.gameOverVsCPUScoreP2Text->text, std::to_string(c.totals[1]));
      // Slot 1 is called Bo in playerNames, but the computer's win must be shown as CPU.
      EXPECT_EQ(ms.gameOverVsCPUWinnerNameText->text, c.totals[0] > c.totals[1] ? "Ann" : "CPU");
    }
    if (std::string(c.panel) == "PassNPlay") {
      // The list runs from high to low, and the tied Bo and Cy keep their slot order. The winner's
      // name comes from the winner index 2, so it is Cy although Bo heads the list.
      EXPECT_EQ(ms.gameOverPassNPlayAllScoresText->text, "Bo :  150\nCy :  150\nAnn :  120");
      EXPECT_EQ(ms.gameOverPassNPlayNameText->text, "Cy");
    }
    if (c.players == 1) {
      EXPECT_EQ(ms.gameOverSinglePlayerScoreText->text, "145");
    }
    // Every mode counts the game and slot 0's total; only one player enters the table.
    EXPECT_EQ(mainScript::totalGamesPlayed, 1);
    // Slot 0 counts even when another slot wins: for 120, 150, 150 the total, the best and the
    // average are all 120.
    EXPECT_EQ(mainScript::totalScore, c.totals[0]);
    EXPECT_EQ(mainScript::bestScore, c.totals[0]);
    EXPECT_EQ(mainScript::averageScore, std::to_string(c.totals[0]));
    EXPECT_EQ(prefsOf(game).getInt("totalGamesPlayed"), 1);
    EXPECT_EQ(ms.highscoresArray[0], c.players == 1 ? 145 : 0);
    // The buttons come 2.7 s after the screen.
    EXPECT_FALSE(ms.gameOverButtonsParent->activeSelf());
    // 2.6 s falls just short of the delay and 2.8 s just past it, so the pair of checks pins it
    // down from both sides.
    game.run(2.6f);
    EXPECT_FALSE(ms.gameOverButtonsParent->activeSelf());
    game.run(0.2f);
    EXPECT_TRUE(ms.gameOverButtonsParent->activeSelf());
    EXPECT_EQ(mainScript::curScreen, "GameOver");
  }
}

TEST(MatchEnd, TheNewBestBadgeAndTheStatsButton) {
  Game game;
  startMode(game, mainScript::NORMAL, 1);
  // Set after the start, this stands for a best from earlier matches: 145 must leave it alone and
  // 151 must replace it.
  mainScript::bestScore = 150;
  kgtest::finishMatchWith(game, {145});
  EXPECT_FALSE(game.ms().gameOverSPNewBestScore->activeSelf()) << "145 after a best of 150";
  EXPECT_EQ(mainScript::bestScore, 150);
  // The second match runs in the same Game, so the records add up: 145 + 151 = 296 over two games.
  game.call("startGame");
  game.run(0.5f);
  kgtest::finishMatchWith(game, {151});
  EXPECT_TRUE(game.ms().gameOverSPNewBestScore->activeSelf());
  EXPECT_EQ(mainScript::bestScore, 151);
  EXPECT_EQ(mainScript::averageScore, "148");  // (145 + 151) / 2, truncated
  // The tap has to wait for the buttons, which appear 2.7 s after the screen; a tap on a hidden
  // button is skipped.
  game.run(3.0f);
  game.play("0 tap Canvas/GameOver/ButtonsPlace/Buttons/StatsBtn\n");
  game.run(1.5f);
  EXPECT_EQ(mainScript::curScreen, "Stats");
  EXPECT_FALSE(game.ms().gameOverParticleParent->activeSelf());
}

TEST(MatchEnd, TheShortMatchModeRecordsNothing) {
  Game game;
  startMode(game, mainScript::NORMAL, 1);
  mainScript& ms = game.ms();
  ms.CHEAT_ENABLED = true;
  // The match is ended by hand: one total is written, the complete flag is set, and only then is
  // the end event called.
  ms.runningTotalScoreArray[0][0] = 9;  // one final frame, frame 10 still -1
  ms.bGameComplete = true;
  ms.gameCompleteEvent();
  EXPECT_EQ(mainScript::totalGamesPlayed, 0);
  EXPECT_EQ(mainScript::totalScore, 0);
  EXPECT_EQ(mainScript::averageScore, "- -");
  EXPECT_EQ(ms.highscoresArray[0], 0);
  // The key must be absent altogether; a stored zero would also mean that the table had been
  // written.
  EXPECT_FALSE(prefsOf(game).hasKey("highscoresVal0"));
  EXPECT_EQ(ms.gameOverSinglePlayerScoreText->text, "9") << "the last final total, not -1";
}

TEST(Records, HighScoresInsertInOrderAndSurviveTheStatsReset) {
  Game game;
  game.run(0.3f);
  mainScript& ms = game.ms();
  // Five scores fill the table, so the next one that enters pushes the last one out.
  for (int score : {200, 180, 180, 150, 120}) ms.saveHighScore("P" + std::to_string(score), score);
  // New lands at index 1, above both older 180s; the entries below move down one place with their
  // names, and P120 drops off the end.
  ms.saveHighScore("New", 180);
  EXPECT_EQ(std::vector<int>(ms.highscoresArray.begin(), ms.highscoresArray.end()),
            (std::vector<int>{200, 180, 180, 180, 150}));
  EXPECT_EQ(ms.highscoresNamesArray[1], "New") << "an equal score goes above";
  EXPECT_EQ(ms.highscoresNamesArray[4], "P150");
  ms.saveHighScore("Zero", 0);
  EXPECT_EQ(ms.highscoresArray[4], 150) << "0 never enters";
  EXPECT_EQ(ms.highScoreText->text, "P200 :  200\nNew :  180\nP180 :  180\nP180 :  180\nP150 :  150");

  // Values other than zero give the reset something to clear.
  mainScript::totalGamesPlayed = 3;
  mainScript::totalScore = 400;
  mainScript::totalThrowsVal = 50;
  ms.callbackResetStats();
  EXPECT_EQ(mainScript::averageScore, "- -");
  EXPECT_EQ(mainScript::totalTimeFormated, "- -");
  // The default of -1 tells a missing key from a stored zero: the reset must write zeros, not just
  // remove the keys.
  for (const auto& key : keglaro::keys::statistics) EXPECT_EQ(prefsOf(game).getInt(key.name, -1), 0) << key.name;
  EXPECT_EQ(prefsOf(game).getInt("highscoresVal0"), 200) << "the table is kept";

  // A damaged store with totals but no games shows no average.
  prefsOf(game).setInt("totalScore", 500);
  // Zero games would make the average a division by zero, so loading has to give the placeholder
  // text instead.
  prefsOf(game).setInt("totalGamesPlayed", 0);
  ms.loadSavedData();
  EXPECT_EQ(mainScript::averageScore, "- -");
  // 251 / 2 is 125.5, and the half is cut off rather than rounded up.
  EXPECT_EQ(mainScript::averageText(251, 2), "125");
}

TEST(Records, AnEmptyNameRefusedAtStartKeepsTheStoredNames) {
  Game game;
  game.run(0.5f);
  mainScript& ms = game.ms();
  // Written straight to the store, so a refused start that still saved the typed names would show
  // up as a changed value.
  prefsOf(game).setString("playerName1", "Bo");
  game.call("setGameMode", "0");
  game.call("setPlayerCount", "2");
  game.call("switchScreen", "EnterName");
  game.run(1.5f);
  // Spaces alone count as an empty name.
  ms.enterNamePlayerTexts[1]->setText("   ");
  game.call("onClickStartGameBtn");
  EXPECT_EQ(prefsOf(game).getString("playerName1"), "Bo");
  EXPECT_NE(mainScript::curScreen, "Help");
  // Looking again after 1.5 s catches a screen change that starts late.
  game.run(1.5f);
  EXPECT_NE(mainScript::curScreen, "Help") << "no match started";
}

// Leaving at three moments of a vs-computer match: nothing of it may run afterwards.
TEST(Leaving, NothingOfTheMatchRunsOnAfterItIsLeft) {
  struct Case {
    const char* name;
    std::function<bool(mainScript&)> moment;
  };
  // Each moment is a condition polled while the game runs; the match is left as soon as it holds.
  // The hand-over is recognised by its pending timer, and the computer's turn only counts before
  // its ball is thrown.
  const Case cases[] = {
      {"during the pin lift", [](mainScript& ms) { return ms.pinsUpDownAnimValue > 0.3f && ms.ballReachedEnd; }},
      {"during the hand-over", [](mainScript& ms) { return ms.isInvoking("scorecardHideInvoke"); }},
      {"during the computer's turn", [](mainScript& ms) { return ms.aiPlaying && !ms.shotStarted; }},
  };
  // A fresh rack is lowered behind the menu once the bar has swept (moveAllPinsDownInvoke and
  // the setter's return); nothing else of the pin deck or the match may run.
  const std::set<std::string> matchTimers = {
      "resetBall",           "gutterballSoundInvoke", "movePinSetterDownInvoke", "moveRemainingPinsUpInvoke",
      "moveRemainingPinsDownInvoke", "scorecardHideInvoke",   "bounceInvoke",            "zoomOutInvoke",
      "ShowInterstitialInvoke",      "showGameOverBtnsInvoke"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    kgtest::startMatch(game, 2, mainScript::VS_CPU);
    mainScript& ms = game.ms();
    ms.playerNames[0] = "Torvu";  // a strike, so the turn goes to the computer
    game.play("0 swipe 540 300 560 1000 0.15\n");
    ASSERT_TRUE(game.runUntil([&] { return c.moment(ms); }, 30.0f));
    // The time is taken just before quitting, so later entries in the log can be told from those
    // of the match itself.
    const float left = game.now();
    game.call("quitToMainMenu");
    // Timers left pending get 12 s to fire and appear in the log.
    game.run(12.0f);
    for (const auto& e : game.app().events().events()) {
      if (e.time <= left) continue;
      EXPECT_NE(e.kind, "throw") << e.text;
      EXPECT_NE(e.kind, "term") << e.text;
      EXPECT_NE(e.kind, "matchEnd") << e.text;
      if (e.kind == "timer" && matchTimers.count(e.text))
        ADD_FAILURE() << "timer " << e.text << " at " << e.time << " after leaving at " << left;
    }
    EXPECT_EQ(mainScript::curScreen, "MainMenu");
    EXPECT_FALSE(ms.aiPlaying);
    EXPECT_FALSE(ms.bGameComplete);
    EXPECT_EQ(ms.pinsUpDownAnimValue, 0.0f);
    EXPECT_FALSE(ms.bottomBlinkingTextObj->activeSelf());
    // Whether the match was left with pins lifted, fallen or standing, all ten must be back at
    // floor height.
    for (int pin = 0; pin < 10; ++pin) EXPECT_NEAR(ms.pinsArray[pin]->transform().position().y, 0.0f, 0.05f);

    // The next match starts clean and plays its first ball.
    game.call("startGame");
    // A swipe is refused while the pins are being handled, so the rack has to be down before the
    // first ball.
    game.runUntil([&] { return ms.pinsUpDownAnimValue == 0.0f && mainScript::curScreen == "InGame"; }, 5.0f);
    EXPECT_EQ(ms.throwNumber[0], 0);
    EXPECT_EQ(ms.currentTurn, 0);
    EXPECT_FALSE(ms.aiPlaying);
    game.play("0 swipe 540 300 560 1000 0.15\n");
    EXPECT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 2.0f));
  }
}

TEST(Leaving, TheMenuGetsItsStartUpViewBack) {
  kgtest::GameOptions tall;
  tall.width = 1080;
  tall.height = 2340;
  Game game(tall);
  kgtest::startMatch(game);
  mainScript& ms = game.ms();
  // Without a widened view on this screen the comparison below would prove little, so the test
  // stops here if it is missing.
  ASSERT_GT(ms.defaultFOV, 61.0f) << "a tall screen keeps the view as wide as on 9:16";
  game.call("quitToMainMenu");
  // Read without letting time pass, so the view must be back at once and not glide there.
  EXPECT_FLOAT_EQ(ms.cameraObjCamera->fieldOfView, ms.defaultFOV);
}

TEST(Computer, ThrowsItsOwnBallsAimingAtTheFirstStandingPin) {
  Game game;
  kgtest::startMatch(game, 2, mainScript::VS_CPU);
  mainScript& ms = game.ms();
  const int throwsBefore = mainScript::totalThrowsVal;
  // A second ball of the computer with pins 0 to 5 down.
  ms.currentTurn = 1;
  // Shots count from 0, so this is the second ball. With pins 0 to 5 down, pin 6 is the first one
  // standing.
  ms.curShot = 1;
  for (int pin = 0; pin < 6; ++pin) ms.fallenArray[pin] = 1;
  ms.startAiThrow();
  EXPECT_TRUE(ms.aiPlaying);
  EXPECT_EQ(ms.playerNameString, "CPU");
  EXPECT_TRUE(ms.bottomBlinkingTextObj->activeSelf());
  EXPECT_EQ(ms.bottomBlinkingTextText->text, "THINKING...");
  // Paused, it waits.
  game.scene().services().clock->setTimeScale(0.0f);
  // 3 s is longer than the whole wait before a throw, so a timer that ignored the pause would have
  // thrown by now.
  game.run(3.0f);
  EXPECT_FALSE(ms.shotStarted);
  game.scene().services().clock->setTimeScale(1.0f);
  // After 1.1 s of running time the ball is lined up with pin 6 but still held; by 2.3 s it has
  // been thrown.
  game.run(1.1f);
  EXPECT_FLOAT_EQ(ms.thisTransform->position().x, ms.pinsArray[6]->transform().position().x);
  EXPECT_FALSE(ms.shotStarted);
  game.run(1.2f);
  ASSERT_TRUE(ms.shotStarted);
  EXPECT_FALSE(ms.bottomBlinkingTextObj->activeSelf());
  EXPECT_EQ(mainScript::totalThrowsVal, throwsBefore) << "the computer's balls are not the player's throws";
  const auto throws = game.app().events().ofKind("throw");
  ASSERT_FALSE(throws.empty());
  EXPECT_NE(throws.back().text.find("slot 1 cpu"), std::string::npos) << throws.back().text;
}

TEST(Computer, FirstBallsStayInTheirRanges) {
  Game game;
  kgtest::startMatch(game, 2, mainScript::VS_CPU);
  mainScript& ms = game.ms();
  // The throws vary, so twelve are sampled. The shot flag, the shot number and the ball are reset
  // by hand each time instead of playing out the pin cycle.
  for (int k = 0; k < 12; ++k) {
    ms.shotStarted = false;
    ms.curShot = 0;
    ms.thisRigidbody->setVelocity(kg::Vec3(0.0f));
    ms.startAiThrow();
    game.run(1.05f);
    const float x = ms.thisTransform->position().x;
    EXPECT_LE(std::fabs(x), 1.7f);
    ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 1.5f));
    const kg::Vec3 v = ms.thisRigidbody->velocity();
    // The small extra margin only absorbs float rounding.
    EXPECT_LE(std::fabs(v.x), 0.6f + 1e-4f);
    EXPECT_GE(v.z, 50.0f);
    EXPECT_LE(v.z, 59.0f);
    EXPECT_EQ(v.z, std::floor(v.z)) << "a whole number of units a second";
    ms.thisTransform->setPosition(ms.ballStartPos);
  }
}

TEST(Terms, TheBannerSpringsInHoldsAndShrinksAway) {
  Game game;
  kgtest::startMatch(game);
  mainScript& ms = game.ms();
  keglaro::termScript& banner = *ms.termsScriptComp;
  // termToShow is static and picks the term, so it must be set before showTerm is called.
  keglaro::termScript::termToShow = 0;
  banner.showTerm();
  EXPECT_TRUE(ms.termDisplayObj->activeSelf());
  ASSERT_NE(banner.particleObjSystem, nullptr);
  EXPECT_TRUE(banner.particleObjSystem->isPlaying());
  float peak = 0;
  const float shown = game.now();
  float settled = -1, gone = -1;
  // Stepping one frame at a time finds the peak and both moments to within about 0.017 s. The 3 s
  // limit ends the loop if the banner never goes.
  while (game.now() - shown < 3.0f && gone < 0) {
    game.run(1 / 60.0f);
    peak = std::max(peak, banner.bounceActualSize);
    // The pending zoomOutInvoke timer marks the end of the spring; the hold and the shrinking fill
    // the time from about 0.98 s to 2.15 s.
    if (settled < 0 && ms.termsScriptComp->isInvoking("zoomOutInvoke")) settled = game.now() - shown;
    if (!ms.termDisplayObj->activeSelf()) gone = game.now() - shown;
  }
  EXPECT_NEAR(peak, 1.33f, 0.03f);
  EXPECT_NEAR(settled, 0.98f, 0.05f);
  EXPECT_NEAR(gone, 2.15f, 0.1f) << "a term lasts a little over 2 s";

  // The gutter term has no burst.
  banner.particleObjSystem->stop();
  // Stopped and emptied first, so that if the system plays afterwards, showTerm started it.
  banner.particleObjSystem->clear();
  keglaro::termScript::termToShow = 4;
  banner.showTerm();
  EXPECT_FALSE(banner.particleObjSystem->isPlaying());
  EXPECT_EQ(ms.termDisplayObj->requireComponent<kg::Image>().sprite, "Textures/Terms/4");
}

TEST(Pins, APinThatStaysUprightOutOfItsTriggerStands) {
  Game game;
  kgtest::startMatch(game);
  mainScript& ms = game.ms();
  // Pin 6 slides a little off its spot and stays upright: out of its fall trigger, not down.
  kg::Rigidbody& pin = *ms.pinsRigidbodyArray[6];
  const kg::Vec3 spot = ms.pinsArray[6]->transform().position();
  // The pin is put about 1.3 units away across the floor, with its rotation unchanged.
  ms.pinsArray[6]->transform().setPosition(spot + kg::Vec3(1.1f, 0.0f, 0.7f));
  game.run(0.5f);
  EXPECT_EQ(ms.fallenArray[6], 0);
  EXPECT_EQ(ms.totalFallenPins, 0);
  // Then it tips over: now it is down.
  ms.pinsArray[6]->transform().setEulerAngles({0, 0, 80});
  pin.setVelocity(kg::Vec3(0.0f));
  game.run(0.3f);
  EXPECT_EQ(ms.fallenArray[6], 1);
  EXPECT_EQ(ms.totalFallenPins, 1);
}

TEST(Pins, ABallInTheGutterBesideTheDeckIsAGutterBall) {
  for (float side : {-1.0f, 1.0f}) {
    Game game;
    kgtest::startMatch(game);
    mainScript& ms = game.ms();
    // Set by hand so that the placed ball counts as a thrown one. At x of -5 and 5 it lies in the
    // left and the right gutter.
    ms.shotStarted = true;
    ms.thisTransform->setPosition({side * 5.0f, 0.3f, 91.0f});
    ms.thisRigidbody->setVelocity({0.0f, 0.0f, 4.0f});
    game.run(0.3f);
    EXPECT_TRUE(ms.enteredGutterballTrigger) << "side " << side;
    EXPECT_TRUE(ms.ballGutterShadowObj->activeSelf());
  }
}

TEST(Pins, AnIndexOutsideTheRackIsRefused) {
  Game game;
  kgtest::startMatch(game);
  // The rack is numbered 0 to 9, so 10 is the first index past its end. Accepting one of these
  // would reach outside the pin arrays.
  for (const char* pin : {"12", "-1", "10"}) game.call("fallTriggerOnExit", pin);
  EXPECT_EQ(game.ms().totalFallenPins, 0);
}

TEST(Names, TypingOverTheDefaultNameReplacesItAndLongNamesAreClipped) {
  Game game;
  game.run(0.5f);
  mainScript& ms = game.ms();
  game.call("setPlayerCount", "2");
  game.call("switchScreen", "EnterName");
  game.run(1.5f);
  kg::InputField& field = *ms.enterNamePlayerTexts[0];
  ASSERT_EQ(field.text(), "Player 1");
  // The tap gives the field focus, and the text typed next replaces the whole default name. The
  // later e needs no new tap.
  game.play("0 tap Canvas/EnterName/NamePlayer1\n0.1 text Ann\n");
  game.run(0.3f);
  EXPECT_EQ(field.text(), "Ann");
  game.play("0 text e\n");
  game.run(0.1f);
  EXPECT_EQ(field.text(), "Anne") << "a name of the player's own is edited, not replaced";
  EXPECT_TRUE(field.caretVisible());
  // Accents, emoji and right-to-left letters are characters; broken bytes never enter.
  field.setText("Zoë \xF0\x9F\x8E\xB3 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xFF\xC3");
  // The valid part has 10 characters, below the limit of 12, so only the two broken bytes at the
  // end are lost.
  EXPECT_EQ(field.text(), "Zoë \xF0\x9F\x8E\xB3 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  // Thirteen characters of four bytes each go in, 52 bytes; twelve stay, 48 bytes. A limit counted
  // in bytes would leave only three.
  field.setText("\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3"
                "\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3\xF0\x9F\x8E\xB3"
                "\xF0\x9F\x8E\xB3");
  EXPECT_EQ(field.text().size(), 12u * 4u) << "the limit of 12 counts characters";
  EXPECT_TRUE(field.shownText()->clip);
}

}  // namespace
