/*
 * Owns the services and the current scene and drives the game frame by frame. The constructor
 * enters each service in services_, the table of pointers through which a scene reaches them.
 * run() and runFor() repeat frame(), whose fixed order of input, physics, hooks, timers, animation
 * and picture the game code can rely on. Requested scene changes wait until the end of the frame,
 * when nothing more touches the old scene. Headless runs take a fixed seed and frame time, so they
 * can be repeated.
 */
#include "platform/app/Application.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/FrameProbe.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/resources/SceneLoader.h"

namespace kg {

// The scene switching components reach, and where a background load's resources go: the
// window's renderer (when there is one) and the sound cache.
class Application::AsyncScenes : public SceneManager, public PreparedAssetSink {
 public:
  explicit AsyncScenes(Application& app) : app_(app) {}
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name) override {
    return app_.loadSceneAsync(name);
  }
  // Receives prepared resources one piece at a time from a load being pumped. Without a render
  // device the mesh and texture pieces are dropped, while sounds still reach the audio service, so
  // a headless load goes through the same steps.
  void take(PreparedAsset& asset) override {
    switch (asset.kind) {
      case PreparedAsset::Kind::Mesh:
        if (RenderDevice* device = renderDevice()) device->preloadMesh(asset.path, asset.mesh);
        break;
      case PreparedAsset::Kind::TextureStart:
        if (RenderDevice* device = renderDevice()) {
          device->preloadTextureStart(asset.path, asset.width, asset.height, asset.levels, asset.hasAlpha);
        }
        break;
      case PreparedAsset::Kind::TextureRows:
        if (RenderDevice* device = renderDevice()) {
          device->preloadTextureRows(asset.path, asset.level, asset.y, asset.width, asset.rows, asset.pixels.data());
        }
        break;
      case PreparedAsset::Kind::TextureDone:
        if (RenderDevice* device = renderDevice()) device->preloadTextureDone(asset.path);
        break;
      case PreparedAsset::Kind::Sound:
        // The clip is moved out, so the asset no longer holds the sound after this.
        if (asset.clip) app_.audio().addClip(std::move(*asset.clip));
        break;
    }
  }

 private:
  Application& app_;
};

