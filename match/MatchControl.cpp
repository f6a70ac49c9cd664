// Choosing the mode and the players, starting a match (also play again and restart) and
// leaving it for the main menu.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/mainScript.h"
#include "presentation/instantReplay.h"
#include "game/ShotCycle.h"
#include "scoring/termScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Widgets.h"
#include "presentation/ExtensionMethods.h"
#include "presentation/musicPlayer.h"
#include "services/adMobScript.h"
#include "storage/PrefKeys.h"

namespace keglaro {

using namespace ExtensionMethods;

namespace {
constexpr int kNameButtonsWidth = 600;  // the row of scorecard name buttons, shared by the players
constexpr int kComputerBalls = 8;  // the computer plays a random ball of the first set
constexpr int kBannerDisplacement = 100;

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1));
}

// The game-over screen's own timers, cancelled with the match.
constexpr const char* kGameOverTimers[] = {"ShowInterstitialInvoke", "showGameOverBtnsInvoke"};
}  // namespace

void mainScript::stopWhatFollowsABall() {
  // Every timer of the shot cycle and the hand-over, the computer's throw, the term banner and
  // the game-over timers: nothing of this match may run in the next one or on the menu.
  for (std::string_view timer : shotCycle::everything) cancelInvoke(timer);
  for (const char* timer : kGameOverTimers) cancelInvoke(timer);
  stopRoutine(aiRoutine);
  aiRoutine = 0;
  termsScriptComp->cancelInvokes();
  termDisplayObj->setActive(false);
  hideBottomBlinkingText();
}

void mainScript::setGameMode(int val) {
  if (val != NORMAL && val != VS_CPU) {
    kg::logWarning("game mode " + std::to_string(val) + " is not 0 or 1; using NORMAL");
    val = NORMAL;
  }
  gameMode = static_cast<GAME_MODES>(val);
}

void mainScript::setPlayerCount(int val) {
  if (val < 1 || val > 4) {
    kg::logWarning("player count " + std::to_string(val) + " is not 1 to 4; using 1");
    val = 1;
  }
  playerCount = val;
  for (std::size_t slot = 0; slot < 4; ++slot) {
    if (isBlank(playerNames[slot])) {
      playerNames[slot] = "Player " + std::to_string(slot + 1);
      enterNamePlayerTexts[slot]->setText(playerNames[slot]);
    }
    enterNamePlayerTexts[slot]->gameObject().setActive(false);
  }
  const int shown = gameMode == VS_CPU ? 1 : playerCount;
  for (int slot = 0; slot < shown; ++slot)
    enterNamePlayerTexts[static_cast<std::size_t>(slot)]->gameObject().setActive(true);
}

void mainScript::onClickStartGameBtn() {
  if (curScreen == "EnterName") {
    // Checked before anything is stored, so a refused start keeps the stored names.
    for (kg::InputField* field : enterNamePlayerTexts) {
      if (trimmed(field->text()).empty()) {
        showMessage("PLEASE ENTER THE PLAYER NAMES.");
        return;
      }
    }
    savePlayersData();
  }
  const int width = kNameButtonsWidth / playerCount;
  for (int slot = 0; slot < 4; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    scorecardNamesTexts[s]->text = playerNames[s];
    if (gameMode == VS_CPU && slot == 1) scorecardNamesTexts[s]->text = "CPU";
    kg::RectTransform& button = *scorecardNamesBtnsRectTransform[s];
    if (slot < playerCount) {
      button.gameObject().setActive(true);
      SetSizeDeltaX(button, static_cast<float>(width));
      SetAnchoredPositionX(button, static_cast<float>(slot * width));
    } else {
      button.gameObject().setActive(false);
    }
  }
  startGame();
}

