// A scene with its services, for tests that build objects by hand.
#pragma once

#include "platform/core/EventLog.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"

namespace kgtest {

struct SceneFixture {
  kg::Clock clock;
  kg::Input input;
  kg::Random random{7};
  kg::EventLog events;
  kg::Services services = [this] {
    kg::Services s;
    s.clock = &clock;
    s.input = &input;
    s.random = &random;
    s.events = &events;
    return s;
  }();
  kg::Scene scene{"test", services};

  /// One frame of the loop's scene steps (no physics): start hooks, frame hooks, timers.
  void frame(float dt = 1.0f / 60.0f) {
    clock.beginFrame(dt);
    input.beginFrame();
    scene.runStartHooks();
    scene.runFrameHooks();
    scene.timers().advance(clock.time());
    scene.routines().advance(clock.time(), clock.realtimeSinceStartup());
    scene.routines().endOfFrame();
  }
};

}  // namespace kgtest
