/*
 * Loads one scene with a worker thread that produces and a main thread that consumes. The worker
 * parses the file, lists the resources to load, decodes them and queues the pieces through push;
 * pump takes them from the queue and gives them to the sink. One mutex guards the queue, with
 * arrived_ waking a waiting pump and taken_ waking a worker held back by the pixel limit. A
 * failure is stored as text by the worker and thrown from pump on the main thread.
 */
#include "platform/resources/SceneLoad.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "platform/resources/Resources.h"

namespace kg {

namespace fs = std::filesystem;

const std::vector<std::string>& sceneResourceKeys() {
  static const std::vector<std::string> keys = {"mesh", "texture", "sprite", "clip", "groundTextureArray",
                                                "maskTextureArray"};
  return keys;
}

namespace {

enum class FileKind { None, Mesh, Texture, Sound };

// The extension is lowered first, so "A.PNG" in a preload folder counts as a picture. Other files,
// such as ".json", give None and are left out of the load.
FileKind kindOf(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".obj") return FileKind::Mesh;
  if (ext == ".png" || ext == ".jpg") return FileKind::Texture;
  if (ext == ".wav" || ext == ".ogg") return FileKind::Sound;
  return FileKind::None;
}

struct Wanted {
  std::string path;
  std::string file;
  FileKind kind;
};

}  // namespace

SceneLoadOperation::SceneLoadOperation(const Resources& resources, std::string sceneName)
    : resources_(&resources), sceneName_(std::move(sceneName)) {
  // Started in the body, not the initializer list, because worker_ is declared before the mutex,
  // queue and flags that work() uses at once.
  worker_ = std::thread([this] {
    work();
    endDecoderThread();
  });
}

