/*
 * Turns one finished ball into scorecard boxes, ball values, frame marks and running totals, all
 * written through references into the controller's arrays. recordBall drives it: classifyBall
 * picks one of three recorders, the recorder writes the ball, and scoreNextFrame and
 * checkCompletion then work from what was written. Values and boxes have separate counters,
 * because a strike in frames 1 to 9 takes one value but two boxes. chooseTerm has to run before
 * the ball is recorded and advanceTurn after it, since both depend on how far the counters have
 * moved.
 */
#include "scoring/ScoreSheet.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "game/mainScript.h"

namespace keglaro::scoring {

namespace {
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Frames become final strictly in order, so the total of the frame before is already there to add
// to. A frame worth 7 after a total of 17 stores 24.
void finalise(PlayerRow& row, int frame, int frameScore) {
  row.runningTotal[at(frame)] = frameScore + (frame >= 1 ? row.runningTotal[at(frame - 1)] : 0);
  ++row.nextFrameToCalculate;
}

// The first mark stays. Frame 10 can record up to three balls under the same index: after a strike
// there, a 3 and a 4 would otherwise turn the frame from strike to open and lose its bonus
// scoring.
void setMarkOnce(PlayerRow& row, int frame, Mark mark) {
  if (row.strikeSpare[at(frame)] == kUndecided) row.strikeSpare[at(frame)] = mark;
}
}  // namespace

PlayerRow ScoreSheet::row(int slot) const {
  assert(slot >= 0 && slot < kPlayers && "player slot out of range");
  const std::size_t s = at(slot);
  return {throwNumber[s],      throwNumForString[s],      eachShotScoreArray[s],   eachShotScoreString[s],
          strikeSpareArray[s], runningTotalScoreArray[s], nextFrameToCalculate[s], nextFrameToCalculateShotNum[s]};
}

// Renews only the four vector rows. The ball, box and next-frame counters keep their values, so a
// new match needs them zeroed as well, or its first ball would land at the old index.
void ScoreSheet::resetRows() const {
  for (std::size_t s = 0; s < kPlayers; ++s) {
    eachShotScoreArray[s] = std::vector<int>(kBalls, -1);
    eachShotScoreString[s] = std::vector<std::string>(kBalls);
    runningTotalScoreArray[s] = std::vector<int>(kFrames, -1);
    strikeSpareArray[s] = std::vector<int>(kFrames, kUndecided);
  }
}

ScoreSheet sheetOf(mainScript& m) {
  return {m.throwNumber,      m.throwNumForString,      m.eachShotScoreArray,   m.eachShotScoreString,
          m.strikeSpareArray, m.runningTotalScoreArray, m.nextFrameToCalculate, m.nextFrameToCalculateShotNum};
}

// curShot is tested first, so a gutter ball followed by all ten pins counts as a second ball, and
// so a spare, not a strike.
BallCase classifyBall(int curShot, int totalFallenPins) {
  if (curShot == 1) return BallCase::SecondBall;
  return totalFallenPins == kRack ? BallCase::Strike : BallCase::PinsLeftStanding;
}

// The row is passed by value, but its members are references, so the counter increments reach the
// controller. After a first ball of 7, a rackTotal of 9 stores 2 and shows "2"; a rackTotal of 10
// stores 3 and shows "/".
bool recordSecondBall(PlayerRow row, int curFrame, int rackTotal) {
  assert(row.throwNumber >= 1 && row.throwNumber < kBalls && row.throwNumForString < kBalls &&
         "a second ball needs a first one and room on the sheet");
  const int value = rackTotal - row.eachShotScore[at(row.throwNumber - 1)];
  row.eachShotScore[at(row.throwNumber)] = value;
  const bool cleared = rackTotal == kRack;
  if (cleared) {
    row.eachShotString[at(row.throwNumForString)] = "/";
    setMarkOnce(row, curFrame, kSpare);
  } else {
    row.eachShotString[at(row.throwNumForString)] = std::to_string(value);
    setMarkOnce(row, curFrame, kOpen);
  }
  ++row.throwNumber;
  ++row.throwNumForString;
  return cleared;
}

void recordStrike(PlayerRow row, int curFrame) {
  assert(row.throwNumber < kBalls && row.throwNumForString < kBalls && "no room on the sheet");
  row.eachShotScore[at(row.throwNumber)] = kRack;
  ++row.throwNumber;
  row.eachShotString[at(row.throwNumForString)] = "X";
  ++row.throwNumForString;
  // The filler box keeps frames 1 to 9 at two boxes each, so frame 10 starts at box 18 and its
  // three balls end at box 20, the last one.
  if (curFrame <= kLastFrame - 1) {
    row.eachShotString[at(row.throwNumForString)] = "-";
    ++row.throwNumForString;
  }
  setMarkOnce(row, curFrame, kStrike);
}

void recordFirstBall(PlayerRow row, int pins) {
  assert(row.throwNumber < kBalls && row.throwNumForString < kBalls && "no room on the sheet");
  row.eachShotScore[at(row.throwNumber)] = pins;
  row.eachShotString[at(row.throwNumForString)] = std::to_string(pins);
  ++row.throwNumber;
  ++row.throwNumForString;
}

// Relies on being called after every ball: s is moved by counting back from n, which is right only
// when the frame is scored on the very ball that completes it. A return of true means the row was
// looked at, not that a frame became final.
bool scoreNextFrame(PlayerRow row, int rackTotal) {
  const int f = row.nextFrameToCalculate;
  if (f > kLastFrame) return false;
  int s = row.nextFrameToCalculateShotNum;
  const int n = row.throwNumber;
  const std::vector<int>& e = row.eachShotScore;
  switch (row.strikeSpare[at(f)]) {
    case kStrike:
      // Needs the strike and the two balls after it. With s = 0 and balls 10, 3, 4, n is 3: the
      // frame scores 17 and s becomes 1, the ball right after the strike.
      if (n > s + 2) {
        finalise(row, f, kRack + e[at(s + 1)] + e[at(s + 2)]);
        s = n - 2;
      }
      break;
    case kSpare:
      // Needs both balls of the frame and one more. Balls 7, 3, 5 give 15, and s becomes 2, the
      // bonus ball, which also opens the next frame.
      if (n > s + 2) {
        finalise(row, f, kRack + e[at(s + 2)]);
        s = n - 1;
      }
      break;
    case kOpen:
      // No ball count is needed here, as the open mark is set only with the second ball. rackTotal
      // must still be that of the frame's own rack.
      finalise(row, f, rackTotal);
      s = n;
      break;
    default:  // undecided: the frame's balls are still to come
      break;
  }
  row.nextFrameToCalculateShotNum = s;
  return true;
}

Completion checkCompletion(const ScoreSheet& sheet, int playerCount, bool cheatEnabled) {
  assert(playerCount >= 1 && playerCount <= kPlayers && "player count out of range");
  // nextFrameToCalculate goes above 9 once frame 10 is final, and above 0 once the first frame is.
  const int finishedAbove = cheatEnabled ? 0 : kLastFrame;
  int finished = 0;
  for (int slot = 0; slot < playerCount; ++slot)
    if (sheet.nextFrameToCalculate[at(slot)] > finishedAbove) ++finished;
  Completion result;
  if (finished < playerCount) return result;
  result.complete = true;
  if (finished >= 2) {
    // Absent slots hold -1 in frame 10 and never win; on a tie the highest slot wins.
    int best = -1;
    for (std::size_t slot = 0; slot < kPlayers; ++slot) {
      const std::vector<int>& totals = sheet.runningTotalScoreArray[slot];
      // The size test skips rows that have not been filled yet, where reading frame 10 would run
      // past the end.
      if (totals.size() == kFrames) best = std::max(best, totals[kLastFrame]);
    }
    for (int slot = 0; slot < playerCount; ++slot) {
      const std::vector<int>& totals = sheet.runningTotalScoreArray[at(slot)];
      if (totals.size() == kFrames && totals[kLastFrame] == best) result.winner = slot;
    }
  }
  return result;
}

// A ten alone does not tell a strike from a spare after a gutter ball, so the row is walked frame
// by frame, with b at each frame's first ball. For balls 10, 0, 10, index 2 is the second ball of
// frame 2 and gives false.
bool isStrikeBall(const PlayerRow& row, int index) {
  const std::vector<int>& e = row.eachShotScore;
  if (index < 0 || index >= row.throwNumber || at(index) >= e.size()) return false;
  int b = 0;
  for (int frame = 0; frame < kLastFrame; ++frame) {
    if (b >= row.throwNumber) return false;
    const bool strike = e[at(b)] == kRack;
    if (b == index) return strike;
    if (!strike && b + 1 == index) return false;
    b += strike ? 1 : 2;
  }
  // Frame 10: a ball on a fresh rack that takes all ten is a strike.
  bool freshRack = true;
  for (; b < row.throwNumber; ++b) {
    const bool strike = freshRack && e[at(b)] == kRack;
    if (b == index) return strike;
    // The rack is fresh again after a strike or after the second ball on a rack. In frame 10,
    // balls 7, 3, 10 make the last one a strike, while 10, 0, 10 do not.
    freshRack = strike || !freshRack;
  }
  return false;
}

int chooseTerm(const PlayerRow& row, int rackTotal, int curShot, bool enteredGutter, int& lastTurkeyHappened) {
  constexpr int kStrikeTerm = 0, kSpareTerm = 1, kDoubleTerm = 2, kTurkeyTerm = 3, kGutterTerm = 4;
  if (rackTotal < kRack) return enteredGutter ? kGutterTerm : -1;
  if (curShot == 1) return kSpareTerm;
  const int t = row.throwNumber;
  const int last = lastTurkeyHappened;
  // From a lastTurkeyHappened of 0, six strikes in a row give strike, double, turkey, strike,
  // double, turkey: the turkey at index 2 moves the mark to 3, so ball 3 cannot look back past it.
  if (t - 2 >= last && isStrikeBall(row, t - 1) && isStrikeBall(row, t - 2)) {
    lastTurkeyHappened = t + 1;
    return kTurkeyTerm;
  }
  if (t - 1 >= last && isStrikeBall(row, t - 1)) return kDoubleTerm;
  return kStrikeTerm;
}

RecordedBall recordBall(const ScoreSheet& sheet, const FinishedBall& ball) {
  RecordedBall out;
  const PlayerRow row = sheet.row(ball.slot);
  // A frame becomes final on the ball that completes it, so the sheet is scored right after the
  // ball is written, while rackTotal still counts this rack. Each pass finalises at most one
  // frame; the second ball of an open frame can complete two (a strike before it, whose bonus
  // it ends, and the open frame itself), hence the second pass.
  auto score = [&] {
    if (!scoreNextFrame(row, ball.rackTotal)) return;
    ++out.framesScored;
    if (!out.completion.complete) out.completion = checkCompletion(sheet, ball.playerCount, ball.cheatEnabled);
  };
  auto scoreFinishedRack = [&] {
    score();
    // With a strike followed by 3 and 4, the first pass makes the strike 17 and the second makes
    // the open frame 24. Without a waiting strike, the second pass finds an undecided or finished
    // frame and changes no score.
    if (row.strikeSpare[at(ball.curFrame)] == kOpen) score();
  };
  out.kind = classifyBall(ball.curShot, ball.rackTotal);
  switch (out.kind) {
    case BallCase::SecondBall:
      out.cleared = recordSecondBall(row, ball.curFrame, ball.rackTotal);
      out.rackFinished = true;
      scoreFinishedRack();
      break;
    case BallCase::Strike:
      recordStrike(row, ball.curFrame);
      out.cleared = true;
      out.rackFinished = true;
      scoreFinishedRack();
      break;
    case BallCase::PinsLeftStanding:
      recordFirstBall(row, ball.rackTotal);
      score();  // may end a strike's or spare's bonus, or (a bonus ball) frame 10
      // True only for a bonus ball that ends frame 10. Otherwise pins are left for a second ball
      // on the same rack.
      out.rackFinished = row.nextFrameToCalculate > kLastFrame;
      break;
  }
  return out;
}

// A curShot of 1 means the thrower still has a second ball due, so it must already be set for the
// next ball. With two players, slot 1 finishing frame index 3 gives slot 0 and frame index 4. At
// frame index 9 the frame stays put and only the turn wraps.
void advanceTurn(int curShot, int& curFrame, int& currentTurn, int playerCount,
                 const std::array<int, kPlayers>& nextFrameToCalculate) {
  if (curShot == 1) return;
  if (curFrame <= kLastFrame - 1 || nextFrameToCalculate[at(currentTurn)] > kLastFrame) ++currentTurn;
  if (currentTurn == playerCount) {
    currentTurn = 0;
    if (curFrame < kLastFrame) ++curFrame;
  }
}

}  // namespace keglaro::scoring
