/*
 * Turns image files into bottom-row-first mipmap levels and does so on one SDL thread, from which
 * the requesting thread collects the results. A request stores a future under its key and queues a
 * job with the matching promise; the worker pops jobs in order, decodes them and fulfils the
 * promises. The futures stay with the requesting thread, while the queue, the set of decoded keys
 * and the stop flag are shared under one mutex. Taking a picture removes its key from that set,
 * which lets a held-back worker go on.
 */
#include "platform/render/gl/PictureLoader.h"

#include <SDL.h>

#include <chrono>
#include <optional>
#include <cstdint>
#include <cstring>

#include "platform/resources/ImageDecode.h"

namespace kg::gl {

namespace {

// Turns the rows of RGBA8 pixels upside down where they lie.
void flipRows(std::vector<unsigned char>& rgba, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> swap(row);
  // Stops where the two rows meet, so an odd height keeps its middle row: of 5 rows, 0 and 4 swap,
  // then 1 and 3.
  for (int y = 0, z = height - 1; y < z; ++y, --z) {
    unsigned char* a = rgba.data() + row * static_cast<std::size_t>(y);
    unsigned char* b = rgba.data() + row * static_cast<std::size_t>(z);
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
}

// The levels of RGBA8 pixels given bottom row first (used up), each made from the last.
std::vector<std::vector<unsigned char>> levelsOf(std::vector<unsigned char>&& rgba, int width, int height) {
  std::vector<std::vector<unsigned char>> levels;
  levels.push_back(std::move(rgba));
  // A side that reaches 1 stays there while the other goes on halving: 5 x 2, 2 x 1, 1 x 1.
  for (int w = width, h = height; w > 1 || h > 1;) {
    levels.push_back(halvePixels(levels.back().data(), w, h, 4));
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return levels;
}

// Each channel to the nearest of its fewer steps, as the driver converts a picture it is given at
// 8 bits a channel.
unsigned narrow(unsigned value, unsigned steps) { return (value * steps + 127) / 255; }

std::vector<unsigned char> pack565(const std::vector<unsigned char>& rgba) {
  std::vector<unsigned char> out(rgba.size() / 2);
  for (std::size_t i = 0, o = 0; i + 3 < rgba.size(); i += 4, o += 2) {
    // A grey of 128 becomes 16, 32 and 16, packed as 0x8410.
    const auto v =
        static_cast<std::uint16_t>((narrow(rgba[i], 31) << 11) | (narrow(rgba[i + 1], 63) << 5) | narrow(rgba[i + 2], 31));
    std::memcpy(out.data() + o, &v, 2);
  }
  return out;
}

}  // namespace

std::vector<std::vector<unsigned char>> pictureLevels(const unsigned char* rgba, int width, int height) {
  std::vector<unsigned char> pixels(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  flipRows(pixels, width, height);
  return levelsOf(std::move(pixels), width, height);
}

std::vector<std::vector<unsigned char>> packedPictureLevels(std::vector<unsigned char>&& rgba, int width, int height) {
  std::vector<std::vector<unsigned char>> levels;
  std::vector<unsigned char> level = std::move(rgba);
  for (int w = width, h = height;;) {
    // Packed before `level` is replaced; the next level is halved from the 8-bit pixels, so the
    // rounding to 16 bits does not build up.
    levels.push_back(pack565(level));
    if (w == 1 && h == 1) break;
    level = halvePixels(level.data(), w, h, 4);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return levels;
}

Picture decodePicture(const std::string& file) {
  Picture p;
  DecodedImage image;
  std::string error;
  // On failure the picture goes back with its error, no levels and a size of 0 x 0.
  if (!decodeImageFile(file, image, error)) {
    p.error = error;
    return p;
  }
  p.width = image.width;
  p.height = image.height;
  p.hasAlpha = image.hasAlpha;
  // Turned bottom row first where it lies; without alpha, packed level by level.
  flipRows(image.rgba, image.width, image.height);
  p.packed = !p.hasAlpha;
  p.levels = p.packed ? packedPictureLevels(std::move(image.rgba), image.width, image.height)
                      : levelsOf(std::move(image.rgba), image.width, image.height);
  return p;
}

PictureLoader::~PictureLoader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  // Joined with the mutex released, since the worker needs it to see the flag; a decode under way
  // is finished first. After this the queue has no other user.
  if (thread_) SDL_WaitThread(thread_, nullptr);
  for (Job& job : queue_) {
    Picture none;
    none.error = "not decoded";
    job.promise.set_value(std::move(none));
  }
}

void PictureLoader::request(const std::string& key, const std::string& file) {
  if (pending_.contains(key)) return;
  std::promise<Picture> promise;
  pending_.emplace(key, promise.get_future());
  std::lock_guard<std::mutex> lock(mutex_);
  // Created under the lock, so the new thread cannot look at the queue before the job is in it.
  if (!thread_) thread_ = SDL_CreateThread(&PictureLoader::run, "pictures", this);
  if (!thread_) {  // no thread to be had: decode here and now
    promise.set_value(decodePicture(file));
    return;
  }
  queue_.push_back({key, file, std::move(promise)});
  wake_.notify_one();
}

bool PictureLoader::ready(const std::string& key) const {
  const auto it = pending_.find(key);
  return it != pending_.end() && it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void PictureLoader::taken(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A picture decoded on the calling thread was never counted here, so taking it wakes nobody.
  if (decoded_.erase(key) > 0) wake_.notify_one();
}

bool PictureLoader::take(const std::string& key, Picture& out) {
  auto it = pending_.find(key);
  if (it == pending_.end()) return false;
  std::optional<Job> job;
  {
    // Removing the job under the lock settles who decodes it. If the worker has already popped it,
    // nothing is found and get() below waits.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto q = queue_.begin(); q != queue_.end(); ++q) {
      if (q->key != key) continue;
      job = std::move(*q);
      queue_.erase(q);
      break;
    }
  }
  // Still waiting its turn (the worker may be held back by pictures not taken yet): decoded here.
  if (job) job->promise.set_value(decodePicture(job->file));
  out = it->second.get();
  pending_.erase(it);
  taken(key);
  return true;
}

bool PictureLoader::takeReady(std::string& key, Picture& out) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    // The key is copied out before erase destroys the entry that holds it.
    key = it->first;
    out = it->second.get();
    pending_.erase(it);
    taken(key);
    return true;
  }
  return false;
}

int PictureLoader::run(void* self) {
  static_cast<PictureLoader*>(self)->work();
  return 0;
}

void PictureLoader::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] {
        // With kAhead at 2, two untaken pictures hold the worker until one is taken; stopping ends
        // the wait even then.
        return stopping_ || (!queue_.empty() && decoded_.size() < static_cast<std::size_t>(kAhead));
      });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Decoded without the lock, so requests and takes need not wait for it.
    Picture picture = decodePicture(job.file);
    {
      // Counted before it is handed over, so a take right after it finds it counted.
      std::lock_guard<std::mutex> lock(mutex_);
      decoded_.insert(job.key);
    }
    job.promise.set_value(std::move(picture));
  }
}

}  // namespace kg::gl
