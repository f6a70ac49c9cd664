// The sliding scorecard with its name buttons and arrow, the current-turn display, the blinking
// hint line, and the hand-over to the next player when the scorecard is hidden after a ball.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "game/mainScript.h"
#include "game/ShotCycle.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Widgets.h"
#include "presentation/ExtensionMethods.h"
#include "scoring/ScoreSheet.h"
#include "ui/accessibilityOptions.h"

namespace keglaro {

using namespace ExtensionMethods;

namespace {
constexpr float kScorecardSmoothTime = 0.2f;
constexpr float kCurTurnSmoothTime = 0.15f;
constexpr float kScorecardHiddenAbove = 0.998f;  // slide value past which it is put away
constexpr float kScorecardShownBelow = 0.02f;    // slide value below which a tap may hide it
constexpr float kTapAreaOfScreen = 0.6f;         // taps in the lower 60 % hide it
}  // namespace

// On the slide value 0 is fully shown and 1 is put away; scorecardStep does the moving. The
// thrower's slot has to be selected before the texts are set, as they are read from that slot.
void mainScript::showScorecard() {
  scorecardObj->setActive(true);
  scorecardAnimTarget = 0;
  scorecardActive = true;
  scorecardCurrentPlayer = currentTurn;
  setScoreTextsOnScorecard();
}

void mainScript::hideScorecard() {
  scorecardAnimTarget = 1;
  // The hand-over to the next throw belongs to a scorecard shown after a ball. One opened with the
  // arrow is only being looked at, so closing it must not start a computer throw. The flag is read
  // before it is cleared for the next showing.
  if (!scorecardShowingFromArrow) onScorecardHide();
  scorecardShowingFromArrow = false;
  // Drops a timed hide still waiting, so that a tap before it fires does not lead to a second
  // hand-over.
  cancelInvoke(shotCycle::scorecardHide);
}

void mainScript::scorecardHideInvoke() { hideScorecard(); }

void mainScript::onClickScorecardArrow() {
  // While the after-ball scorecard is up, the arrow must not set the flag below, or hiding it
  // would skip the hand-over.
  if (scorecardActive) return;
  showScorecard();
  scorecardShowingFromArrow = true;
}

void mainScript::scorecardNamesBtnsOnClick(int val) {
  // val is used as an index into the rows and the buttons without another check.
  if (val < 0 || val >= scoring::kPlayers) {
    kg::logWarning("scorecard name button for slot " + std::to_string(val) + " ignored: slots are 0 to 3");
    return;
  }
  scorecardCurrentPlayer = val;
  setScoreTextsOnScorecard();
  if (playerCount > 1) playButtonClickSound();
}

void mainScript::setScoreTextsOnScorecard() {
  const std::size_t s = static_cast<std::size_t>(scorecardCurrentPlayer);
  const std::vector<std::string>& boxes = eachShotScoreString[s];
  const std::vector<int>& totals = runningTotalScoreArray[s];
  for (std::size_t box = 0; box < scorecardScoreTexts.size(); ++box) {
    scorecardScoreTexts[box]->text = "";
    // The size tests let this run on rows that are still empty: every box and total then shows
    // blank.
    if (box < boxes.size() && !boxes[box].empty()) scorecardScoreTexts[box]->text = boxes[box];
  }
  for (std::size_t frame = 0; frame < scorecardTotalTexts.size(); ++frame) {
    scorecardTotalTexts[frame]->text = "";
    if (frame < totals.size() && totals[frame] != -1) scorecardTotalTexts[frame]->text = std::to_string(totals[frame]);
  }
  // All players' buttons are enabled first, which frees the one chosen before; the chosen one is
  // disabled last, so it stays off.
  for (int slot = 0; slot < playerCount; ++slot)
    scorecardNamesBtnsRectTransform[static_cast<std::size_t>(slot)]
        ->gameObject()
        .requireComponent<kg::Button>()
        .interactable = true;
  // The sheet on display is marked by its button.
  scorecardNamesBtnsRectTransform[s]->gameObject().requireComponent<kg::Button>().interactable = false;
}

// Runs after the turn has moved on, so currentTurn is already the next thrower. A curShot of 0
// means a full rack and perhaps a new player, so the name is taken again; against the computer,
// slot 1 is the computer's.
void mainScript::onScorecardHide() {
  if (curShot == 0) {
    playerNameString = playerNames[static_cast<std::size_t>(currentTurn)];
    if (gameMode == VS_CPU) {
      if (currentTurn == 1) {
        startAiThrow();
      } else {
        aiPlaying = false;
      }
    }
  }
  // On a second ball the thrower has not changed, so aiPlaying still tells whether the computer
  // has to throw again.
  if (curShot == 1 && aiPlaying) startAiThrow();
  if (playerCount != 1) showCurrentTurnDisplay();
}

void mainScript::showCurrentTurnDisplay() {
  curTurnDisplayText->text = playerNameString;
  curTurnAnimTarget = 0;
}

void mainScript::hideCurrentTurnDisplay() { curTurnAnimTarget = 1; }

void mainScript::showBottomBlinkingText(std::string val) {
  bottomBlinkingTextObj->setActive(true);
  bottomBlinkingTextText->text = std::move(val);
}

void mainScript::hideBottomBlinkingText() { bottomBlinkingTextObj->setActive(false); }

void mainScript::scorecardStep() {
  const float dt = scene().clock().deltaTime();
  scorecardAnimValue =
      accessibilityOptions::ease(scorecardAnimValue, scorecardAnimTarget, scorecardAnimVel, kScorecardSmoothTime, dt);
  // A slide value of 0 puts the card at scorecardTargetPosY and 1 puts it at 0. The arrow turns
  // along with it, from 180 degrees when shown to 360 when put away.
  SetAnchoredPositionY(*scorecardParentRectTransform, scorecardTargetPosY - scorecardAnimValue * scorecardTargetPosY);
  SetEulerAnglesZ(*scorecardArrowTransform, 360.0f + (1.0f - scorecardAnimValue) * -180.0f);
  if (scorecardAnimValue > kScorecardHiddenAbove) {
    scorecardActive = false;
    scorecardObj->setActive(false);
  }
  const kg::Input& input = *scene().services().input;
  // A tap counts only once the card has fully arrived and the last ball has been recorded, since
  // resetBall clears ballReachedEnd after recording. After the match ends, taps leave the final
  // sheet up.
  if (input.pointerPressed() && !ballReachedEnd && scorecardAnimValue < kScorecardShownBelow && !bGameComplete &&
      input.pointerPosition().y < kTapAreaOfScreen * screenHeight) {
    hideScorecard();
  }
}

void mainScript::curTurnDisplayStep() {
  const float dt = scene().clock().deltaTime();
  curTurnAnimValue =
      accessibilityOptions::ease(curTurnAnimValue, curTurnAnimTarget, curTurnAnimVel, kCurTurnSmoothTime, dt);
  // As with the scorecard, 0 is the shown position and 1 brings x to 0.
  SetAnchoredPositionX(*curTurnDisplayRectTransform,
                       curTurnDisplayTargetPosX - curTurnAnimValue * curTurnDisplayTargetPosX);
}

}  // namespace keglaro
