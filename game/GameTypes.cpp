#include "game/GameTypes.h"

#include "platform/scene/PlatformTypes.h"

namespace keglaro {

void registerGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  kg::registerPlatformTypes();
}

}  // namespace keglaro
