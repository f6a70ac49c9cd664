#include "platform/render/gl/PictureLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstring>

namespace kg::gl {

Picture decodePicture(const std::string& file) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    p.error = std::string("cannot be read: ") + IMG_GetError();
    return p;
  }
  p.hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || SDL_HasColorKey(loaded);
  if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)) {
    SDL_LockSurface(rgba);
    // Rows may be padded; copy them tight for the upload.
    p.width = rgba->w;
    p.height = rgba->h;
    p.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y) {
      std::memcpy(p.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                  static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                  static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
  } else {
    p.error = std::string("cannot be converted: ") + SDL_GetError();
  }
  SDL_FreeSurface(loaded);
  return p;
}

PictureLoader::~PictureLoader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_) SDL_WaitThread(thread_, nullptr);
  for (auto& [file, promise] : queue_) promise.set_value(Picture{{}, 0, 0, true, "not decoded"});
}

void PictureLoader::request(const std::string& key, const std::string& file) {
  if (pending_.contains(key)) return;
  std::promise<Picture> promise;
  pending_.emplace(key, promise.get_future().share());
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_) thread_ = SDL_CreateThread(&PictureLoader::run, "pictures", this);
  if (!thread_) {  // no thread to be had: decode here and now
    promise.set_value(decodePicture(file));
    return;
  }
  queue_.emplace_back(file, std::move(promise));
  wake_.notify_one();
}

bool PictureLoader::take(const std::string& key, Picture& out) {
  auto it = pending_.find(key);
  if (it == pending_.end()) return false;
  out = it->second.get();
  pending_.erase(it);
  return true;
}

bool PictureLoader::takeReady(std::string& key, Picture& out) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    key = it->first;
    out = it->second.get();
    pending_.erase(it);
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
    std::pair<std::string, std::promise<Picture>> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job.second.set_value(decodePicture(job.first));
  }
}

}  // namespace kg::gl
