// The controller's shared statics, its construction, its hooks and the table of its named
// operations and fields.
#include "game/mainScript.h"

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "ui/messageBoxScript.h"

namespace keglaro {

// The shared statics; their defaults are set in one place, resetStatics, which also runs once
// when the program starts (kStaticsSet below).
std::string mainScript::version;
// Numbers and flags are zero before any code runs, and the defaults that differ from zero arrive
// with resetControllerStatics. As statics they belong to the program and not to one controller, so
// they carry over when a scene creates a new one.
int mainScript::THIS_GAME_ID;
std::string mainScript::gameNameString;
int mainScript::startupCounter;
float mainScript::ballSelectMoveGroupTarget;
float mainScript::ballSelectMoveGroupValue;
bool mainScript::randomAlleyEnabled;
int mainScript::totalStrikesVal;
int mainScript::totalSparesVal;
int mainScript::totalThrowsVal;
int mainScript::totalGamesPlayed;
int mainScript::totalScore;
int mainScript::bestScore;
// Text, not a number, so its cleared state is an empty string and not 0. The same holds for
// totalTimeFormated.
std::string mainScript::averageScore;
int mainScript::totalTimePlayed;
std::string mainScript::totalTimeFormated;
bool mainScript::soundEnabled;
float mainScript::musicVol;
// Set here and left out of resetControllerStatics, so it keeps this value through every reset. It
// is put together from literals when the program is built.
std::string mainScript::URL_FREE_GAME = "market://details?id=" KEGLARO_STORE_APP_ID;
int mainScript::adDisplacement;
std::string mainScript::curScreen;
float mainScript::dtTimeAtLastFrame;
float mainScript::dtTimeAtCurrentFrame;
float mainScript::deltaTimeCustom;
bool mainScript::bAnimateGui;
float mainScript::btnAnimValue;
float mainScript::gameNamePos;

// The controller's own statics, all defined above in this file.
static void resetControllerStatics() {
  using M = mainScript;
  // Stays empty until the next controller is created, when runCreationHook fills it in again.
  M::version.clear();
  M::THIS_GAME_ID = 40;
  M::gameNameString = "KEGLARO";
  M::startupCounter = 0;
  M::ballSelectMoveGroupTarget = M::ballSelectMoveGroupValue = 0;
  M::randomAlleyEnabled = false;
  // Only the values in memory go to 0. The throw count that throwTheBall stored in the preferences
  // is not touched here.
  M::totalStrikesVal = M::totalSparesVal = M::totalThrowsVal = 0;
  M::totalGamesPlayed = M::totalScore = M::bestScore = 0;
  M::averageScore.clear();
  M::totalTimePlayed = 0;
  M::totalTimeFormated.clear();
  // Silent by default: while this is false, throwTheBall starts the rolling sound at volume 0 and
  // onPhysicsStep does not raise it.
  M::soundEnabled = false;
  M::musicVol = 0;
  // No shift until onStart has asked for the banner and set this to 100.
  M::adDisplacement = 0;
  // With no screen name, none of the curScreen branches in onFrame apply, so no throw input is
  // read until a screen is set.
  M::curScreen.clear();
  M::dtTimeAtLastFrame = M::dtTimeAtCurrentFrame = M::deltaTimeCustom = 0;
  // This flag and the two values after it do not start at zero, so plain zero initialisation could
  // not replace this function.
  M::bAnimateGui = true;
  M::btnAnimValue = 1;
  M::gameNamePos = 1;
}

// Resets the controller and the message box together. At program start only the controller's half
// runs, through kStaticsSet, because C++ does not fix the order in which statics of different
// source files are built, and the message box's might not exist yet.
void mainScript::resetStatics() {
  resetControllerStatics();
  messageBoxScript::resetStatics();
}

namespace {
// After the definitions above in this file, so the texts are built before they are written.
[[maybe_unused]] const bool kStaticsSet = (resetControllerStatics(), true);
}  // namespace

// Members keep the initial values from the class definition. Work that needs the scene waits for
// onCreate and onStart.
mainScript::mainScript() = default;

// Measures the screen and derives the touch sizes from it. This has to happen before onStart,
// which compares height with width, and before any input, which divides by the width. The sizes
// are stored as floats so that those divisions keep their fractions.
void mainScript::onCreate() {
  const kg::Services& services = scene().services();
  screenWidth = static_cast<float>(services.screenWidth);
  screenHeight = static_cast<float>(services.screenHeight);
  // The band in which a gesture may start: on a screen 1920 high it is 600 pixels. inGameInputStep
  // takes presses below this line and throws on a release above it, and throwTheBall divides the
  // drag length by it, so the same share of the screen gives the same force on any display.
  TAP_RECT_HEIGHT = screenHeight / 3.2f;
  // On a screen 1080 wide this is 168.75 pixels. A press with both x and y within it starts no
  // gesture, which keeps that corner free for the button.
  pauseBtnSize = screenWidth / 6.4f;
  runCreationHook();
}

}  // namespace keglaro

