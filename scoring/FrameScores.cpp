// Frame scores: finalising the frames whose balls are all thrown, and the end of the match.
#include "game/mainScript.h"
#include "scoring/ScoreSheet.h"

namespace keglaro {

void mainScript::calculateFrameScores() {
  if (!needsMatch("calculateFrameScores")) return;
  const scoring::ScoreSheet sheet = scoring::sheetOf(*this);
  if (!scoring::scoreNextFrame(sheet.row(currentTurn), totalFallenPins)) return;
  setScoreTextsOnScorecard();

  const scoring::Completion completion = scoring::checkCompletion(sheet, playerCount, CHEAT_ENABLED);
  if (!completion.complete || bGameComplete) return;  // a match ends once
  bGameComplete = true;
  if (completion.winner) passNPlayWinner = *completion.winner;
  gameCompleteEvent();
}

}  // namespace keglaro
