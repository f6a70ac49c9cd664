// The score sheet played ball by ball (boxes, marks, bonuses, running totals, the end of a
// match, its winner, the turn order), and the scorecard the player sees: its texts, its slide,
// the tap that hides it and the hand-over to the next player.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Widgets.h"
#include "scoring/ScoreSheet.h"
#include "support/SceneFixture.h"

namespace {

using namespace keglaro::scoring;
using Frames = std::vector<std::vector<int>>;  // one game: the pins of each ball, frame by frame
using Boxes = std::vector<std::string>;
using Totals = std::vector<int>;

// The controller's match state. Every ball goes through scoring::recordBall, as the controller's
// resetBall does, then the turn advances.
struct Lane {
  std::array<int, kPlayers> throwNumber{}, throwNumForString{}, nextFrameToCalculate{}, nextFrameToCalculateShotNum{};
  std::array<std::vector<int>, kPlayers> runningTotalScoreArray, eachShotScoreArray, strikeSpareArray;
  std::array<std::vector<std::string>, kPlayers> eachShotScoreString;
  std::array<int, kPlayers> lastTurkeyHappened{};
  ScoreSheet sheet{throwNumber,      throwNumForString,      eachShotScoreArray,   eachShotScoreString,
                   strikeSpareArray, runningTotalScoreArray, nextFrameToCalculate, nextFrameToCalculateShotNum};
  int playerCount = 1;
  int curShot = 0, curFrame = 0, currentTurn = 0;
  int totalFallenPins = 0;
  bool cheat = false;
  bool complete = false;
  int winner = 0;
  int completions = 0;
  std::vector<int> terms;  // the term announced for each ball, -1 for none

  explicit Lane(int players = 1) : playerCount(players) { sheet.resetRows(); }

