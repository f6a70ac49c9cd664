// The checks named operations make before they run. Buttons, timers and scripts reach the
// controller by name at any moment: an operation that cannot run there says so once and
// returns, and the game goes on.
#include <cmath>
#include <cstddef>
#include <string>

#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/scene/Registry.h"
#include "scoring/ScoreSheet.h"

namespace keglaro {

namespace {
// Returns false in every case, so a check can log its reason and fail in a single return
// statement.
bool refuse(const char* op, const std::string& why) {
  kg::logWarning(std::string(op) + " refused: " + why);
  return false;
}

std::string number(float v) { return kg::toText(kg::Value(v)); }
}  // namespace

// The turn is checked before anything else because it indexes the per-player arrays below. With
// two players the turns are 0 and 1, so a turn of 2 is refused here and never reaches an array.
bool mainScript::needsMatch(const char* op) const {
  if (playerCount < 1 || playerCount > scoring::kPlayers || currentTurn < 0 || currentTurn >= playerCount)
    return refuse(op, "no match is set up (player " + std::to_string(currentTurn) + " of " +
                          std::to_string(playerCount) + ")");
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  // Score rows of exactly the full length are the sign of a match in play; any other length, empty
  // included, is refused.
  if (eachShotScoreArray[p].size() != static_cast<std::size_t>(scoring::kBalls) ||
      eachShotScoreString[p].size() != static_cast<std::size_t>(scoring::kBalls) ||
      strikeSpareArray[p].size() != static_cast<std::size_t>(scoring::kFrames) ||
      runningTotalScoreArray[p].size() != static_cast<std::size_t>(scoring::kFrames))
    return refuse(op, "no match is being played");
  // The last frame is included in the range, and the ball within a frame is 0 or 1 in every frame,
  // the last one too.
  if (curFrame < 0 || curFrame > scoring::kLastFrame || curShot < 0 || curShot > 1)
    return refuse(op, "the match is at no frame (frame " + std::to_string(curFrame) + ", ball " +
                          std::to_string(curShot) + ")");
  return true;
}

// needsMatch has to come first: it proves currentTurn usable as an index, and its own warning is
// then the only one logged.
bool mainScript::needsBallInPlay(const char* op) const {
  if (!needsMatch(op)) return false;
  if (bGameComplete) return refuse(op, "the match is complete");
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  // The counters are positions of the next entry, so one equal to kBalls already points past the
  // end of the row.
  if (nextFrameToCalculate[p] > scoring::kLastFrame || throwNumber[p] >= scoring::kBalls ||
      throwNumForString[p] >= scoring::kBalls)
    return refuse(op, "player " + std::to_string(currentTurn + 1) + " has no ball left to bowl");
  return true;
}

// The count itself is excluded: for a count of 10, 9 passes and 10 is refused as "not 0 to 9".
bool mainScript::needsIndex(const char* op, int value, int count) const {
  if (value >= 0 && value < count) return true;
  return refuse(op, std::to_string(value) + " is not 0 to " + std::to_string(count - 1));
}

// Both ends are allowed, unlike in needsIndex. The finite test turns away NaN and the infinities
// whatever the limits are.
bool mainScript::needsInRange(const char* op, float value, float lo, float hi) const {
  if (std::isfinite(value) && value >= lo && value <= hi) return true;
  return refuse(op, number(value) + " is not a number from " + number(lo) + " to " + number(hi));
}

}  // namespace keglaro
