#include "scoring/ScoreSheet.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "game/mainScript.h"

namespace keglaro::scoring {

namespace {
std::size_t at(int index) { return static_cast<std::size_t>(index); }

void finalise(PlayerRow& row, int frame, int frameScore) {
  row.runningTotal[at(frame)] = frameScore + (frame >= 1 ? row.runningTotal[at(frame - 1)] : 0);
  ++row.nextFrameToCalculate;
}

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

BallCase classifyBall(int curShot, int totalFallenPins) {
  if (curShot == 1) return BallCase::SecondBall;
  return totalFallenPins == kRack ? BallCase::Strike : BallCase::PinsLeftStanding;
}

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

bool scoreNextFrame(PlayerRow row, int rackTotal) {
  const int f = row.nextFrameToCalculate;
  if (f > kLastFrame) return false;
  int s = row.nextFrameToCalculateShotNum;
  const int n = row.throwNumber;
  const std::vector<int>& e = row.eachShotScore;
  switch (row.strikeSpare[at(f)]) {
    case kStrike:
      if (n > s + 2) {
        finalise(row, f, kRack + e[at(s + 1)] + e[at(s + 2)]);
        s = n - 2;
      }
      break;
    case kSpare:
      if (n > s + 2) {
        finalise(row, f, kRack + e[at(s + 2)]);
        s = n - 1;
      }
      break;
    case kOpen:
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
      if (totals.size() == kFrames) best = std::max(best, totals[kLastFrame]);
    }
    for (int slot = 0; slot < playerCount; ++slot) {
      const std::vector<int>& totals = sheet.runningTotalScoreArray[at(slot)];
      if (totals.size() == kFrames && totals[kLastFrame] == best) result.winner = slot;
    }
  }
  return result;
}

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