namespace keglaro {

// Binds text names to members, so that code and data can reach them without knowing the class. The
// compiler checks the member on the right but not the text on the left: a changed or missing
// string shows up only when something asks for the old name at run time.
void registerMainScript() {
  using M = mainScript;
  // The names are used from code as well. inGameInputStep, for example, queues "showBallSelection"
  // as plain text for after the animation, so that entry has to keep its spelling. A new method
  // that timers or buttons should call needs its own line here.
  kg::registerType<M>("mainScript")
      // Operations reachable by name: timers, button bindings, queued actions, scripts.
      .op("resetBall", &M::resetBall)
      .op("gutterballSoundInvoke", &M::gutterballSoundInvoke)
      .op("movePinSetterDownInvoke", &M::movePinSetterDownInvoke)
      .op("movePinSetterUpInvoke", &M::movePinSetterUpInvoke)
      .op("moveRemainingPinsUpInvoke", &M::moveRemainingPinsUpInvoke)
      .op("moveRemainingPinsDownInvoke", &M::moveRemainingPinsDownInvoke)
      .op("moveAllPinsDownInvoke", &M::moveAllPinsDownInvoke)
      .op("wiperSwipe", &M::wiperSwipe)
      .op("resetPins", &M::resetPins)
      .op("throwTheBall", &M::throwTheBall)
      .op("fallTriggerOnExit", &M::fallTriggerOnExit)
      .op("showScorecard", &M::showScorecard)
      .op("hideScorecard", &M::hideScorecard)
      .op("scorecardHideInvoke", &M::scorecardHideInvoke)
      .op("onClickScorecardArrow", &M::onClickScorecardArrow)
      .op("scorecardNamesBtnsOnClick", &M::scorecardNamesBtnsOnClick)
      .op("showCurrentTurnDisplay", &M::showCurrentTurnDisplay)
      .op("hideCurrentTurnDisplay", &M::hideCurrentTurnDisplay)
      .op("showBottomBlinkingText", &M::showBottomBlinkingText)
      .op("hideBottomBlinkingText", &M::hideBottomBlinkingText)
      .op("calculateFrameScores", &M::calculateFrameScores)
      .op("setGameMode", &M::setGameMode)
      .op("setPlayerCount", &M::setPlayerCount)
      .op("onClickStartGameBtn", &M::onClickStartGameBtn)
      .op("startGame", &M::startGame)
      .op("onClickPlayAgainBtn", &M::onClickPlayAgainBtn)
      .op("quitToMainMenu", &M::quitToMainMenu)
      .op("callbackQuit", &M::callbackQuit)
      .op("callbackRestart", &M::callbackRestart)
      .op("callbackResetStats", &M::callbackResetStats)
      .op("loadSavedData", &M::loadSavedData)
      .op("savePlayersData", &M::savePlayersData)
      .op("saveSettings", &M::saveSettings)
      .op("switchScreen", &M::switchScreen)
      .op("switchToPrevScreen", &M::switchToPrevScreen)
      .op("doThisAfterAnim", &M::doThisAfterAnim)
      .op("backButtonFunctions", &M::backButtonFunctions)
      .op("gameNameIn", &M::gameNameIn)
      .op("gameNameOut", &M::gameNameOut)
      .op("pauseGameFunction", &M::pauseGameFunction)
      .op("resumeGameFunction", &M::resumeGameFunction)
      .op("onClickHelp", &M::onClickHelp)
      .op("onSoundEnabledToggle", &M::onSoundEnabledToggle)
      .op("onMusicSliderValueChange", &M::onMusicSliderValueChange)
      .op("setSpinToggleOption", &M::setSpinToggleOption)
      .op("playButtonClickSound", &M::playButtonClickSound)
      .op("onClickCheatBtn", &M::onClickCheatBtn)
      .op("goToFacebook", &M::goToFacebook)
      .op("goToTwitter", &M::goToTwitter)
      .op("goToYouTube", &M::goToYouTube)
      .op("goToGameCenter", &M::goToGameCenter)
      .op("onClickBuyAdFreeGame", &M::onClickBuyAdFreeGame)
      .op("goToWebsite", &M::goToWebsite)
      .op("messageBoxOnCancel", &M::messageBoxOnCancel)
      .op("messageBoxOnYes", &M::messageBoxOnYes)
      .op("askResetStats", &M::askResetStats)
      .op("askRestartGame", &M::askRestartGame)
      .op("askQuitGame", &M::askQuitGame)
      .op("callbackCloseGame", &M::callbackCloseGame)
      .op("showBallSelection", &M::showBallSelection)
      .op("hideBallSelection", &M::hideBallSelection)
      .op("showChangeAlley", &M::showChangeAlley)
      .op("hideChangeAlley", &M::hideChangeAlley)
      .op("onClickBallSelect", &M::onClickBallSelect)
      .op("onClickBallSelectOk", &M::onClickBallSelectOk)
      .op("onRandomBallToggle", &M::onRandomBallToggle)
      .op("switchBallSelectSet", &M::switchBallSelectSet)
      .op("onClickBallSelectArrow", &M::onClickBallSelectArrow)
      .op("setBallSelectArrowPos", &M::setBallSelectArrowPos)
      .op("setBallForPlayer", &M::setBallForPlayer)
      .op("onClickChangeAlley", &M::onClickChangeAlley)
      .op("onClickChangeAlleyOk", &M::onClickChangeAlleyOk)
      .op("onClickGroundSelectArrow", &M::onClickGroundSelectArrow)
      .op("onClickMaskSelectArrow", &M::onClickMaskSelectArrow)
      .op("onRandomAlleyToggle", &M::onRandomAlleyToggle)
      .op("onClickRandomAlleyToggle", &M::onClickRandomAlleyToggle)
      .op("setRandomAlley", &M::setRandomAlley)
      .op("showHideMaskParticle", &M::showHideMaskParticle)
      .op("setMenuMusicVol", &M::setMenuMusicVol)
      .op("saveTotalTime", &M::saveTotalTime)
      .op("showGameOverBtnsInvoke", &M::showGameOverBtnsInvoke)
      .op("ShowInterstitialInvoke", &M::ShowInterstitialInvoke)
      .op("onClickGameOverStats", &M::onClickGameOverStats)
      .op("setHighScoresText", &M::setHighScoresText)
      .op("decideTerm", &M::decideTerm)
      .op("AAAAASetAnalyticsValue", &M::AAAAASetAnalyticsValue)
      // Shared statics, shown by name on the statistics screen.
      .staticField("version", &M::version)
      .staticField("THIS_GAME_ID", &M::THIS_GAME_ID)
      .staticField("gameNameString", &M::gameNameString)
      .staticField("startupCounter", &M::startupCounter)
      .staticField("randomAlleyEnabled", &M::randomAlleyEnabled)
      .staticField("totalStrikesVal", &M::totalStrikesVal)
      .staticField("totalSparesVal", &M::totalSparesVal)
      .staticField("totalThrowsVal", &M::totalThrowsVal)
      .staticField("totalGamesPlayed", &M::totalGamesPlayed)
      .staticField("totalScore", &M::totalScore)
      .staticField("bestScore", &M::bestScore)
      .staticField("averageScore", &M::averageScore)
      .staticField("totalTimePlayed", &M::totalTimePlayed)
      .staticField("totalTimeFormated", &M::totalTimeFormated)
      .staticField("soundEnabled", &M::soundEnabled)
      .staticField("musicVol", &M::musicVol)
      .staticField("adDisplacement", &M::adDisplacement)
      .staticField("curScreen", &M::curScreen)
      .staticField("bAnimateGui", &M::bAnimateGui)
      .staticField("btnAnimValue", &M::btnAnimValue)
      .staticField("gameNamePos", &M::gameNamePos)
      // Match state, for the state file and interface texts.
      .field("playerCount", &M::playerCount)
      .field("currentTurn", &M::currentTurn)
      .field("curFrame", &M::curFrame)
      .field("curShot", &M::curShot)
      .field("passNPlayWinner", &M::passNPlayWinner)
      .field("totalFallenPins", &M::totalFallenPins)
      .field("bGamePaused", &M::bGamePaused)
      .field("bGameComplete", &M::bGameComplete)
      .field("shotStarted", &M::shotStarted)
      .field("hitStarted", &M::hitStarted)
      .field("ballReachedEnd", &M::ballReachedEnd)
      .field("enteredGutterballTrigger", &M::enteredGutterballTrigger)
      .field("tapStarted", &M::tapStarted)
      .field("aiPlaying", &M::aiPlaying)
      .field("bBallSelectionActive", &M::bBallSelectionActive)
      .field("selectedGround", &M::selectedGround)
      .field("selectedMask", &M::selectedMask)
      .field("shootForce", &M::shootForce)
      .field("shootAngle", &M::shootAngle)
      .field("spinValue", &M::spinValue)
      .field("spinAfterThrow", &M::spinAfterThrow)
      .field("pinsUpDownAnimValue", &M::pinsUpDownAnimValue)
      .field("pinSetterUpDownAnimValue", &M::pinSetterUpDownAnimValue)
      .field("scorecardActive", &M::scorecardActive)
      .field("scorecardAnimValue", &M::scorecardAnimValue)
      .field("scorecardCurrentPlayer", &M::scorecardCurrentPlayer)
      .field("curTurnAnimValue", &M::curTurnAnimValue)
      .field("playerNameString", &M::playerNameString)
      .field("showHelpScreen", &M::showHelpScreen)
      .field("prevScreen", &M::prevScreen)
      .field("CHEAT_ENABLED", &M::CHEAT_ENABLED)
      .field("defaultFOV", &M::defaultFOV)
      .field("TAP_RECT_HEIGHT", &M::TAP_RECT_HEIGHT)
      .field("pauseBtnSize", &M::pauseBtnSize)
      .field("screenWidth", &M::screenWidth)
      .field("screenHeight", &M::screenHeight)
      // Values set on the controller in the scene.
      .configure([](M& m, const nlohmann::json& j) {
        // Each key is optional, and a missing one leaves the member as it was. The mask picks the
        // layers that ballShadowStep casts against. If the cast hits none of them, the shadow
        // stays at its last place.
        if (j.contains("layerMaskGround")) m.layerMaskGround = j.at("layerMaskGround").get<std::uint32_t>();
        // A list given in the scene replaces the old one as a whole and is not added to it. A
        // value that is not an array, or an element that is not a string, makes the JSON library
        // throw instead of leaving a half-filled list.
        if (j.contains("groundTextureArray")) m.groundTextureArray = j.at("groundTextureArray").get<std::vector<std::string>>();
        // Read separately from the ground list, so a scene may set either one alone.
        if (j.contains("maskTextureArray")) m.maskTextureArray = j.at("maskTextureArray").get<std::vector<std::string>>();
      });
}

}  // namespace keglaro