  /// One ball that knocks down `pins` more pins of the current rack (`gutter`: through a gutter).
  void ball(int pins, bool gutter = false) {
    totalFallenPins += pins;
    terms.push_back(chooseTerm(sheet.row(currentTurn), totalFallenPins, curShot, gutter,
                               lastTurkeyHappened[static_cast<std::size_t>(currentTurn)]));
    FinishedBall b;
    b.slot = currentTurn;
    b.curShot = curShot;
    b.curFrame = curFrame;
    b.rackTotal = totalFallenPins;
    b.playerCount = playerCount;
    b.cheatEnabled = cheat;
    const RecordedBall r = recordBall(sheet, b);
    if (r.completion.complete && !complete) {
      complete = true;
      ++completions;
      if (r.completion.winner) winner = *r.completion.winner;
    }
    if (r.rackFinished) {
      totalFallenPins = 0;
      curShot = 0;
    } else {
      curShot = 1;
    }
    advanceTurn(curShot, curFrame, currentTurn, playerCount, nextFrameToCalculate);
  }
  void balls(const std::vector<int>& pins) {
    for (int p : pins) ball(p);
  }
  /// Plays whole games for every slot, checking at each ball that the right player is up.
  void play(const std::vector<Frames>& games, int frames = kFrames) {
    for (int frame = 0; frame < frames; ++frame)
      for (int slot = 0; slot < playerCount; ++slot)
        for (int pins : games[static_cast<std::size_t>(slot)][static_cast<std::size_t>(frame)]) {
          ASSERT_EQ(currentTurn, slot) << "frame " << frame + 1;
          ASSERT_EQ(curFrame, frame) << "slot " << slot;
          ASSERT_FALSE(complete) << "the match ended early, frame " << frame + 1 << " slot " << slot;
          ball(pins);
        }
  }
  const Boxes& boxes(int slot = 0) const { return eachShotScoreString[static_cast<std::size_t>(slot)]; }
  const Totals& totals(int slot = 0) const { return runningTotalScoreArray[static_cast<std::size_t>(slot)]; }
};

Frames repeatFrame(std::vector<int> frame, std::vector<int> tenth) {
  Frames f(9, frame);
  f.push_back(std::move(tenth));
  return f;
}

Totals cumulative(std::vector<int> frameScores) {
  for (std::size_t k = 1; k < frameScores.size(); ++k) frameScores[k] += frameScores[k - 1];
  return frameScores;
}

TEST(ScoreSheet, WholeGamesScoreByTheTenPinRules) {
  struct Case {
    const char* name;
    Frames game;
    Boxes boxes;
    Totals totals;
    int ballValues;
  };
  Boxes perfectBoxes;
  for (int k = 0; k < 9; ++k) perfectBoxes.insert(perfectBoxes.end(), {"X", "-"});
  perfectBoxes.insert(perfectBoxes.end(), {"X", "X", "X"});
  Boxes gutterBoxes(20, "0");
  gutterBoxes.push_back("");
  Boxes fivesBoxes;
  for (int k = 0; k < 10; ++k) fivesBoxes.insert(fivesBoxes.end(), {"5", "/"});
  fivesBoxes.push_back("5");

  const Case cases[] = {
      {"perfect game",
       repeatFrame({10}, {10, 10, 10}),
       perfectBoxes,
       {30, 60, 90, 120, 150, 180, 210, 240, 270, 300},
       12},
      {"all gutters", repeatFrame({0, 0}, {0, 0}), gutterBoxes, Totals(10, 0), 20},
      {"five and five every frame, bonus five", repeatFrame({5, 5}, {5, 5, 5}), fivesBoxes,
       cumulative(std::vector<int>(10, 15)), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lane lane;
    lane.play({c.game});
    EXPECT_EQ(lane.boxes(), c.boxes);
    EXPECT_EQ(lane.totals(), c.totals);
    EXPECT_EQ(lane.throwNumber[0], c.ballValues);
    EXPECT_TRUE(lane.complete);
    EXPECT_EQ(lane.completions, 1);
  }
}

TEST(ScoreSheet, BonusesBecomeFinalOnTheBallThatCompletesThem) {
  struct Case {
    const char* name;
    std::vector<int> balls;
    Totals firstFrames;  // running totals of frames 1 to 3
  };
  const Case cases[] = {
      {"strike then 3: nothing final yet", {10, 3}, {-1, -1, -1}},
      {"strike, 3, 4: 17 and 24 in the same step", {10, 3, 4}, {17, 24, -1}},
      {"strike, strike, 3: first strike final", {10, 10, 3}, {23, -1, -1}},
      {"strike, strike, 3, 4", {10, 10, 3, 4}, {23, 40, 47}},
      {"spare then strike: 20 on the strike", {5, 5, 10}, {20, -1, -1}},
      {"strike then spare: 20 on the spare", {10, 3, 7}, {20, -1, -1}},
      {"open frame final on its second ball", {3, 4}, {7, -1, -1}},
      {"a spare waits for the next ball", {3, 7}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lane lane;
    lane.balls(c.balls);
    EXPECT_EQ(Totals(lane.totals().begin(), lane.totals().begin() + 3), c.firstFrames);
    EXPECT_FALSE(lane.complete);
  }
}

TEST(ScoreSheet, BoxesAndValuesOfSingleBalls) {
  struct Case {
    const char* name;
    std::vector<int> balls;
    Boxes firstBoxes;  // boxes of frame 1 and 2
    std::vector<int> firstValues;
  };
  const Case cases[] = {
      {"nothing, then all ten: 0 and a spare worth 10", {0, 10}, {"0", "/", "", ""}, {0, 10, -1}},
      {"second ball of nothing shows 0", {4, 0}, {"4", "0", "", ""}, {4, 0, -1}},
      {"strike fills two boxes and one value", {10, 2}, {"X", "-", "2", ""}, {10, 2, -1}},
      {"second ball value is its own pins", {7, 2}, {"7", "2", "", ""}, {7, 2, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lane lane;
    lane.balls(c.balls);
    EXPECT_EQ(Boxes(lane.boxes().begin(), lane.boxes().begin() + 4), c.firstBoxes);
    EXPECT_EQ(std::vector<int>(lane.eachShotScoreArray[0].begin(), lane.eachShotScoreArray[0].begin() + 3),
              c.firstValues);
  }
}

TEST(ScoreSheet, TenthFrameBoxesAndScores) {
  struct Case {
    const char* name;
    std::vector<int> tenth;
    Boxes boxes;  // boxes 18 to 20
    int frameScore;
    int mark;
  };
  const Case cases[] = {
      {"three strikes", {10, 10, 10}, {"X", "X", "X"}, 30, kStrike},
      {"spare then five", {7, 3, 5}, {"7", "/", "5"}, 15, kSpare},
      {"strike, 7, 2", {10, 7, 2}, {"X", "7", "2"}, 19, kStrike},
      {"strike, 7, 3 stays a strike frame", {10, 7, 3}, {"X", "7", "/"}, 20, kStrike},
      {"spare then strike", {7, 3, 10}, {"7", "/", "X"}, 20, kSpare},
      {"open frame takes no third ball", {3, 4}, {"3", "4", ""}, 7, kOpen},
      {"nothing, then all ten, then a bonus", {0, 10, 4}, {"0", "/", "4"}, 14, kSpare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lane lane;
    lane.play({repeatFrame({0, 0}, c.tenth)});
    EXPECT_EQ(Boxes(lane.boxes().begin() + 18, lane.boxes().end()), c.boxes);
    EXPECT_EQ(lane.totals()[9], c.frameScore);
    EXPECT_EQ(lane.strikeSpareArray[0][9], c.mark);
    EXPECT_TRUE(lane.complete);
    EXPECT_EQ(lane.completions, 1);
    EXPECT_EQ(lane.nextFrameToCalculate[0], 10);
  }
}

TEST(ScoreSheet, TheMatchEndsOnItsLastBallOnly) {
  Lane lane;
  lane.play({repeatFrame({3, 4}, {10, 10})});  // frame 10 still needs its third ball
  EXPECT_FALSE(lane.complete);
  EXPECT_EQ(lane.currentTurn, 0);
  EXPECT_EQ(lane.curShot, 0);
  lane.ball(10);
  EXPECT_TRUE(lane.complete);
  EXPECT_EQ(lane.totals()[9], 63 + 30);
}

TEST(ScoreSheet, WinnerIsTheBestTotalAndTheHighestSlotOnATie) {
  const Frames f90 = repeatFrame({9, 0}, {9, 0});
  const Frames f120 = repeatFrame({2, 8}, {2, 8, 2});
  const Frames f150 = repeatFrame({5, 5}, {5, 5, 5});
  const Frames f180 = repeatFrame({8, 2}, {8, 2, 8});
  struct Case {
    const char* name;
    std::vector<Frames> games;
    Totals finals;
    int winner;
  };
  const Case cases[] = {
      {"two players tie", {f150, f150}, {150, 150}, 1},
      {"four players, tie for the top", {f120, f180, f90, f180}, {120, 180, 90, 180}, 3},
      {"three players, first wins", {f180, f120, f90}, {180, 120, 90}, 0},
      {"two players, second wins", {f90, f120}, {90, 120}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lane lane(static_cast<int>(c.games.size()));
    lane.play(c.games);
    ASSERT_TRUE(lane.complete);
    EXPECT_EQ(lane.completions, 1);
    for (std::size_t slot = 0; slot < c.finals.size(); ++slot)
      EXPECT_EQ(lane.totals(static_cast<int>(slot))[9], c.finals[slot]);
    EXPECT_EQ(lane.winner, c.winner);
    // After the last player's frame 10 the turn is back at slot 0 and the frame stays 10.
    EXPECT_EQ(lane.currentTurn, 0);
    EXPECT_EQ(lane.curFrame, 9);
  }
}

TEST(ScoreSheet, OnePlayerKeepsWinnerAtZero) {
  Lane lane;
  lane.winner = 0;
  lane.play({repeatFrame({10}, {10, 10, 10})});
  EXPECT_TRUE(lane.complete);
  EXPECT_EQ(lane.winner, 0);
}

TEST(ScoreSheet, CheatFlagEndsTheMatchAfterTheFirstFinalFrame) {
  Lane lane;
  lane.cheat = true;
  lane.balls({10, 3});
  EXPECT_FALSE(lane.complete) << "a strike waits for two more balls";
  lane.ball(4);
  EXPECT_TRUE(lane.complete);
  EXPECT_EQ(lane.totals()[0], 17);
  EXPECT_EQ(lane.totals()[9], -1) << "the frame-10 total is still unset";

  Lane two(2);
  two.cheat = true;
  two.balls({3, 4});
  EXPECT_FALSE(two.complete) << "slot 1 has no final frame yet";
  two.balls({5, 4});
  EXPECT_TRUE(two.complete);
  EXPECT_EQ(two.winner, 1) << "both frame-10 totals are -1, the highest slot wins";
}

TEST(Terms, EachBallAnnouncesItsTerm) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> balls;  // pins, through a gutter
    std::vector<int> terms;                   // -1: nothing shown
  };
  std::vector<std::pair<int, bool>> twelveStrikes(12, {10, false});
  std::vector<std::pair<int, bool>> openThenTurkey;
  for (int k = 0; k < 9; ++k) openThenTurkey.insert(openThenTurkey.end(), {{3, false}, {4, false}});
  openThenTurkey.insert(openThenTurkey.end(), {{10, false}, {10, false}, {10, false}});
  std::vector<int> openThenTurkeyTerms(18, -1);
  openThenTurkeyTerms.insert(openThenTurkeyTerms.end(), {0, 2, 3});
  const Case cases[] = {
      {"twelve strikes", twelveStrikes, {0, 2, 3, 0, 2, 3, 0, 2, 3, 0, 2, 3}},
      {"a strike after a spare of 0 and 10 is a plain strike", {{0, false}, {10, false}, {10, false}}, {-1, 1, 0}},
      {"a strike after an open frame", {{3, false}, {4, false}, {10, false}}, {-1, -1, 0}},
      {"gutter balls, even with pins down; none without the gutter",
       {{0, true}, {3, true}, {2, false}, {1, false}},
       {4, 4, -1, -1}},
      {"a strike through the gutter is still a strike", {{10, true}}, {0}},
      {"frame 10 strike, strike, strike after an open frame 9", openThenTurkey, openThenTurkeyTerms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lane lane;
    for (const auto& [pins, gutter] : c.balls) lane.ball(pins, gutter);
    EXPECT_EQ(lane.terms, c.terms);
  }
}

TEST(Terms, AStrikeIsAFirstBallOrAFreshRackInTheTenth) {
  Lane lane;
  for (int k = 0; k < 9; ++k) lane.balls({0, 10});  // nine spares of 0 and 10
  lane.balls({5, 5, 10});                           // frame 10: spare, then a strike on the fresh rack
  const PlayerRow row = lane.sheet.row(0);
  for (int ball = 0; ball < 18; ++ball) EXPECT_FALSE(isStrikeBall(row, ball)) << "ball " << ball;
  EXPECT_FALSE(isStrikeBall(row, 19));
  EXPECT_TRUE(isStrikeBall(row, 20));
  EXPECT_FALSE(isStrikeBall(row, 21)) << "not thrown";
}

TEST(ShotRecording, TurnOrderWithThreePlayers) {
  // Each step: the ball thrown, then who is up, on which frame, with which ball of the rack.
  struct Step {
    int pins;
    int turn, frame, shot;
  };
  auto run = [](Lane& lane, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      lane.ball(s.pins);
      EXPECT_EQ(lane.currentTurn, s.turn) << "after a ball of " << s.pins;
      EXPECT_EQ(lane.curFrame, s.frame) << "after a ball of " << s.pins;
      EXPECT_EQ(lane.curShot, s.shot) << "after a ball of " << s.pins;
    }
  };
  Lane lane(3);
  run(lane, {
                {3, 0, 0, 1},   // slot 0 keeps the turn for the second ball
                {4, 1, 0, 0},   // open frame: slot 1 is up
                {10, 2, 0, 0},  // strike: slot 2 is up at once
                {2, 2, 0, 1},
                {8, 0, 1, 0},  // the last slot is done: frame 2 starts again at slot 0
            });

  // Frame 10 is played out player by player: a strike keeps the turn at a full rack, an open
  // frame hands over after two balls, and the match ends back at slot 0 on frame 10.
  Lane tenth(3);
  const Frames nine = repeatFrame({1, 1}, {});
  tenth.play({nine, nine, nine}, 9);
  ASSERT_EQ(tenth.curFrame, 9);
  run(tenth, {
                 {10, 0, 9, 0},  // strike: same player, full rack
                 {10, 0, 9, 0},
                 {3, 1, 9, 0},  // third ball ends slot 0's game
                 {3, 1, 9, 1},
                 {4, 2, 9, 0},  // open frame 10: two balls only
                 {5, 2, 9, 1},
                 {5, 2, 9, 0},  // spare: a bonus ball at a full rack
                 {5, 0, 9, 0},  // the last ball: back at slot 0, frame 10
             });
  EXPECT_TRUE(tenth.complete);
  EXPECT_EQ(tenth.completions, 1);
  EXPECT_EQ(tenth.totals(0)[9], 18 + 23);
  EXPECT_EQ(tenth.totals(1)[9], 18 + 7);
  EXPECT_EQ(tenth.totals(2)[9], 18 + 15);
  EXPECT_EQ(tenth.winner, 0);
}

// ---- The scorecard on a small interface of its own -------------------------------------------

using keglaro::mainScript;

// The in-game interface elements the scorecard and the turn display use, wired into a
// controller the way the game's start-up wires them. Sound is off.
struct ScorecardRig {
  static constexpr float kShownY = 300.0f;
  static constexpr float kTurnShownX = 200.0f;
  kgtest::SceneFixture f;
  mainScript* m = nullptr;

  explicit ScorecardRig(int players) {
    keglaro::registerGameTypes();
    mainScript::resetStatics();
    m = &f.scene.createObject("ball").addComponent<mainScript>();
    m->screenWidth = 1080;
    m->screenHeight = 1920;
    m->playerCount = players;
    m->resetScoreArrays();
    kg::GameObject& inGame = f.scene.createObject("InGame", &f.scene.createObject("Canvas", nullptr, true), true);
    kg::GameObject& parent = f.scene.createObject("ScorecardParent", &inGame, true);
    m->scorecardParentRectTransform = parent.rectTransform();
    m->scorecardTargetPosY = kShownY;
    kg::GameObject& card = f.scene.createObject("Scorecard", &parent, true);
    card.setActive(false);
    m->scorecardObj = &card;
    m->scorecardArrowTransform = &f.scene.createObject("Arrow", &parent, true).transform();
    for (std::size_t n = 0; n < 21; ++n) {
      m->scorecardScoreTexts[n] =
          &f.scene.createObject("Score" + std::to_string(n), &card, true).addComponent<kg::Text>();
      if (n < 10)
        m->scorecardTotalTexts[n] =
            &f.scene.createObject("Total" + std::to_string(n), &card, true).addComponent<kg::Text>();
    }
    kg::GameObject& names = f.scene.createObject("NamesGroup", &parent, true);
    for (std::size_t n = 0; n < 4; ++n) {
      kg::GameObject& btn = f.scene.createObject("NameBtn" + std::to_string(n), &names, true);
      btn.addComponent<kg::Button>();
      m->scorecardNamesBtnsRectTransform[n] = btn.rectTransform();
      m->scorecardNamesTexts[n] = &f.scene.createObject("Text", &btn, true).addComponent<kg::Text>();
    }
    kg::GameObject& turn = f.scene.createObject("CurTurnDisplay", &inGame, true);
    m->curTurnDisplayRectTransform = turn.rectTransform();
    m->curTurnDisplayTargetPosX = kTurnShownX;
    m->curTurnDisplayText = &f.scene.createObject("Name", &turn, true).addComponent<kg::Text>();
  }

  /// One frame of the scorecard's part of the controller's frame step, with an optional press
  /// at screen height `tapY` (pixels from the bottom).
  void frame(std::optional<float> tapY = std::nullopt) {
    f.clock.beginFrame(1.0f / 60.0f);
    if (tapY) f.input.pointerDown({540.0f, *tapY});
    f.input.beginFrame();
    if (m->scorecardActive) m->scorecardStep();
    if (m->playerCount != 1) m->curTurnDisplayStep();
    f.scene.timers().advance(f.clock.time());
    if (tapY) f.input.pointerUp({540.0f, *tapY});
  }
  void frames(int count) {
    for (int k = 0; k < count; ++k) frame();
  }
  void tapLow() { frame(0.3f * m->screenHeight); }
  std::string box(std::size_t n) const { return m->scorecardScoreTexts[n]->text; }
  std::string total(std::size_t n) const { return m->scorecardTotalTexts[n]->text; }
  bool buttonOn(std::size_t n) const {
    return m->scorecardNamesBtnsRectTransform[n]->gameObject().requireComponent<kg::Button>().interactable;
  }
};

TEST(Scorecard, ShowsTheThrowersBoxesAndOnlyFinalTotals) {
  ScorecardRig rig(3);
  mainScript& m = *rig.m;
  m.currentTurn = 1;
  m.eachShotScoreString[1][0] = "X";
  m.eachShotScoreString[1][1] = "-";
  m.eachShotScoreString[1][2] = "3";
  m.eachShotScoreString[0][0] = "9";
  m.scorecardNamesBtnsOnClick(0);  // someone looked at slot 0's sheet before the ball
  EXPECT_EQ(rig.box(0), "9");

  m.showScorecard();
  EXPECT_EQ(m.scorecardCurrentPlayer, 1) << "the sheet shown at the end of a ball is the thrower's";
  EXPECT_TRUE(m.scorecardObj->activeSelf());
  EXPECT_EQ(rig.box(0), "X");
  EXPECT_EQ(rig.box(1), "-");
  EXPECT_EQ(rig.box(2), "3");
  EXPECT_EQ(rig.box(3), "");
  EXPECT_EQ(rig.total(0), "") << "a strike shows no total until two more balls are thrown";
  EXPECT_TRUE(rig.buttonOn(0));
  EXPECT_FALSE(rig.buttonOn(1)) << "the button of the sheet on display is off";
  EXPECT_TRUE(rig.buttonOn(2));

  m.runningTotalScoreArray[1][0] = 17;
  m.setScoreTextsOnScorecard();
  EXPECT_EQ(rig.total(0), "17");
  EXPECT_EQ(rig.total(1), "");
}

TEST(Scorecard, SlidesInAndOutAndPutsItselfAway) {
  ScorecardRig rig(1);
  mainScript& m = *rig.m;
  m.showScorecard();
  rig.frames(120);
  EXPECT_LT(m.scorecardAnimValue, 0.02f);
  EXPECT_NEAR(m.scorecardParentRectTransform->anchoredPosition.y, ScorecardRig::kShownY, 1.0f);
  EXPECT_NEAR(m.scorecardArrowTransform->eulerAngles().z, 180.0f, 1.0f);

  m.hideScorecard();
  rig.frames(120);
  EXPECT_FALSE(m.scorecardActive);
  EXPECT_FALSE(m.scorecardObj->activeSelf());
  EXPECT_NEAR(m.scorecardParentRectTransform->anchoredPosition.y, 0.0f, 1.0f);
}

TEST(Scorecard, OnlyATapInTheLowerPartOfAShownScorecardHidesIt) {
  struct Case {
    const char* name;
    float tapY;           // fraction of the screen height from the bottom
    int framesBefore;     // frames of sliding in before the tap
    bool ballReachedEnd;  // the ball is between the end of the lane and its recording
    bool complete;
    bool hides;
  };
  const Case cases[] = {
      {"tap low on a shown scorecard", 0.3f, 120, false, false, true},
      {"tap in the upper 40 %", 0.7f, 120, false, false, false},
      {"tap while sliding in", 0.3f, 2, false, false, false},
      {"tap before the ball is recorded", 0.3f, 120, true, false, false},
      {"tap after the match is complete", 0.3f, 120, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScorecardRig rig(2);
    mainScript& m = *rig.m;
    m.showScorecard();
    rig.frames(c.framesBefore);
    m.ballReachedEnd = c.ballReachedEnd;
    m.bGameComplete = c.complete;
    rig.frame(c.tapY * m.screenHeight);
    EXPECT_EQ(m.scorecardAnimTarget, c.hides ? 1.0f : 0.0f);
  }
}

TEST(Scorecard, HidingAfterABallHandsTheTurnOver) {
  ScorecardRig rig(2);
  mainScript& m = *rig.m;
  m.currentTurn = 1;  // the ball was recorded and the turn has passed
  m.showScorecard();
  rig.frames(120);
  m.invoke("scorecardHideInvoke", 3.0f);  // as after a person's ball against the computer
  rig.tapLow();
  EXPECT_EQ(m.playerNameString, "Player 2");
  EXPECT_EQ(m.curTurnDisplayText->text, "Player 2");
  EXPECT_EQ(m.curTurnAnimTarget, 0.0f);
  EXPECT_FALSE(m.isInvoking("scorecardHideInvoke")) << "the tap cancels the pending hide";
  rig.frames(60);
  EXPECT_NEAR(m.curTurnDisplayRectTransform->anchoredPosition.x, ScorecardRig::kTurnShownX, 1.0f);

  m.curTurnAnimTarget = 1;
  rig.frames(240);  // past the 3 s of the cancelled timer
  EXPECT_EQ(m.curTurnAnimTarget, 1.0f) << "the hand-over ran once";
}

TEST(Scorecard, TheArrowOpensItWithoutAHandOver) {
  ScorecardRig rig(2);
  mainScript& m = *rig.m;
  m.currentTurn = 1;
  m.onClickScorecardArrow();
  EXPECT_TRUE(m.scorecardActive);
  EXPECT_TRUE(m.scorecardShowingFromArrow);
  rig.frames(120);
  rig.tapLow();
  EXPECT_EQ(m.scorecardAnimTarget, 1.0f);
  EXPECT_FALSE(m.scorecardShowingFromArrow);
  EXPECT_EQ(m.playerNameString, "") << "closing what the arrow opened names nobody";
  EXPECT_EQ(m.curTurnAnimTarget, 1.0f);

  // While it slides out it is still active, and the arrow does nothing.
  rig.frames(2);
  ASSERT_TRUE(m.scorecardActive);
  m.onClickScorecardArrow();
  EXPECT_EQ(m.scorecardAnimTarget, 1.0f);
  EXPECT_FALSE(m.scorecardShowingFromArrow);
}

TEST(Scorecard, OnePlayerGetsNoTurnDisplay) {
  ScorecardRig rig(1);
  mainScript& m = *rig.m;
  m.showScorecard();
  rig.frames(120);
  rig.tapLow();
  EXPECT_EQ(m.playerNameString, "Player 1");
  EXPECT_EQ(m.curTurnAnimTarget, 1.0f);
}

}  // namespace
