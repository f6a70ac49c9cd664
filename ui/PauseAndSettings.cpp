// Pausing and resuming the match, the Help screen, the Settings controls, the click sound,
// the hidden short-match counter and the link buttons.
#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Toggle.h"

namespace keglaro {

namespace {
// Taps on the hidden button that switch on the short match.
constexpr int kCheatTaps = 10;
}  // namespace

void mainScript::pauseGameFunction() {
  if (bBallSelectionActive || bGameComplete) return;
  switchScreen("Pause");
  bGamePaused = true;
  scene().services().clock->setTimeScale(0);
  ballRollingAudioSource->setVolume(0);
}

void mainScript::resumeGameFunction() {
  // The match resumes only where it is seen: on "InGame" or "Help" (the swap that the Pause
  // screen's way back and the Help button queue this for). Called while the Pause screen is up
  // or on its way in, it takes the Pause screen's own way back, and the match resumes at its
  // swap; from any other screen of a paused match it is refused.
  const bool pauseShown = curScreen == "Pause" || screenToGoAfterMenuAnim == "Pause";
  if (bGamePaused && pauseShown) {
    switchScreen("InGame");
    doThisAfterAnim("resumeGameFunction");
    return;
  }
  if (bGamePaused && curScreen != "InGame" && curScreen != "Help") {
    kg::logWarning("resumeGameFunction: the match is paused behind '" + curScreen + "'; it resumes from Pause");
    return;
  }
  bGamePaused = false;
  scene().services().clock->setTimeScale(1);
}

void mainScript::onClickHelp() {
  switchScreen("Help");
  doThisAfterAnim("resumeGameFunction");
}

void mainScript::onSoundEnabledToggle(bool val) { soundEnabled = val; }

void mainScript::onMusicSliderValueChange(float val) {
  if (!needsInRange("onMusicSliderValueChange", val, 0.0f, 1.0f)) return;
  musicVol = val;
  setMenuMusicVol(bGamePaused ? musicVolMultiplierInGame : musicVolMultiplierMenu);
}

void mainScript::setSpinToggleOption(bool val) {
  spinAfterThrow = val;
  // Without notifying: the toggles' own change calls lead back here.
  spinToggleComponent1->setIsOnWithoutNotify(val);
  spinToggleComponent2->setIsOnWithoutNotify(!val);
}

void mainScript::playButtonClickSound() {
  if (soundEnabled) uiAudioSource->playOneShot(buttonClickSound);
}

void mainScript::onClickCheatBtn() {
  if (CHEAT_ENABLED) return;
  cheatTapCount += 1;
  if (cheatTapCount == kCheatTaps) {
    CHEAT_ENABLED = true;
    showMessage("CHEAT ENABLED!");
  }
}

// The link buttons lead nowhere in this game.
void mainScript::goToFacebook() {}
void mainScript::goToTwitter() {}
void mainScript::goToYouTube() {}
void mainScript::goToGameCenter() {}
void mainScript::onClickBuyAdFreeGame() {}
void mainScript::goToWebsite() {}

}  // namespace keglaro
