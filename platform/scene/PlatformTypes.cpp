#include "platform/scene/PlatformTypes.h"

namespace kg {

void registerPlatformTypes() {
  static bool done = false;
  if (done) return;
  done = true;
}

}  // namespace kg
