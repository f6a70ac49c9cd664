#include "game/GameTypes.h"

#include "game/fallTrigger.h"
#include "game/mainScript.h"
#include "platform/scene/PlatformTypes.h"
#include "platform/scene/Registry.h"
#include "presentation/DiffuseReflection.h"
#include "presentation/OrbitCamera.h"
#include "presentation/camRotateTry.h"
#include "presentation/aimGuide.h"
#include "presentation/instantReplay.h"
#include "presentation/musicPlayer.h"
#include "presentation/pinShadowScript.h"
#include "scoring/termScript.h"
#include "services/adMobScript.h"
#include "storage/historyRecorder.h"
#include "ui/rateGameMsgScript.h"

namespace keglaro {

void registerGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  kg::registerPlatformTypes();
  registerMainScript();
  kg::registerType<fallTrigger>("fallTrigger");
  kg::registerType<termScript>("termScript");
  kg::registerType<musicPlayer>("musicPlayer");
  kg::registerType<pinShadowScript>("pinShadowScript").configure(&pinShadowScript::configure);
  registerOrbitCamera();
  kg::registerType<camRotateTry>("camRotateTry");
  kg::registerType<DiffuseReflection>("DiffuseReflection").field("m_DisablePixelLights", &DiffuseReflection::m_DisablePixelLights).field("m_TextureSize", &DiffuseReflection::m_TextureSize).field("m_ClipPlaneOffset", &DiffuseReflection::m_ClipPlaneOffset).field("m_ReflectLayers", &DiffuseReflection::m_ReflectLayers);
  kg::registerType<adMobScript>("adMobScript").op("RequestBanner", &adMobScript::RequestBanner);
  kg::registerType<instantReplay>("instantReplay")
      .op("startReplay", &instantReplay::startReplay)
      .op("stopReplay", &instantReplay::stopReplay)
      .staticField("replayActive", &instantReplay::replayActive);
  kg::registerType<aimGuide>("aimGuide")
      .op("setGuideEnabled", &aimGuide::setGuideEnabled)
      .staticField("guideEnabled", &aimGuide::guideEnabled);
  kg::registerType<historyRecorder>("historyRecorder");
  kg::registerType<rateGameMsgScript>("rateGameMsgScript").op("disableMessage", &rateGameMsgScript::disableMessage);
}

}  // namespace keglaro