void mainScript::startGame() {
  for (std::string_view timer : shotCycle::pinCycle) cancelInvoke(timer);
  stopWhatFollowsABall();  // a computer throw still waiting from the last match must not land in this one

  if (bGameComplete) {
    musicAudioSource->stop();
    musicPlayer::playNextTrack = true;
  }
  setMenuMusicVol(musicVolMultiplierInGame);

  ballReachedEnd = false;
  enteredGutterballTrigger = false;
  bGamePaused = false;
  bGameComplete = false;
  shotStarted = false;
  hitStarted = false;
  tapStarted = false;
  aiPlaying = false;
  totalFallenPins = 0;
  hideBallSelection();  // a selection left open by the last match ends with it
  instantReplay::cancelRunning();
  noteMatchStartInHistory();

  throwNumber = {};
  throwNumForString = {};
  nextFrameToCalculate = {};
  nextFrameToCalculateShotNum = {};
  lastTurkeyHappened = {};
  curShot = 0;
  curFrame = 0;
  currentTurn = 0;
  passNPlayWinner = 0;

  // The scorecard starts hidden.
  scorecardActive = false;
  scorecardAnimValue = 1;
  scorecardAnimTarget = 1;
  scorecardObj->setActive(false);
  SetAnchoredPositionY(*scorecardParentRectTransform, scorecardTargetPosY - scorecardTargetPosY * scorecardAnimValue);
  SetEulerAnglesZ(*scorecardArrowTransform, 0.0f);

  thisRigidbody->setVelocity(kg::Vec3(0.0f));
  thisTransform->setPosition(ballStartPos);
  setBallForPlayer();
  innerMeshTransform->setLocalEulerAngles({0.0f, 296.0f, 0.0f});
  ballGutterShadowObj->setActive(false);
  termDisplayObj->setActive(false);

  resetScoreArrays();
  resetPins();

  cameraObjTransform->setParent(camParentObjInGameTransform);
  wiperShadowObjRenderer->sharedMaterial()->color = kg::Vec4(1.0f, 1.0f, 1.0f, 0.0f);

  hideBottomBlinkingText();
  playerNameString = playerNames[0];
  if (playerCount > 1) showCurrentTurnDisplay();

  kg::Random& random = *scene().services().random;
  if (gameMode == VS_CPU) {
    curSelectedBall[1] = random.range(0, kComputerBalls);
  } else {
    curSelectedBall[1] =
        scene().services().prefs->getInt(keys::curSelectedBall(1), keys::curSelectedBallDefault(1, random));
  }

  switchScreen(showHelpScreen ? "Help" : "InGame");

  adDisplacement = 0;
  adMobComponent->DestroyBanner();
  bannerAdPlaceObj->setActive(false);
  adMobComponent->RequestInterstitial();
}

void mainScript::onClickPlayAgainBtn() { startGame(); }

void mainScript::quitToMainMenu() {
  instantReplay::cancelRunning();
  adMobComponent->RequestBanner();
  bannerAdPlaceObj->setActive(true);
  adDisplacement = kBannerDisplacement;

  if (!bGameComplete) {
    saveTotalTime();
  } else {
    musicAudioSource->stop();
    musicPlayer::playNextTrack = true;
  }
  setMenuMusicVol(musicVolMultiplierMenu);

  shotStarted = false;
  bGamePaused = false;
  bGameComplete = false;
  aiPlaying = false;
  wiperSwipe();
  scene().services().clock->setTimeScale(1.0f);

  cameraObjTransform->setParent(camParentObjMainMenuTransform);
  cameraObjCamera->fieldOfView = defaultFOV;  // the start-up view, fitted to tall screens

  curTurnAnimTarget = 1;
  stopWhatFollowsABall();
  setRackAtRest();  // the lane behind the menu shows a standing rack, nothing moving

  switchScreen("MainMenu");
  gameNameTargetPos = 0;
  askToRate();
}

void mainScript::callbackQuit() { quitToMainMenu(); }

void mainScript::callbackRestart() {
  // Restarting from the pause screen also ends the pause: startGame clears the flag but leaves
  // the clock stopped.
  const bool wasPaused = bGamePaused;
  startGame();
  if (wasPaused) {
    scene().services().clock->setTimeScale(1.0f);
    bGamePaused = false;
  }
}

}  // namespace keglaro
