/*
 * Fills the component registry in one pass, the platform's types first and the game's after them.
 * Plain types are entered here by name alone, or with named operations and fields tied to member
 * pointers; the rest are entered by register functions that are only called from here. The strings
 * are lookup keys separate from the C++ names, so renaming a class or member leaves its key as it
 * was, and changing a key breaks whatever still asks for the old one.
 */
#include "game/GameTypes.h"

#include "customise/ballSelectScaleAnim.h"
#include "game/fallTrigger.h"
#include "game/mainScript.h"
#include "platform/app/PlatformTypes.h"
#include "platform/scene/Registry.h"
#include "presentation/DiffuseReflection.h"
#include "presentation/OrbitCamera.h"
#include "presentation/camRotateTry.h"
#include "presentation/musicPlayer.h"
#include "presentation/pinShadowScript.h"
#include "scoring/termScript.h"
#include "services/ButtonListnerScript.h"
#include "services/adMobScript.h"
#include "ui/messageBoxScript.h"
#include "services/newGamePromo.h"
#include "startup/logo.h"
#include "ui/rateGameMsgScript.h"
#include "ui/uiWidgets.h"
#include "ui/accessibilityOptions.h"
#include "storage/historyRecorder.h"

namespace keglaro {

void registerGameTypes() {
  // Set before the work starts, so a repeated or nested call returns at once and no name is
  // entered twice.
  static bool done = false;
  if (done) return;
  done = true;
  kg::registerPlatformTypes();
  registerMainScript();
  kg::registerType<fallTrigger>("fallTrigger");
  registerTermScript();
  kg::registerType<ballSelectScaleAnim>("ballSelectScaleAnim");
  kg::registerType<musicPlayer>("musicPlayer");
  kg::registerType<pinShadowScript>("pinShadowScript").configure(&pinShadowScript::configure);
  registerOrbitCamera();
  kg::registerType<camRotateTry>("camRotateTry");
  kg::registerType<DiffuseReflection>("DiffuseReflection").field("m_DisablePixelLights", &DiffuseReflection::m_DisablePixelLights).field("m_TextureSize", &DiffuseReflection::m_TextureSize).field("m_ClipPlaneOffset", &DiffuseReflection::m_ClipPlaneOffset).field("m_ReflectLayers", &DiffuseReflection::m_ReflectLayers);
  // An op entry makes a method callable by its name, while a field entry exposes a data member. A
  // method left out of this chain stays an ordinary C++ method that named calls do not find here.
  kg::registerType<rateGameMsgScript>("rateGameMsgScript")
      .op("disableMessage", &rateGameMsgScript::disableMessage)
      .op("askToRate", &rateGameMsgScript::askToRate)
      .op("showMessage", &rateGameMsgScript::showMessage)
      .op("hideMessage", &rateGameMsgScript::hideMessage)
      .op("callbackRateGame", &rateGameMsgScript::callbackRateGame)
      .op("goToRateThisGame", &rateGameMsgScript::goToRateThisGame)
      .field("animValue", &rateGameMsgScript::animValue)
      .field("alreadyAskedToRate", &rateGameMsgScript::alreadyAskedToRate);
  kg::registerType<messageBoxScript>("messageBoxScript")
      .field("paddingTop", &messageBoxScript::paddingTop)
      .field("paddingBottom", &messageBoxScript::paddingBottom)
      .field("buttonsHeight", &messageBoxScript::buttonsHeight);
  registerUiWidgets();
  registerAdMobScript();
  registerNewGamePromo();
  registerButtonListnerScript();
  registerLogo();
  registerHistoryAndReplayTypes();
  registerAccessibilityOptions();
}

}  // namespace keglaro
