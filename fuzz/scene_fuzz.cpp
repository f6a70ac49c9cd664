// The scene loader: any text either loads into a scene or fails with an exception that says why.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/EventLog.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/resources/SceneLoader.h"
#include "platform/app/PlatformTypes.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/UiTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kgfuzz::quiet();
  // Types are registered once per process, on the first input, and shared by all later ones.
  static const bool registered = [] {
    kg::registerPlatformTypes();
    kg::registerPhysicsTypes();
    kg::registerRenderTypes();
    kg::registerAnimTypes();
    kg::registerAudioTypes();
    kg::registerUiTypes();
    return true;
  }();
  (void)registered;
  // Clock, random source, events and physics are new for each input, so nothing in them carries
  // over and a failing input can be repeated alone.
  kg::Clock clock;
  kg::Input input;
  // A fixed seed gives each input the same random sequence.
  kg::Random random{7};
  kg::EventLog events;
  kg::PhysicsWorld physics;
  kg::Services services;
  services.clock = &clock;
  services.input = &input;
  services.random = &random;
  services.events = &events;
  services.physics = &physics;
  services.screenWidth = 540;
  services.screenHeight = 960;
  try {
    // Built inside the block, so the scene is destroyed before the services it uses, also when
    // loading throws.
    kg::Scene scene("fuzz", services);
    // The length is passed along because the bytes have no terminator and may contain zeros.
    kg::loadSceneText(std::string(reinterpret_cast<const char*>(data), size), "fuzz input", scene);
  } catch (const std::exception&) {
  }
  return 0;
}