Application::Application(AppOptions options, AppPaths paths)
    : options_(std::move(options)), resources_(std::move(paths.assetsDir), std::move(paths.scenesDir)) {
  const std::string dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
  prefs_ = std::make_unique<Prefs>((std::filesystem::path(dataDir) / "prefs.db").string());

  // A given seed wins. Without one, a headless run uses 1 and so draws the same numbers each time,
  // while a window takes its seed from the clock.
  std::uint64_t seed = 1;
  if (options_.seed) {
    seed = *options_.seed;
  } else if (!options_.headless) {
    seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  random_.reseed(seed);
  // The shared generator gets the same seed, so code that draws from it is repeatable as well.
  globalRandom().reseed(seed);

  physics_ = std::make_unique<PhysicsWorld>();
  audio_ = std::make_unique<Audio>(resources_, &events_);
  // Events are stamped through this pointer. frame() refreshes the value once, at its start, so
  // events of one frame carry the same time.
  events_.setTimeSource(&realTimeStamp_);
  // services_ holds plain pointers and owns nothing. The services must therefore outlive the
  // scene, and whoever replaces one has to update its entry, as setAudio() does.
  services_.clock = &clock_;
  services_.input = &input_;
  services_.random = &random_;
  services_.events = &events_;
  services_.prefs = prefs_.get();
  services_.resources = &resources_;
  services_.physics = physics_.get();
  services_.audio = audio_.get();
  services_.desktop = &desktop_;
  // Only a window opens addresses for real; headless runs log them.
  if (!options_.headless) desktop_.setOpener(Desktop::systemOpener());
  services_.screenWidth = options_.width;
  services_.screenHeight = options_.height;
  screenshotsDue_ = options_.screenshots;
  asyncScenes_ = std::make_unique<AsyncScenes>(*this);
  services_.scenes = asyncScenes_.get();
}

Application::~Application() {
  // The sound fades out and its device closes while the rest is taken down (the device takes
  // a few buffers' time to let go); the service itself goes among the last members.
  if (audio_) audio_->shutDown();
  // The scene's components reach the services (physics, sound) in their destructors.
  scene_.reset();
  asyncLoad_.reset();
  earlyPreload_.reset();
}

Scene& Application::scene() {
  if (!scene_) throw std::logic_error("no scene is loaded");
  return *scene_;
}

void Application::setPresenter(std::unique_ptr<Presenter> presenter) { presenter_ = std::move(presenter); }

// The old Audio is destroyed by the assignment. That is only possible while no scene exists whose
// components might still use it, hence the check, and the service pointer has to follow.
void Application::setAudio(std::unique_ptr<Audio> audio) {
  if (scene_) throw std::logic_error("the sound output is chosen before a scene loads");
  audio_ = std::move(audio);
  services_.audio = audio_.get();
}

// The file is parsed before anything is given up, so a parse error leaves the current scene and a
// background load in place. The inner block lets go of the document before the memory is released.
void Application::loadScene(const std::string& name) {
  {
    const SceneDocumentPtr document = parseSceneFile(resources_.sceneFile(name));
    asyncLoad_.reset();
    installScene(name, *document);
  }
  releaseFreedMemory();  // the last scene, the parsed file and the load's buffers
}

// The old scene is destroyed before the new one is made, so their components do not exist side by
// side. The new scene is stored before it is built: scene() already works during the build, and if
// the build throws, scene_ holds the new scene as far as it got.
void Application::installScene(const std::string& name, const SceneDocument& document) {
  scene_.reset();
  clock_.resetSceneTime();
  auto scene = std::make_unique<Scene>(name, services_);
  scene->timers().onFired = [this](const std::string& timer, float) { events_.add("timer", timer); };
  scene_ = std::move(scene);
  buildScene(document, *scene_);
  events_.add("scene", name);
  if (onSceneLoaded) onSceneLoaded(*scene_);
}

void Application::startPreload(const std::string& name) {
  earlyPreload_ = std::make_unique<SceneLoadOperation>(resources_, name);
}

// Takes over the load begun by startPreload() if it is for the same scene; otherwise that one is
// dropped and a new one started. It blocks until everything is loaded and installs no scene: what
// remains is what the renderer and the sound cache received through the sink.
void Application::preloadScene(const std::string& name) {
  std::unique_ptr<SceneLoadOperation> load = std::move(earlyPreload_);
  if (!load || load->sceneName() != name) load = std::make_unique<SceneLoadOperation>(resources_, name);
  while (!load->isLoaded()) load->pump(asyncScenes_.get(), 0.0, true);
}

// A new request replaces the load under way; a caller still holding the earlier operation keeps
// the object, but frames no longer pump it. The scene itself is switched in frame(), once the
// operation is ready to activate.
std::shared_ptr<SceneLoadOperation> Application::loadSceneAsync(const std::string& name) {
  asyncLoad_ = std::make_shared<SceneLoadOperation>(resources_, name);
  events_.add("sceneLoad", name);
  return asyncLoad_;
}

void Application::advanceSceneLoad() {
  if (!asyncLoad_) return;
  // Headless frames take no real time: there each frame takes one resource, waiting for it if
  // need be, so the load lasts the same number of frames on every machine.
  if (options_.headless) {
    asyncLoad_->pump(asyncScenes_.get(), 0.0, true);  // throws SceneLoadError
  } else {
    asyncLoad_->pump(asyncScenes_.get(), kSceneLoadBudgetSeconds);
  }
}

void Application::loadScript(const std::string& file) { loadScriptText(readScriptFile(file)); }

// The text is parsed before the member is assigned, so a script that fails to parse leaves the
// previous one running.
void Application::loadScriptText(const std::string& text) {
  script_ = std::make_unique<ScriptRunner>(parseScript(text), input_);
}

// The scene pointer is fetched once and used until the end-of-frame routines, so scene_ must not
// be replaced before then. That is why scene requests are collected and handled only at the
// bottom.
void Application::frame(float realDt) {
  clock_.beginFrame(realDt);
  realTimeStamp_ = clock_.realtimeSinceStartup();
  Scene* scene = scene_.get();

  // 1. Input for this frame: the window's events were fed by the presenter; the script's now.
  if (script_ && scene) script_->feed(clock_.realtimeSinceStartup(), *scene, callTarget);
  input_.beginFrame();
  // Stands before the scene check, so the full-screen key works even with no scene loaded.
  if (presenter_ && input_.keyPressed("f11")) presenter_->toggleFullscreen();
  if (!scene) return;

  // 3. Start hooks of what came alive.
  {
    probe::Scope p("start hooks");
    scene->runStartHooks();
  }

  // 4. Fixed steps of physics.
  const int steps = clock_.fixedStepsThisFrame();
  // The hooks run before each step and not once per frame, so what they set on a body counts in
  // the step that follows.
  for (int s = 0; s < steps; ++s) {
    {
      probe::Scope p("physics-step hooks");
      scene->runPhysicsStepHooks();
    }
    probe::Scope p("physics step");
    physics_->step(Clock::kFixedDeltaTime);
  }
  physics_->setStepFraction(clock_.stepFraction());

  // 5. Frame hooks.
  {
    probe::Scope p("frame hooks");
    scene->runFrameHooks();
  }

  // 6. Timers and routines that are due.
  {
    probe::Scope p("timers+routines");
    scene->timers().advance(clock_.time());
    scene->routines().advance(clock_.time(), clock_.realtimeSinceStartup());
  }

  // 7. Animators, particles, audio.
  {
    probe::Scope p("animators+particles+audio");
    // Animators get scaled time and stop when the game is paused. Audio gets unscaled time and
    // carries on, and particles are given both.
    advanceAnimators(*scene, clock_.deltaTime());
    advanceParticles(*scene, clock_.deltaTime(), clock_.unscaledDeltaTime());
    audio_->update(clock_.unscaledDeltaTime());
    advanceSceneLoad();
  }

  // 8. The picture, then end-of-frame routines.
  if (presenter_) {
    // The drawn poses are in place only while the picture is made. Switching back right after
    // keeps hooks and the next physics step working with the simulated ones.
    physics_->showDrawnPoses();
    // The small tolerance makes up for rounding in the summed frame times, which could otherwise
    // push a screenshot to the following frame.
    const auto isDue = [&](const Screenshot& shot) { return clock_.realtimeSinceStartup() + 1e-6f >= shot.seconds; };
    // The presenter has to know before it draws that this frame will be read back. The clock does
    // not move in between, so the loop below finds the same screenshots due.
    if (std::any_of(screenshotsDue_.begin(), screenshotsDue_.end(), isDue)) presenter_->keepNextFrame();
    {
      probe::Scope p("present");
      presenter_->present(*scene);
    }
    physics_->showSimulatedPoses();
    for (auto it = screenshotsDue_.begin(); it != screenshotsDue_.end();) {
      if (isDue(*it)) {
        // A failed screenshot is removed like a taken one, so it is not tried again each frame;
        // the flag remembers it for the exit code.
        if (!presenter_->screenshot(it->file)) screenshotsFailed_ = true;
        it = screenshotsDue_.erase(it);
      } else {
        ++it;
      }
    }
  }
  scene->routines().endOfFrame();

  // Set so that memory is released only after the block below has ended and let go of the load and
  // its document.
  bool sceneReplaced = false;
  // A pending scene name goes before a finished background load, and loadScene() then discards
  // that load.
  if (!pendingScene_.empty()) {
    // The name is cleared before loading, so a request made while the new scene loads is kept for
    // the next frame.
    const std::string next = std::exchange(pendingScene_, {});
    loadScene(next);
  } else if (asyncLoad_ && asyncLoad_->readyToActivate()) {
    sceneReplaced = true;
    // Taken out of the member first, so that a load requested while the new scene is being built
    // is not lost.
    const std::shared_ptr<SceneLoadOperation> load = std::exchange(asyncLoad_, nullptr);
    const SceneDocumentPtr document = load->takeDocument();
    try {
      installScene(load->sceneName(), *document);
    } catch (const SceneError& e) {
      // Converted because run() catches SceneLoadError, writes the state and returns 1; the added
      // text names the scene.
      throw SceneLoadError("cannot load scene '" + load->sceneName() + "': " + e.what());
    }
  }
  if (sceneReplaced) releaseFreedMemory();  // the last scene, the parsed file and the load's buffers
  if (desktop_.quitRequested()) quit_ = true;
  // A negative quitAfter means no time limit. The frame in which the limit is reached is still
  // completed.
  if (options_.quitAfter >= 0 && clock_.realtimeSinceStartup() + 1e-6f >= options_.quitAfter) quit_ = true;
}

// Uses the headless frame time even when there is a presenter, and does not poll its events.
// Unlike run(), it lets errors through to the caller. The tolerance keeps rounding from adding one
// more frame.
void Application::runFor(float seconds) {
  const float end = clock_.realtimeSinceStartup() + seconds - 1e-6f;
  while (!quit_ && clock_.realtimeSinceStartup() < end) frame(headlessFrameTime());
}

// Returns 2 for a script error and 1 for a scene that fails to load, a state file that cannot be
// written or a missing screenshot; otherwise 0. Closing the window ends the loop like a normal
// quit.
int Application::run() {
  try {
    while (!quit_) {
      if (presenter_) {
        if (!presenter_->pollEvents(input_)) break;
        int w = services_.screenWidth, h = services_.screenHeight;
        presenter_->screenResized(w, h);
        services_.screenWidth = w;
        services_.screenHeight = h;
        frame(static_cast<float>(presenter_->frameSeconds()));
      } else {
        frame(headlessFrameTime());
      }
    }
  } catch (const ScriptError& e) {
    logError(e.what());
    // The state is written after a failure too, to show how far the run got. The result is ignored
    // here, so the exit code still reports the first error.
    if (!options_.stateOut.empty()) writeState(options_.stateOut);
    return 2;
  } catch (const SceneLoadError& e) {
    logError(e.what());
    if (!options_.stateOut.empty()) writeState(options_.stateOut);
    return 1;
  }
  if (!options_.stateOut.empty() && !writeState(options_.stateOut)) return 1;
  return screenshotsTaken() ? 0 : 1;
}

// Logs each screenshot whose time was not reached before the game quit. Those and the failed ones
// both make the result false.
bool Application::screenshotsTaken() const {
  for (const Screenshot& due : screenshotsDue_)
    logError("screenshot " + due.file + " at " + std::to_string(due.seconds) + " s not taken: the game quit at " +
             std::to_string(clock_.realtimeSinceStartup()) + " s");
  return !screenshotsFailed_ && screenshotsDue_.empty();
}

std::string Application::stateJson() const {
  nlohmann::json base = nlohmann::json::object();
  base["version"] = KEGLARO_VERSION;
  base["scene"] = scene_ ? nlohmann::json(scene_->name()) : nlohmann::json(nullptr);
  base["screen"] = nullptr;
  base["clock"] = {{"time", clock_.time()},
                   {"realtimeSinceStartup", clock_.realtimeSinceStartup()},
                   {"frameCount", clock_.frameCount()},
                   {"timeScale", clock_.timeScale()}};
  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : events_.events()) events.push_back({{"time", e.time}, {"kind", e.kind}, {"text", e.text}});
  base["events"] = std::move(events);
  // Present only when events were dropped, so a reader can tell a complete list from a shortened
  // one.
  if (events_.dropped() > 0) base["eventsDropped"] = events_.dropped();
  return state_.render(base);
}

// Turns standard exceptions into a logged false, which lets run() call it inside its own error
// handlers.
bool Application::writeState(const std::string& file) const {
  try {
    writeFileAtomically(file, stateJson());
    return true;
  } catch (const std::exception& e) {
    logError(std::string("state not written: ") + e.what());
    return false;
  }
}

}  // namespace kg
