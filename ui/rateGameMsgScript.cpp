/*
 * Decides whether to ask for a rating and animates the prompt in and out. One value, eased towards
 * a target of 0 or 1, drives both the box's scale and the overlay's opacity. Showing or hiding
 * sets the target, and onFrame does the movement and finally switches the overlay off.
 */
#include "ui/rateGameMsgScript.h"

#include "game/mainScript.h"
#include "platform/app/Desktop.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "storage/PrefKeys.h"

namespace keglaro {

namespace {
constexpr int kStartsBeforeAsking = 3;
// Closing ends under this.
constexpr float kClosedBelow = 0.05f;
}  // namespace

void rateGameMsgScript::onCreate() {
  bgGameObj = &gameObject().child("BG");
  msgRectTransform = &gameObject().child("BG/Box").requireRectTransform();
  bgCanvasGroupComponent = &bgGameObj->requireComponent<kg::CanvasGroup>();
}

void rateGameMsgScript::askToRate() {
  // A start count of 3 or more passes; the flag then blocks a second automatic prompt from this
  // component.
  if (mainScript::startupCounter < kStartsBeforeAsking || alreadyAskedToRate) return;
  // The key is built from the version, so an agreement stored for one version does not silence the
  // prompt in the next. Its presence counts, not its value.
  if (scene().services().prefs->hasKey(keys::userRated(mainScript::version))) return;
  alreadyAskedToRate = true;
  showMessage();
}

void rateGameMsgScript::showMessage() {
  animValue = 0;
  animTarget = 1;
  const kg::Vec3 s = msgRectTransform->localScale();
  // Scale and opacity are zeroed before the overlay is switched on, so it does not appear at full
  // size for a frame.
  msgRectTransform->setLocalScale({0, 0, s.z});
  bgCanvasGroupComponent->alpha = 0;
  bgGameObj->setActive(true);
  gameObject().child("BG/Box/Message").requireComponent<kg::Text>().text =
      "LOVE " + mainScript::gameNameString + "?\nPLEASE RATE IT IN THE APP STORE!";
}

void rateGameMsgScript::onFrame() {
  if (!bgGameObj->activeSelf()) return;
  animValue = kg::smoothDamp(animValue, animTarget, animVel, animTime, scene().clock().deltaTime());
  const kg::Vec3 s = msgRectTransform->localScale();
  tempAnimScaleVal = {animValue, animValue, s.z};
  msgRectTransform->setLocalScale(tempAnimScaleVal);
  bgCanvasGroupComponent->alpha = animValue;
  // An opening prompt also passes through values under the limit, so the velocity must be negative
  // as well.
  if (animVel < 0 && animValue < kClosedBelow) bgGameObj->setActive(false);
}

void rateGameMsgScript::hideMessage() { animTarget = 0; }

void rateGameMsgScript::callbackRateGame() {
  animTarget = 0;
  // Stored before the page is opened, so the agreement counts even where there is no desktop
  // service to open it.
  scene().services().prefs->setInt(keys::userRated(mainScript::version), 1);
  goToRateThisGame();
}

void rateGameMsgScript::goToRateThisGame() {
  if (kg::Desktop* desktop = scene().services().desktop) {
    desktop->openUrl(mainScript::URL_FREE_GAME);
  } else {
    kg::logWarning("no system to open " + mainScript::URL_FREE_GAME);
  }
}

void rateGameMsgScript::disableMessage() { bgGameObj->setActive(false); }

// False as soon as closing starts, though the overlay stays active until it has shrunk. The null
// test covers calls before onCreate.
bool rateGameMsgScript::isOpen() const { return bgGameObj && bgGameObj->activeSelf() && animTarget == 1; }

}  // namespace keglaro