SceneLoadOperation::~SceneLoadOperation() {
  {
    // cancel_ is atomic, yet it is set under the lock: otherwise push could test it, miss the
    // change and the notify, and then sleep for good while join waits.
    std::lock_guard lock(mutex_);
    cancel_ = true;
  }
  taken_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SceneLoadOperation::work() {
  std::string sceneFile;
  // Takes mutex_ itself, so it must not be called with the lock held. It also sets workerDone_,
  // and the caller has to return afterwards.
  auto fail = [this, &sceneFile](const std::string& what) {
    std::lock_guard lock(mutex_);
    error_ = "cannot load scene '" + sceneName_ + "'" + (sceneFile.empty() ? "" : " (" + sceneFile + ")") + ": " + what;
    workerDone_ = true;
    arrived_.notify_all();
  };
  try {
    sceneFile = resources_->sceneFile(sceneName_);
    SceneDocumentPtr doc = parseSceneFile(sceneFile);
    const std::vector<std::string> preload = scenePreloadFolders(*doc);

    // What the scene needs, each resource once, in the order the file names it.
    std::vector<Wanted> wanted;
    std::set<std::string> seen;
    std::set<std::string> shown, onDemand;  // pictures the scene shows from its start, and not
    const auto& keys = sceneResourceKeys();
    auto want = [&](const std::string& path, const std::string& file) {
      const FileKind kind = kindOf(file);
      // Keyed by resource path: a path named by several components is loaded and counted once, at
      // its first place.
      if (kind != FileKind::None && seen.insert(path).second) wanted.push_back({path, file, kind});
    };
    for (const SceneString& s : sceneStrings(*doc)) {
      const bool required = std::find(keys.begin(), keys.end(), s.key) != keys.end();
      // A value under a required key is looked up even without a slash; under other keys only
      // texts like "Meshes/pin" are tried, so a plain label costs no disk access.
      if (s.value.empty() || (!required && s.value.find('/') == std::string::npos)) continue;
      const std::string file = resources_->tryResolve(s.value);
      if (file.empty()) {
        if (required) {
          fail("missing resource '" + s.value + "' (\"" + s.key + "\"; looked in " + resources_->assetsDir() + ")");
          return;
        }
        continue;
      }
      // A large picture that the scene does not show from its start is loaded when it first
      // shows (and let go again once it is no longer shown): only one of a list of choices
      // shows at a time, and a hidden screen may never open.
      if ((s.hidden || s.listed) && kindOf(file) == FileKind::Texture && isLargePicture(file)) {
        onDemand.insert(s.value);
        continue;
      }
      // Each use is judged separately, so a large picture that is hidden in one place and visible
      // in another is still loaded, whichever comes first.
      shown.insert(s.value);
      want(s.value, file);
    }
    for (const std::string& folder : preload) {
      const fs::path dir = fs::path(resources_->assetsDir()) / folder;
      std::error_code ec;
      if (folder.empty() || folder.find("..") != std::string::npos || !fs::is_directory(dir, ec)) {
        fail("missing asset folder '" + folder + "' (looked in " + resources_->assetsDir() + ")");
        return;
      }
      std::vector<fs::path> files;
      for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
      // Directory iteration has no fixed order; sorting gives the same load order on each run.
      std::sort(files.begin(), files.end());
      for (const fs::path& f : files) {
        fs::path rel = fs::relative(f, resources_->assetsDir(), ec);
        // "Textures/3.png" becomes "Textures/3", the form scene files use, so that the seen, shown
        // and onDemand sets recognise it.
        rel.replace_extension();
        const std::string path = rel.generic_string();
        // The folder's large pictures that the scene does not show from its start wait too.
        if (!shown.contains(path) && kindOf(f.string()) == FileKind::Texture &&
            (onDemand.contains(path) || isLargePicture(f.string()))) {
          continue;
        }
        want(path, f.string());
      }
    }
    {
      // Published together and before the first push, so progress() never sees parsed_ without the
      // matching total_.
      std::lock_guard lock(mutex_);
      document_ = std::move(doc);
      total_ = wanted.size();
      parsed_ = true;
    }

    for (const Wanted& w : wanted) {
      if (cancel_) return;
      PreparedAsset asset;
      asset.path = w.path;
      switch (w.kind) {
        case FileKind::Mesh:
          asset.kind = PreparedAsset::Kind::Mesh;
          asset.mesh = loadObj(w.file);
          break;
        case FileKind::Texture: {
          std::string error;
          DecodedImage image;
          if (!decodeImageFile(w.file, image, error)) {
            fail(error);
            return;
          }
          // The pieces were already pushed, so the common push below is skipped. The whole picture
          // still counts as one resource, since only its TextureDone piece completes it.
          if (!slicePicture(w.path, std::move(image))) return;
          continue;
        }
        case FileKind::Sound:
          asset.kind = PreparedAsset::Kind::Sound;
          asset.clip = AudioClip::fromFile(w.path, w.file);
          break;
        case FileKind::None: break;
      }
      push(std::move(asset));
    }
    {
      std::lock_guard lock(mutex_);
      workerDone_ = true;
    }
    arrived_.notify_all();
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

float SceneLoadOperation::progress() const {
  if (activated_) return 1.0f;
  std::lock_guard lock(mutex_);
  if (!parsed_) return 0.0f;
  // Counted as the main thread takes them, so a headless load reports the same at every frame
  // on every machine; in the window they are taken as soon as the worker has them.
  const double units = 1.0 + static_cast<double>(total_);
  const double done = 1.0 + static_cast<double>(handedOver_);
  // With 3 resources, progress is 0.9 * 1/4 = 0.225 once the file is parsed and 0.9 * 2/4 = 0.45
  // after the first is handed over. The parse counts as one unit, which also avoids dividing by
  // zero for a scene without resources.
  return static_cast<float>(0.9 * std::min(1.0, done / units));
}

bool SceneLoadOperation::isLoaded() const {
  if (activated_) return true;
  std::lock_guard lock(mutex_);
  // An empty queue is not enough: the worker may still be decoding, or pump may have taken a piece
  // whose resource is incomplete. After an error this stays false.
  return workerDone_ && error_.empty() && ready_.empty() && handedOver_ == total_ && document_ != nullptr;
}

void SceneLoadOperation::push(PreparedAsset asset) {
  {
    std::unique_lock lock(mutex_);
    // The limit is tested before adding, so the queue may pass it by one slice. Meshes and sounds
    // add nothing to readyBytes_ but wait here too when pixels fill it. Cancelling ends the wait.
    taken_.wait(lock, [this] { return cancel_ || readyBytes_ < kReadyPixelBytes; });
    readyBytes_ += asset.pixels.size();
    ready_.push_back(std::move(asset));
  }
  arrived_.notify_all();
}


// Queues one picture as TextureStart, then the row slices from the largest level to the smallest,
// then TextureDone. The queue keeps that order, so the sink learns the size and level count before
// the first pixels.
bool SceneLoadOperation::slicePicture(const std::string& path, DecodedImage image) {
  const int w = image.width, h = image.height;
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  // Bottom row first, as the renderer samples it.
  std::vector<unsigned char> level(image.rgba.size());
  for (int y = 0; y < h; ++y) {
    std::copy_n(image.rgba.data() + row * static_cast<std::size_t>(h - 1 - y), row, level.data() + row * static_cast<std::size_t>(y));
  }
  image.rgba.clear();
  int levels = 1;
  // Counts halvings of the longer side down to 1: 512 x 256 gives 10 levels, and 5 x 3 gives 3 (5
  // x 3, 2 x 1, 1 x 1). It must agree with the halving at the end of the level loop.
  for (int side = std::max(w, h); side > 1; side /= 2) ++levels;

  PreparedAsset start;
  start.kind = PreparedAsset::Kind::TextureStart;
  start.path = path;
  start.width = w;
  start.height = h;
  start.levels = levels;
  start.hasAlpha = image.hasAlpha;
  push(std::move(start));
  int lw = w, lh = h;
  for (int l = 0; l < levels; ++l) {
    if (cancel_) return false;
    // A 512-pixel row takes 2048 bytes, so a slice holds 131072 / 2048 = 64 rows. Smaller levels
    // fit more rows, and the minimum of 1 keeps the row loop moving.
    const int rowsPerSlice = std::max(1, static_cast<int>(kTextureSliceBytes / (static_cast<std::size_t>(lw) * 4)));
    for (int y = 0; y < lh; y += rowsPerSlice) {
      PreparedAsset slice;
      slice.kind = PreparedAsset::Kind::TextureRows;
      slice.path = path;
      slice.width = lw;
      slice.level = l;
      slice.y = y;
      // The last slice may be shorter: with 100 rows and 64 per slice, the second starts at 64 and
      // has 36.
      slice.rows = std::min(rowsPerSlice, lh - y);
      const std::size_t lrow = static_cast<std::size_t>(lw) * 4;
      slice.pixels.assign(level.begin() + static_cast<std::ptrdiff_t>(lrow * static_cast<std::size_t>(y)),
                          level.begin() + static_cast<std::ptrdiff_t>(lrow * static_cast<std::size_t>(y + slice.rows)));
      push(std::move(slice));
    }
    if (l + 1 < levels) {
      const int nw = std::max(1, lw / 2), nh = std::max(1, lh / 2);
      // Needs the old lw and lh, which describe the pixels still in level; they change only
      // afterwards.
      level = halvePixels(level.data(), lw, lh, 4);
      lw = nw;
      lh = nh;
    }
  }
  PreparedAsset done;
  done.kind = PreparedAsset::Kind::TextureDone;
  done.path = path;
  push(std::move(done));
  return true;
}

void SceneLoadOperation::pump(PreparedAssetSink* sink, double budgetSeconds, bool waitForWorker) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // The destructor records the time on each way out of pump, the throw included. Waiting for the
  // worker counts as well.
  struct Timing {
    SceneLoadOperation& op;
    Clock::time_point start;
    ~Timing() {
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      op.longestPump_ = std::max(op.longestPump_, s);
      op.totalPump_ += s;
    }
  } timing{*this, start};
  for (bool first = true;; first = false) {
    PreparedAsset asset;
    {
      std::unique_lock lock(mutex_);
      if (waitForWorker) {
        arrived_.wait(lock, [this] { return !ready_.empty() || workerDone_ || !error_.empty(); });
      }
      // An error goes before pieces still queued, so those are not handed over once the load has
      // failed.
      if (!error_.empty()) throw SceneLoadError(error_);
      if (ready_.empty()) return;
      // Checked before a piece is taken, never during one, so the last piece may run past the
      // budget. The first is exempt, so a budget of 0 still makes progress.
      if (!waitForWorker && !first && std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds) {
        return;
      }
      asset = std::move(ready_.front());
      ready_.pop_front();
      readyBytes_ -= asset.pixels.size();
    }
    taken_.notify_all();
    // Called without the lock, so the worker can go on queueing while the sink uploads.
    if (sink) sink->take(asset);
    if (asset.completes()) {
      std::lock_guard lock(mutex_);
      ++handedOver_;
      if (waitForWorker) return;  // one whole resource a frame
    }
  }
}

SceneDocumentPtr SceneLoadOperation::takeDocument() {
  std::lock_guard lock(mutex_);
  // From here progress() is 1 and isLoaded() stays true although document_ is now empty. A second
  // call would return a null pointer.
  activated_ = true;
  return std::move(document_);
}

}  // namespace kg
