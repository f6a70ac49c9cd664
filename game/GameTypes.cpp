#include "game/GameTypes.h"

#include "game/fallTrigger.h"
#include "game/mainScript.h"
#include "platform/scene/PlatformTypes.h"
#include "platform/scene/Registry.h"
#include "presentation/musicPlayer.h"
#include "scoring/termScript.h"
#include "services/adMobScript.h"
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
  kg::registerType<adMobScript>("adMobScript").op("RequestBanner", &adMobScript::RequestBanner);
  kg::registerType<rateGameMsgScript>("rateGameMsgScript").op("disableMessage", &rateGameMsgScript::disableMessage);
}

}  // namespace keglaro
