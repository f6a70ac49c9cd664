// The application: owns the engine services and the scene, and runs the frame loop, with a
// window or headless. Headless runs use frames of exactly 1/60 s (or 1/fps) and run as fast as they can.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/app/Desktop.h"
#include "platform/app/ScriptRunner.h"
#include "platform/app/StateWriter.h"
#include "platform/core/EventLog.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoad.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"

namespace kg {

class Prefs;
class PhysicsWorld;
class Audio;

/// Where the application finds its assets and scenes.
struct AppPaths {
  std::string assetsDir;
  std::string scenesDir;
};

/// What a window adds to the loop: events in, pictures out. Headless runs have none.
class Presenter {
 public:
  virtual ~Presenter() = default;
  /// Feeds pending window events into `input`; false when the player closed the window.
  virtual bool pollEvents(Input& input) = 0;
  /// Real seconds since the last call (the first call: since creation).
  virtual double frameSeconds() = 0;
  /// Draws the scene and the interface and presents the picture.
  virtual void present(Scene& scene) = 0;
  /// Writes the picture just drawn to a PNG; false (and logged) when it could not be written.
  virtual bool screenshot(const std::string& file) = 0;
  /// Called before a present that a screenshot follows: a presenter that cannot read its
  /// picture back once it is shown keeps a copy of that one frame.
  virtual void keepNextFrame() {}
  virtual void screenResized(int& width, int& height) = 0;
  /// Between full screen and the window (F11); nothing where there is no window.
  virtual void toggleFullscreen() {}
};

class Application {
 public:
  static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

  Application(AppOptions options, AppPaths paths);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const AppOptions& options() const { return options_; }
  /// Length of one headless frame: 1/60 s unless --fps says otherwise.
  float headlessFrameTime() const { return 1.0f / static_cast<float>(options_.fps > 0 ? options_.fps : 60); }
  Services& services() { return services_; }
  Clock& clock() { return clock_; }
  Input& input() { return input_; }
  EventLog& events() { return events_; }
  Random& random() { return *services_.random; }
  Prefs& prefs() { return *prefs_; }
  PhysicsWorld& physics() { return *physics_; }
  Audio& audio() { return *audio_; }
  Resources& resources() { return resources_; }
  Desktop& desktop() { return desktop_; }
  StateWriter& state() { return state_; }
  /// The scene on display; throws if none is loaded.
  Scene& scene();
  bool hasScene() const { return scene_ != nullptr; }

  /// Replaces the scene at once with the scene file of `name` (an error names the file).
  void loadScene(const std::string& name);
  /// Replaces the scene at the end of the current frame.
  void requestSceneLoad(const std::string& name) { pendingScene_ = name; }
  /// Reads, decodes and hands to the renderer and the sound cache everything scene `name`
  /// needs, at once and before its first frame, so that frame does not read files (the window's
  /// first scene). Throws SceneLoadError naming the scene and the file.
  void preloadScene(const std::string& name);
  /// Starts the reading and decoding of preloadScene(name) on its worker now, so it goes on while
  /// the window opens; preloadScene(name) then only hands over what is ready.
  void startPreload(const std::string& name);
  /// Starts a background load of `name` with activation held back (Services::scenes).
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name);
  /// Real seconds a frame may spend handing a background load's resources to the renderer.
  static constexpr double kSceneLoadBudgetSeconds = 0.006;

  /// Called after every scene load, before its first frame (the game wires itself here).
  std::function<void(Scene&)> onSceneLoaded;
  /// Where the script's `call` lines go.
  ScriptRunner::CallTarget callTarget;
  void setPresenter(std::unique_ptr<Presenter> presenter);
  /// Replaces the silent sound output with a real one (the window's); before any scene loads.
  void setAudio(std::unique_ptr<Audio> audio);

  /// Loads the script file of the options; throws ScriptError naming the bad line.
  void loadScript(const std::string& file);
  void loadScriptText(const std::string& text);

  /// One pass of the frame loop, `realDt` real seconds after the last.
  void frame(float realDt);
  /// Runs frames until quit; returns the exit code (0, or 2 after a script error).
  int run();
  /// Advances `seconds` of real time in headless frames (tests).
  void runFor(float seconds);
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  /// Whether every screenshot asked for was written; logs each one that never came.
  bool screenshotsTaken() const;

  /// The state JSON that --state-out writes.
  std::string stateJson() const;
  /// Writes the state file; false (and a logged error) when it cannot be written.
  bool writeState(const std::string& file) const;

 private:
  AppOptions options_;
  Resources resources_;
  Clock clock_;
  Input input_;
  Random random_;
  EventLog events_;
  Desktop desktop_{&events_};
  // Declared before what it outlasts: its destructor waits for the device to close, after
  // everything below has been taken down.
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<PhysicsWorld> physics_;
  Services services_;
  StateWriter state_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<ScriptRunner> script_;
  std::vector<Screenshot> screenshotsDue_;
  bool screenshotsFailed_ = false;
  std::string pendingScene_;
  class AsyncScenes;
  std::unique_ptr<AsyncScenes> asyncScenes_;
  std::shared_ptr<SceneLoadOperation> asyncLoad_;
  std::unique_ptr<SceneLoadOperation> earlyPreload_;  // startPreload's, until preloadScene
  void installScene(const std::string& name, const SceneDocument& document);
  void advanceSceneLoad();
  float realTimeStamp_ = 0;  // what the event log stamps entries with
  bool quit_ = false;
};

}  // namespace kg
