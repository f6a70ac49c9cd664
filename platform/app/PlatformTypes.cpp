/*
 * Registers the component types of five engine layers once per process; a static flag makes later
 * calls return before registering anything again.
 */
#include "platform/app/PlatformTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace kg {

void registerPlatformTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPhysicsTypes();
  registerAnimTypes();
  registerUiTypes();
  registerAudioTypes();
  registerRenderTypes();
}

}  // namespace kg
