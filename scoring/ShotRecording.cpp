// Recording a finished ball into the score sheet, the turn and frame advance, and fresh rows
// for a new match.
#include <cstddef>

#include "game/mainScript.h"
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
// With this name in the first slot every ball of the match records as a strike.
constexpr const char* kAllPinsName = "Torvu";
constexpr float kComputerScorecardHideDelay = 3.0f;
}  // namespace

void mainScript::resetBall() {
  if (!needsBallInPlay("resetBall")) return;
  const int p = currentTurn;
  if (playerNames[0] == kAllPinsName) totalFallenPins = scoring::kRack;
  ballRollingAudioSource->stop();

  kg::Prefs& prefs = *scene().services().prefs;
  const scoring::PlayerRow row = scoring::sheetOf(*this).row(p);
  switch (scoring::classifyBall(curShot, totalFallenPins)) {
    case scoring::BallCase::SecondBall:
      if (scoring::recordSecondBall(row, curFrame, totalFallenPins) && playerCount == 1) {
        ++totalSparesVal;
        keys::write(prefs, keys::totalSparesVal, totalSparesVal);
      }
      resetPins();
      break;
    case scoring::BallCase::Strike:
      scoring::recordStrike(row, curFrame);
      resetPins();
      if (playerCount == 1) {
        ++totalStrikesVal;
        keys::write(prefs, keys::totalStrikesVal, totalStrikesVal);
      }
      break;
    case scoring::BallCase::PinsLeftStanding:
      // The second ball meets only the standing pins.
      for (std::size_t pin = 0; pin < pinsArray.size(); ++pin)
        if (fallenArray[pin] == 1) pinsArray[pin]->setActive(false);
      scoring::recordFirstBall(row, totalFallenPins);
      calculateFrameScores();
      if (nextFrameToCalculate[static_cast<std::size_t>(p)] > scoring::kLastFrame) {
        resetPins();  // a bonus ball ended the player's game
      } else {
        curShot = 1;
      }
      break;
  }

  tapStarted = false;
  shotStarted = false;
  hitStarted = false;
  ballReachedEnd = false;
  thisRigidbody->setVelocity(kg::Vec3(0.0f));
  thisTransform->setPosition(ballStartPos);
  ballGutterShadowObj->setActive(false);

  switchTurn();

  if (aiPlaying) {
    hideScorecard();
  } else if (gameMode == VS_CPU) {
    invoke("scorecardHideInvoke", kComputerScorecardHideDelay);
  }
  setBallForPlayer();
}

void mainScript::switchTurn() {
  scoring::advanceTurn(curShot, curFrame, currentTurn, playerCount, nextFrameToCalculate);
}

void mainScript::resetScoreArrays() { scoring::sheetOf(*this).resetRows(); }

}  // namespace keglaro
