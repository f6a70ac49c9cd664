// Inside the renderer only: pictures (PNG, JPEG) decoded to tight RGBA rows on a worker thread,
// so a texture the scene will need is ready before the frame that first draws it.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Thread;

namespace kg::gl {

/// A decoded picture: RGBA8 rows, the top row first. `error` is set when it could not be read.
struct Picture {
  std::vector<unsigned char> rgba;
  int width = 0;
  int height = 0;
  bool hasAlpha = true;
  std::string error;
};

/// Decodes `file` on the calling thread.
Picture decodePicture(const std::string& file);

/// Decodes requested files one after another on its own thread (started on the first request;
/// an SDL thread, so SDL frees what it keeps for the thread, such as its error text, when the
/// thread ends).
class PictureLoader {
 public:
  PictureLoader() = default;
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  /// Queues `file` under `key`; a key already requested is left alone.
  void request(const std::string& key, const std::string& file);
  bool requested(const std::string& key) const { return pending_.contains(key); }
  /// The picture of a requested key, waiting for it if it is still being decoded; the key is
  /// then forgotten. False when the key was never requested.
  bool take(const std::string& key, Picture& out);
  /// A picture that is already decoded, without waiting; false when none is.
  bool takeReady(std::string& key, Picture& out);

 private:
  void work();
  static int run(void* self);

  std::unordered_map<std::string, std::shared_future<Picture>> pending_;  // main thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, std::promise<Picture>>> queue_;  // files to decode
  SDL_Thread* thread_ = nullptr;
  bool stopping_ = false;
};

}  // namespace kg::gl
