// The arithmetic of the score sheet: recording a ball into a player's boxes and values,
// finalising frames with the ten-pin bonuses, the end of a match with its winner, and the
// turn order. It works on the controller's own arrays (the controller owns the storage);
// the controller's operations add the scene around it (pins, sounds, scorecard, timers).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace keglaro {

class mainScript;

namespace scoring {

inline constexpr int kPlayers = 4;  // slots of every per-player array
inline constexpr int kBalls = 21;   // ball values and scorecard boxes of one player
inline constexpr int kFrames = 10;
inline constexpr int kLastFrame = kFrames - 1;
inline constexpr int kRack = 10;  // pins of a full rack
/// With this name in the first slot every ball of the match records as a strike (such a match
/// goes in no history).
inline constexpr const char* kAllPinsName = "Torvu";

/// The mark of a frame in strikeSpareArray.
enum Mark : int { kUndecided = -1, kOpen = 0, kStrike = 1, kSpare = 2 };

/// One player's row of the sheet: references into the controller's arrays, valid while the
/// rows are not reallocated (resetScoreArrays makes new rows).
struct PlayerRow {
  int& throwNumber;                          // ball values recorded = next value index
  int& throwNumForString;                    // boxes filled = next box index
  std::vector<int>& eachShotScore;           // 21 values, -1 not thrown
  std::vector<std::string>& eachShotString;  // 21 boxes, "" nothing to show
  std::vector<int>& strikeSpare;             // 10 marks (Mark)
  std::vector<int>& runningTotal;            // 10 running totals, -1 until final
  int& nextFrameToCalculate;                 // first frame not yet final, 10 when finished
  int& nextFrameToCalculateShotNum;          // value index of that frame's first ball
};

/// The whole sheet of the four slots, as references to the controller's arrays.
struct ScoreSheet {
  std::array<int, kPlayers>& throwNumber;
  std::array<int, kPlayers>& throwNumForString;
  std::array<std::vector<int>, kPlayers>& eachShotScoreArray;
  std::array<std::vector<std::string>, kPlayers>& eachShotScoreString;
  std::array<std::vector<int>, kPlayers>& strikeSpareArray;
  std::array<std::vector<int>, kPlayers>& runningTotalScoreArray;
  std::array<int, kPlayers>& nextFrameToCalculate;
  std::array<int, kPlayers>& nextFrameToCalculateShotNum;

  /// The row of slot 0..3.
  PlayerRow row(int slot) const;
  /// Fresh rows for every slot: 21 values of -1, 21 empty boxes, 10 marks and totals of -1.
  void resetRows() const;
};

/// The controller's sheet.
ScoreSheet sheetOf(mainScript& controller);

/// How a finished ball is recorded.
enum class BallCase {
  SecondBall,        // the second ball on a rack (curShot 1)
  Strike,            // all ten on a full rack
  PinsLeftStanding,  // a ball on a full rack that leaves pins standing
};
BallCase classifyBall(int curShot, int totalFallenPins);

/// Records a second ball; `rackTotal` counts both balls on the rack. The value is the pins
/// this ball knocked down itself. Returns true when the rack is cleared (a "/" box).
bool recordSecondBall(PlayerRow row, int curFrame, int rackTotal);
/// Records a strike: one value of 10, the box "X" and, in frames 1 to 9, the box "-".
void recordStrike(PlayerRow row, int curFrame);
/// Records a first ball that leaves pins standing: its value and its digit box.
void recordFirstBall(PlayerRow row, int pins);

/// Finalises the player's next frame if every ball it needs has been thrown (at most one frame
/// per call). An open frame scores `rackTotal`, the pins down on the current rack. Returns false
/// when the player had already finished all ten frames: nothing was looked at.
bool scoreNextFrame(PlayerRow row, int rackTotal);

struct Completion {
  bool complete = false;
  /// Set when two or more players finished: the highest slot with the best frame-10 total.
  std::optional<int> winner;
};
/// Whether every one of `playerCount` players has finished. With `cheatEnabled` a player counts
/// as finished once one frame is final.
Completion checkCompletion(const ScoreSheet& sheet, int playerCount, bool cheatEnabled);

/// Whether ball `index` of the row was a strike: the first ball of frames 1 to 9, or a ball
/// on a fresh rack in frame 10, that took all ten. (A ten on a second ball is a spare.)
bool isStrikeBall(const PlayerRow& row, int index);

/// The term announced for the ball just finished, before it is recorded: `throwNumber` is its
/// index. -1 for none, else 0 strike, 1 spare, 2 two strikes in a row, 3 three in a row,
/// 4 gutter ball. The look-back starts after the last three-in-a-row (`lastTurkeyHappened`,
/// moved on when a turkey is announced).
int chooseTerm(const PlayerRow& row, int rackTotal, int curShot, bool enteredGutter, int& lastTurkeyHappened);

/// One finished ball as the pin deck leaves it.
struct FinishedBall {
  int slot = 0;             // the thrower
  int curShot = 0;          // 0 on a full rack, 1 on the second ball of a rack
  int curFrame = 0;         // 0..9
  int rackTotal = 0;        // pins down on the rack, both balls counted
  int playerCount = 1;
  bool cheatEnabled = false;
};

/// What recording the ball did.
struct RecordedBall {
  BallCase kind = BallCase::PinsLeftStanding;
  bool cleared = false;       // a strike or a spare
  bool rackFinished = false;  // a fresh rack follows (strike, second ball, or the player's last ball)
  int framesScored = 0;       // scoring passes that looked at the sheet (the scorecard needs a refresh)
  Completion completion;      // the match ended on this ball
};

/// Records a finished ball into the sheet and scores the frames it completes: the one place
/// where a ball becomes boxes, values, marks and running totals (the controller's resetBall
/// and the tests both go through it).
RecordedBall recordBall(const ScoreSheet& sheet, const FinishedBall& ball);

/// After a ball: the next player and frame. The same player keeps the turn for a second ball
/// and for the bonus balls of frame 10; frame 10 is played out player by player.
void advanceTurn(int curShot, int& curFrame, int& currentTurn, int playerCount,
                 const std::array<int, kPlayers>& nextFrameToCalculate);

}  // namespace scoring
}  // namespace keglaro
