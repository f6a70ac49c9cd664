// The screen shell: fourteen screens, one shared transition value that moves every animated
// element out and in, a queued operation that runs at the swap, and the back key.
#include <cmath>
#include <string>
#include <string_view>

#include "game/mainScript.h"
#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "services/newGamePromo.h"
#include "ui/accessibilityOptions.h"
#include "ui/rateGameMsgScript.h"
#include "ui/uiWidgets.h"

namespace keglaro {

namespace {

// Easing time of the transition and of the title, real seconds.
constexpr float kMenuSmoothTime = 0.15f;
// Elements stay out this long after the scene loads (game seconds), so the first frames, whose
// real frame time includes the loading, do not jerk the main menu in.
constexpr float kStartDelay = 0.5f;
// Going out completes this close to 1, coming in this close to 0.
constexpr float kOutCompleteDistance = 0.05f;
constexpr float kInCompleteDistance = 0.003f;

constexpr std::string_view kNoScreen = "null";

void logScreen(const kg::Scene& scene, const std::string& name) {
  if (kg::EventLog* events = scene.services().events) events->add("screen", name);
}

// A tooltip closes through its registered "hideTooltip" operation. An element without one
// stays as it is, with a warning: leaving Settings must not stop the game.
void hideTooltipOn(kg::GameObject& obj) {
  bool found = false;
  for (const auto& c : obj.components()) {
    const kg::TypeInfo* type = c->typeInfo();
    if (!type || !type->findOperation("hideTooltip")) continue;
    type->invoke(*c, "hideTooltip");
    found = true;
  }
  if (!found) kg::logWarning("'" + obj.path() + "' has no tooltip to hide (no operation hideTooltip)");
}

}  // namespace

void mainScript::setupMenuSystem() {
  curScreen = "MainMenu";
  prevScreen = "MainMenu";
  kg::Scene& s = scene();
  screensNameArray.clear();
  for (int index = 0; index < static_cast<int>(screensNameStringsArray.size()); ++index) {
    const std::string& name = screensNameStringsArray[index];
    screensNameArray[name] = index;
    screensObjArray[index] = &s.find("Canvas/" + name);
    screensObjArray[index]->setActive(false);
  }
  screensObjArray[screensNameArray.at(curScreen)]->setActive(true);
  logScreen(s, curScreen);
}

void mainScript::updateMenuSystem() {
  const kg::Clock& clock = scene().clock();
  // The interface runs on real time, so it keeps moving while the game is paused.
  dtTimeAtCurrentFrame = clock.realtimeSinceStartup();
  deltaTimeCustom = dtTimeAtCurrentFrame - dtTimeAtLastFrame;
  dtTimeAtLastFrame = dtTimeAtCurrentFrame;

  if (clock.time() <= kStartDelay) return;

  if (accessibilityOptions::reducedMotion) {
    instantMenuStep();
    return;
  }

  if (curScreen != "InGame") {
    gameNamePos = kg::smoothDamp(gameNamePos, gameNameTargetPos, gameNameVel, kMenuSmoothTime, deltaTimeCustom);
  }

  btnAnimCompleteCheckVal = btnAnimTarget == 1 ? kOutCompleteDistance : kInCompleteDistance;
  const float distance = btnAnimValue - btnAnimTarget;
  if (std::fabs(distance) >= btnAnimCompleteCheckVal) {
    bAnimateGui = true;
    btnAnimValue = kg::smoothDamp(btnAnimValue, btnAnimTarget, btnAnimVel, kMenuSmoothTime, deltaTimeCustom);
    return;
  }
  if (distance == 0) return;  // at rest

  // The transition completes: run the queued operation and swap the screens.
  bAnimateGui = false;
  btnAnimValue = btnAnimTarget;
  if (!whatToDoAfterMenuAnim.empty()) invoke(whatToDoAfterMenuAnim, 0);
  if (screenToGoAfterMenuAnim != kNoScreen) {
    screensObjArray[screensNameArray.at(curScreen)]->setActive(false);
    btnAnimTarget = 0;
    curScreen = screenToGoAfterMenuAnim;
    screensObjArray[screensNameArray.at(curScreen)]->setActive(true);
    logScreen(scene(), curScreen);
  }
  whatToDoAfterMenuAnim.clear();
  screenToGoAfterMenuAnim = kNoScreen;
}

// With reduced motion a requested change completes in the frame that follows the request: the
// queued operation is scheduled, the screens swap and the new one stands in place at once. The
// widgets follow in that frame and the next (the transition counts as moving), then it rests.
void mainScript::instantMenuStep() {
  if (curScreen != "InGame") {
    gameNamePos = gameNameTargetPos;
    gameNameVel = 0;
  }
  btnAnimVel = 0;
  if (btnAnimValue == btnAnimTarget) {
    bAnimateGui = instantMenuFramesLeft > 0;
    if (instantMenuFramesLeft > 0) --instantMenuFramesLeft;
    return;
  }
  bAnimateGui = true;
  instantMenuFramesLeft = 1;
  btnAnimValue = btnAnimTarget;
  if (!whatToDoAfterMenuAnim.empty()) invoke(whatToDoAfterMenuAnim, 0);
  if (screenToGoAfterMenuAnim != kNoScreen) {
    screensObjArray[screensNameArray.at(curScreen)]->setActive(false);
    btnAnimTarget = 0;
    btnAnimValue = 0;  // before the new screen comes alive, so its elements start in place
    curScreen = screenToGoAfterMenuAnim;
    kg::GameObject& shown = *screensObjArray[screensNameArray.at(curScreen)];
    shown.setActive(true);
    // Elements of a screen not shown before start their widgets only next frame: put them in
    // their places now, so the change is complete in this frame.
    for (uiAnimator* element : shown.getComponentsInChildren<uiAnimator>(false))
      if (element->rectTransform) element->onFrame();
    logScreen(scene(), curScreen);
  }
  whatToDoAfterMenuAnim.clear();
  screenToGoAfterMenuAnim = kNoScreen;
}

void mainScript::switchScreen(std::string targetScreen) {
  if (!screensNameArray.contains(targetScreen)) {
    kg::logError("switchScreen: there is no screen '" + targetScreen + "'; the request is ignored");
    return;
  }
  if (btnAnimValue == 1) btnAnimValue = 0;
  btnAnimTarget = 1;
  prevScreen = curScreen;
  // Its texts' pictures are made while the current screen goes out, not in its first frame.
  kg::prepareTexts(*screensObjArray[screensNameArray.at(targetScreen)]);
  screenToGoAfterMenuAnim = std::move(targetScreen);
}

void mainScript::switchToPrevScreen() {
  if (!screensNameArray.contains(prevScreen)) {
    kg::logError("switchToPrevScreen: there is no screen '" + prevScreen + "'; the request is ignored");
    return;
  }
  if (btnAnimValue == 1) btnAnimValue = 0;
  btnAnimTarget = 1;
  kg::prepareTexts(*screensObjArray[screensNameArray.at(prevScreen)]);
  screenToGoAfterMenuAnim = prevScreen;
}

void mainScript::doThisAfterAnim(std::string action) {
  const kg::TypeInfo* type = typeInfo();
  const kg::OperationInfo* op = type ? type->findOperation(action) : nullptr;
  if (type && (!op || op->argument != kg::ValueKind::None)) {
    kg::logError("doThisAfterAnim: '" + action +
                 "' is not an operation of the controller without an argument; the request is ignored");
    return;
  }
  if (btnAnimValue == 1) btnAnimValue = 0;
  whatToDoAfterMenuAnim = std::move(action);
  btnAnimTarget = 1;
}

void mainScript::backButtonFunctions() {
  // The new-game promotion panel, when it is open, takes the back key first.
  if (newGamePromo::promoActive) {
    scene().find("Canvas/MoreGames").requireComponent<newGamePromo>().onClickMoreGamesClose();
    return;
  }
  // So does the rate prompt over the main menu: the back key declines it.
  if (rateGameMsgScriptComp && rateGameMsgScriptComp->isOpen()) {
    rateGameMsgScriptComp->hideMessage();
    return;
  }
  struct Rule {
    std::string_view screen;
    void (*act)(mainScript&);
  };
  static constexpr Rule rules[] = {
      {"MainMenu", [](mainScript& m) { m.askCloseGame(); }},
      {"ModeSelect",
       [](mainScript& m) {
         m.switchScreen("MainMenu");
         m.gameNameTargetPos = 0;
       }},
      {"EnterName",
       [](mainScript& m) {
         if (m.gameMode != VS_CPU && m.playerCount != 1) {
           m.switchScreen("ModeSelect");
         } else {
           m.switchScreen("MainMenu");
           m.gameNameTargetPos = 0;
         }
       }},
      {"About", [](mainScript& m) { m.switchScreen("MainMenu"); }},
      {"HighScores", [](mainScript& m) { m.switchScreen("MainMenu"); }},
      {"Stats",
       [](mainScript& m) {
         if (m.bGameComplete) {
           m.switchScreen("GameOver");
         } else {
           m.switchScreen("MainMenu");
           m.gameNameTargetPos = 0;
         }
       }},
      {"Settings",
       [](mainScript& m) {
         m.switchToPrevScreen();
         m.saveSettings();
         if (!m.bGamePaused) m.gameNameTargetPos = 0;
         hideTooltipOn(m.scene().find("Canvas/Settings/SpinTooltip1"));
         hideTooltipOn(m.scene().find("Canvas/Settings/SpinTooltip2"));
       }},
      {"InGame", [](mainScript& m) { m.pauseGameFunction(); }},
      {"Pause",
       [](mainScript& m) {
         m.switchScreen("InGame");
         m.doThisAfterAnim("resumeGameFunction");
       }},
      {"Help",
       [](mainScript& m) {
         m.showHelpScreen = false;
         m.switchScreen("InGame");
       }},
      {"GameOver", [](mainScript& m) { m.quitToMainMenu(); }},
      {"MessageBox", [](mainScript& m) { m.messageBoxOnCancel(); }},
      // "BallSelect" and "ChangeAlley" close through their own buttons only.
  };
  for (const Rule& rule : rules) {
    if (rule.screen == curScreen) {
      rule.act(*this);
      return;
    }
  }
}

void mainScript::gameNameIn() { gameNameTargetPos = 0; }
void mainScript::gameNameOut() { gameNameTargetPos = 1; }

}  // namespace keglaro
