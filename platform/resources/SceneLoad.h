// Loading a scene in the background with its activation held back: the scene file is parsed
// and the meshes, textures and sounds it needs are read and decoded on a worker thread; the
// main thread hands them to the renderer and the sound service a few at a time, so frames keep
// coming while the load runs; the scene replaces the current one only once it is allowed to.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/render/MeshData.h"
#include "platform/resources/ImageDecode.h"
#include "platform/resources/SceneLoader.h"

namespace kg {

class Resources;

/// A background load that cannot go on: a missing or damaged scene file or resource. The message
/// names the scene and the file.
class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One piece of a resource made ready off the main thread. Meshes and sounds come whole; a
/// picture comes as a start (its size and mipmap levels), slices of rows of each level (its
/// mipmaps made on the worker too) and a done, so the main thread can upload it a little at a
/// time.
struct PreparedAsset {
  enum class Kind { Mesh, TextureStart, TextureRows, TextureDone, Sound };
  Kind kind = Kind::Mesh;
  std::string path;  // resource path, "Meshes/pin"
  MeshData mesh;
  int width = 0, height = 0, levels = 0;  // start: the picture; rows: the slice's width
  int level = 0, y = 0, rows = 0;         // rows: which rows of which level
  bool hasAlpha = false;
  std::vector<unsigned char> pixels;  // rows: RGBA, bottom row first
  std::optional<AudioClip> clip;

  /// The last piece of its resource (what the progress counts).
  bool completes() const { return kind != Kind::TextureStart && kind != Kind::TextureRows; }
};

/// Bytes of pixels in one slice of a picture.
inline constexpr std::size_t kTextureSliceBytes = 128 * 1024;
/// Bytes of pixels the worker may have ready before the main thread has taken them: it waits
/// beyond that, so a load does not hold all its pictures in memory beside their GPU copies.
inline constexpr std::size_t kReadyPixelBytes = 8 * 1024 * 1024;

/// Where the main thread puts what the worker prepared (the GPU, the sound cache).
class PreparedAssetSink {
 public:
  virtual ~PreparedAssetSink() = default;
  virtual void take(PreparedAsset& asset) = 0;
};

/// The keys under which a scene file names resources that must exist; a value there that does
/// not resolve fails the load. Other texts that happen to name a resource are loaded too.
const std::vector<std::string>& sceneResourceKeys();

/// One background load. Made by the application (Services::scenes); the worker starts at once.
/// Everything but the worker is main-thread only.
class SceneLoadOperation {
 public:
  SceneLoadOperation(const Resources& resources, std::string sceneName);
  ~SceneLoadOperation();  // stops the worker between two files and waits for it
  SceneLoadOperation(const SceneLoadOperation&) = delete;
  SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

  const std::string& sceneName() const { return sceneName_; }

  /// Progress from 0: it rises as the file is parsed and as each decoded resource is handed
  /// over, and stops at 0.9 while the scene waits for activation; 1 once it has replaced the
  /// current scene.
  float progress() const;
  /// The load is ready and waiting (progress 0.9), or has activated.
  bool isLoaded() const;
  bool isDone() const { return activated_; }

  /// While false the loaded scene waits; once true it replaces the current scene at the end of
  /// the frame in which it is ready.
  bool allowSceneActivation = false;

  /// Main thread: hands prepared pieces to `sink` until `budgetSeconds` of real time are
  /// spent (at least one per call when one is ready). With `waitForWorker` it hands over one
  /// whole resource, waiting for the worker's pieces as needed (or its end): headless runs,
  /// whose frames take no real time, so a load there lasts the same number of frames on every
  /// machine. Throws SceneLoadError when the worker failed.
  void pump(PreparedAssetSink* sink, double budgetSeconds, bool waitForWorker = false);
  /// Real seconds the longest pump call took, and all of them together (main-thread cost of the
  /// load, for the benchmarks).
  double longestPumpSeconds() const { return longestPump_; }
  double totalPumpSeconds() const { return totalPump_; }
  /// Ready, allowed and not yet activated.
  bool readyToActivate() const { return allowSceneActivation && isLoaded() && !activated_; }
  /// The parsed scene, for building; marks the operation done.
  SceneDocumentPtr takeDocument();

 private:
  void work();
  void push(PreparedAsset asset);
  bool slicePicture(const std::string& path, DecodedImage image);  // false when cancelled

  const Resources* resources_;
  std::string sceneName_;
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable taken_;  // the main thread took pieces (or the load is cancelled)
  std::size_t readyBytes_ = 0;     // pixels in ready_
  // Shared with the worker under mutex_.
  SceneDocumentPtr document_;
  std::deque<PreparedAsset> ready_;
  std::size_t total_ = 0;      // resources to prepare (known once the file is parsed)
  bool parsed_ = false;
  bool workerDone_ = false;
  std::string error_;
  std::atomic<bool> cancel_{false};
  // Main thread only.
  std::size_t handedOver_ = 0;  // whole resources
  bool activated_ = false;
  double longestPump_ = 0, totalPump_ = 0;
};

/// What components reach through Services::scenes: the application's scene switching.
class SceneManager {
 public:
  virtual ~SceneManager() = default;
  /// Starts loading the scene `name` in the background with its activation held back. Only one
  /// load runs at a time: a new one replaces the last. Errors arrive through the operation (and
  /// end the run: the application does not go on without the scene it asked for).
  virtual std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name) = 0;
};

}  // namespace kg
