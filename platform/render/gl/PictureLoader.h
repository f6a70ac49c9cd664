// Inside the renderer only: pictures (PNG, JPEG) decoded on a worker thread into the levels the
// GPU takes (the smaller mipmap levels averaged there too), so a texture the scene will need is
// ready before the frame that first draws it and the main thread only hands the levels over.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Thread;

namespace kg::gl {

/// A decoded picture: its levels, the full size first and then each mipmap level down to 1 x 1,
/// every level's bottom row first (as the renderer samples it), in the format the GPU keeps it
/// in: RGBA8 with alpha; without, `packed` 16-bit pixels of 5, 6 and 5 bits of red, green and
/// blue (red in the high bits), each the nearest step to its 8-bit value, as the driver makes them. `error` is set when it
/// could not be read.
struct Picture {
  std::vector<std::vector<unsigned char>> levels;
  int width = 0;
  int height = 0;
  bool hasAlpha = true;
  bool packed = false;
  std::string error;
};

/// Decodes `file` on the calling thread and makes its levels.
Picture decodePicture(const std::string& file);

/// The levels of RGBA8 pixels whose first row is the top of the picture.
std::vector<std::vector<unsigned char>> pictureLevels(const unsigned char* rgba, int width, int height);
/// The same for an opaque picture, each level packed to 16 bits a pixel once the next smaller one
/// is made from it: the picture at 8 bits a channel is in memory only once, the levels at half that.
/// `rgba` holds the pixels bottom row first and is used up.
std::vector<std::vector<unsigned char>> packedPictureLevels(std::vector<unsigned char>&& rgba, int width, int height);

/// Decodes requested files one after another on its own thread (started on the first request;
/// an SDL thread, so SDL frees what it keeps for the thread, such as its error text, when the
/// thread ends). A decoded picture is held only until it is taken, and the worker stays at most
/// kAhead pictures ahead of the takes, so a scene's pictures are not all in memory at once
/// beside their copies on the GPU.
class PictureLoader {
 public:
  PictureLoader() = default;
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  /// Queues `file` under `key`; a key already requested is left alone.
  void request(const std::string& key, const std::string& file);
  bool requested(const std::string& key) const { return pending_.contains(key); }
  /// Whether the picture of a requested key is decoded (false for an unknown key).
  bool ready(const std::string& key) const;
  /// The picture of a requested key, waiting for it if it is still being decoded; the key is
  /// then forgotten. False when the key was never requested.
  bool take(const std::string& key, Picture& out);
  /// A picture that is already decoded, without waiting; false when none is.
  bool takeReady(std::string& key, Picture& out);
  /// Requested pictures not yet taken.
  std::size_t pendingCount() const { return pending_.size(); }

  static constexpr int kAhead = 2;

 private:
  void work();
  static int run(void* self);

  std::unordered_map<std::string, std::future<Picture>> pending_;  // main thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  struct Job {
    std::string key;
    std::string file;
    std::promise<Picture> promise;
  };
  void taken(const std::string& key);

  std::deque<Job> queue_;                     // files to decode; under mutex_
  std::unordered_set<std::string> decoded_;  // decoded by the worker and not taken; under mutex_
  SDL_Thread* thread_ = nullptr;
  bool stopping_ = false;
};

}  // namespace kg::gl
