// Recording a finished ball into the score sheet, the turn and frame advance, and fresh rows
// for a new match.
#include <cstddef>

#include "game/mainScript.h"
#include "game/ShotCycle.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "scoring/ScoreSheet.h"
#include "storage/PrefKeys.h"

namespace keglaro {

namespace {
constexpr float kComputerScorecardHideDelay = 3.0f;
}  // namespace

// The order matters: recording reads the old turn, frame and shot and prepares curShot, switchTurn
// works from that result, and hiding the scorecard hands over to the player switchTurn chose.
void mainScript::resetBall() {
  if (!needsBallInPlay("resetBall")) return;
  // Has to come before recording, which takes its pin count from totalFallenPins.
  if (playerNames[0] == scoring::kAllPinsName) totalFallenPins = scoring::kRack;
  ballRollingAudioSource->stop();
  recordFinishedBall();

  tapStarted = false;
  shotStarted = false;
  hitStarted = false;
  ballReachedEnd = false;
  thisRigidbody->setVelocity(kg::Vec3(0.0f));
  thisTransform->setPosition(ballStartPos);
  ballGutterShadowObj->setActive(false);

  switchTurn();

  // During computer play the card goes at once, which also starts the next hand-over. After the
  // human's ball against the computer it stays for three seconds or until a tap; in other modes no
  // timer is set here.
  if (aiPlaying) {
    hideScorecard();
  } else if (gameMode == VS_CPU) {
    invoke(shotCycle::scorecardHide, kComputerScorecardHideDelay);
  }
  setBallForPlayer();
}

void mainScript::recordFinishedBall() {
  noteBallInHistory();
  scoring::FinishedBall ball;
  ball.slot = currentTurn;
  ball.curShot = curShot;
  ball.curFrame = curFrame;
  ball.rackTotal = totalFallenPins;
  ball.playerCount = playerCount;
  ball.cheatEnabled = CHEAT_ENABLED;
  const scoring::RecordedBall recorded = scoring::recordBall(scoring::sheetOf(*this), ball);

  if (recorded.framesScored > 0) setScoreTextsOnScorecard();
  kg::Prefs& prefs = *scene().services().prefs;
  // The stored strike and spare totals grow only in one-player matches.
  if (recorded.cleared && playerCount == 1) {
    if (recorded.kind == scoring::BallCase::Strike) {
      ++totalStrikesVal;
      keys::write(prefs, keys::totalStrikesVal, totalStrikesVal);
    } else {
      ++totalSparesVal;
      keys::write(prefs, keys::totalSparesVal, totalSparesVal);
    }
  }
  // calculateFrameScores can end the match too, so both test bGameComplete and set it before
  // raising the event, which keeps it to once a match.
  if (recorded.completion.complete && !bGameComplete) {
    bGameComplete = true;
    if (recorded.completion.winner) passNPlayWinner = *recorded.completion.winner;
    gameCompleteEvent();
  }

  if (recorded.rackFinished) {
    resetPins();
  } else {
    // The second ball meets only the standing pins.
    for (std::size_t pin = 0; pin < pinsArray.size(); ++pin)
      if (fallenArray[pin] == 1) pinsArray[pin]->setActive(false);
    // Makes classifyBall treat the next ball as a second one and makes advanceTurn leave the turn
    // where it is.
    curShot = 1;
  }
}

void mainScript::switchTurn() {
  scoring::advanceTurn(curShot, curFrame, currentTurn, playerCount, nextFrameToCalculate);
}

void mainScript::resetScoreArrays() { scoring::sheetOf(*this).resetRows(); }

}  // namespace keglaro
