// The engine services a scene's components reach through Scene::services().
#pragma once

namespace kg {

class Clock;
class Input;
class Random;
class EventLog;
class Prefs;
class Resources;
class PhysicsWorld;
class Audio;
class Desktop;
class SceneManager;

/// Non-owning pointers; the Application owns the services and outlives every scene.
/// Each is set before a scene is loaded (tests may leave the ones they do not use empty).
struct Services {
  Clock* clock = nullptr;
  Input* input = nullptr;
  Random* random = nullptr;
  EventLog* events = nullptr;
  Prefs* prefs = nullptr;
  Resources* resources = nullptr;
  PhysicsWorld* physics = nullptr;
  Audio* audio = nullptr;
  Desktop* desktop = nullptr;  // opening addresses, quitting
  /// Background scene loads (the start-up scene's); empty in tests that build scenes by hand.
  SceneManager* scenes = nullptr;
  /// Screen size in pixels (the window's, or the --size of a headless run).
  int screenWidth = 1080;
  int screenHeight = 1920;
};

}  // namespace kg
