#include "platform/audio/MixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <unordered_map>

#include "platform/core/Log.h"

namespace kg {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;

// Which voice owns each mixer channel; 0 when the channel is free. The main thread claims a
// free channel before starting it; the mixer's finished callback frees it again on the audio
// thread (or on the main thread, inside a halt). A voice whose channel has been freed, or
// claimed by a later voice, has ended.
std::array<std::atomic<VoiceId>, MixerBackend::kChannels> gOwner{};
// Set while a backend holds the mixer (main thread only).
bool gMixerTaken = false;
// The music voice; 0 when no track plays. Cleared by the mixer's music-finished callback.
std::atomic<VoiceId> gMusicOwner{0};

void musicFinished() { gMusicOwner.store(0); }

bool isMusic(const AudioClip& clip) { return clip.path().starts_with("Musics/"); }

void channelFinished(int channel) {
  if (channel >= 0 && channel < MixerBackend::kChannels) gOwner[channel].store(0);
}

int mixVolume(float volume) {
  const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// What the main thread remembers of the voice on a channel, to choose which one to cut.
struct ChannelUse {
  std::uint64_t order = 0;  // start order; smaller started earlier
  bool loop = false;
};

// Decodes sound files one after another on its own thread, so loading a scene's clips does
// not hold up the frames and the first play of a sound does not stall one.
class Decoder {
 public:
  ~Decoder() { stop(); }

  std::shared_future<Mix_Chunk*> request(const std::string& file) {
    std::promise<Mix_Chunk*> promise;
    std::shared_future<Mix_Chunk*> f = promise.get_future().share();
    std::lock_guard<std::mutex> lock(mutex_);
    // An SDL thread, so SDL frees what it keeps for the thread (its error text) when it ends.
    if (!thread_) thread_ = SDL_CreateThread(&Decoder::run, "sounds", this);
    if (!thread_) {  // no thread to be had: decode here and now
      promise.set_value(Mix_LoadWAV(file.c_str()));
      return f;
    }
    queue_.emplace_back(file, std::move(promise));
    wake_.notify_one();
    return f;
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      wake_.notify_one();
    }
    if (thread_) SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
    for (auto& [file, promise] : queue_) promise.set_value(nullptr);
    queue_.clear();
    stopping_ = false;
  }

 private:
  static int run(void* self) {
    static_cast<Decoder*>(self)->work();
    return 0;
  }

  void work() {
    for (;;) {
      std::pair<std::string, std::promise<Mix_Chunk*>> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job.second.set_value(Mix_LoadWAV(job.first.c_str()));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, std::promise<Mix_Chunk*>>> queue_;
  SDL_Thread* thread_ = nullptr;
  bool stopping_ = false;
};

struct MusicDeleter {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

}  // namespace

struct MixerBackend::Impl {
  bool isOpen = false;
  std::string openError;
  // Decoded clips by file; null for a file that could not be decoded (warned once).
  std::unordered_map<std::string, ChunkPtr> chunks;
  // Decodes under way, by file.
  std::unordered_map<std::string, std::shared_future<Mix_Chunk*>> pending;
  Decoder decoder;
  // Music files opened for streaming, by file; null when it cannot be opened (warned once).
  std::unordered_map<std::string, MusicPtr> musics;
  std::array<ChannelUse, kChannels> uses{};
  std::uint64_t starts = 0;  // voices started so far, for ChannelUse::order

  int channelOf(VoiceId id) const {
    if (id == 0) return -1;
    for (int c = 0; c < kChannels; ++c)
      if (gOwner[c].load() == id) return c;
    return -1;
  }

  void startDecoding(const AudioClip& clip) {
    if (clip.file().empty() || chunks.contains(clip.file()) || pending.contains(clip.file())) return;
    pending.emplace(clip.file(), decoder.request(clip.file()));
  }

  Mix_Music* musicOf(const AudioClip& clip) {
    auto it = musics.find(clip.file());
    if (it != musics.end()) return it->second.get();
    MusicPtr music(clip.file().empty() ? nullptr : Mix_LoadMUS(clip.file().c_str()));
    if (!music) logWarning("audio: cannot stream '" + clip.path() + "' (" + clip.file() + "); it stays silent");
    return musics.emplace(clip.file(), std::move(music)).first->second.get();
  }

  Mix_Chunk* chunkOf(const AudioClip& clip) {
    auto it = chunks.find(clip.file());
    if (it != chunks.end()) return it->second.get();
    ChunkPtr chunk;
    if (clip.file().empty()) {
      logWarning("audio: clip '" + clip.path() + "' has no file to play; it stays silent");
    } else {
      if (auto p = pending.find(clip.file()); p != pending.end()) {
        chunk.reset(p->second.get());  // decoded by now, or waited for here
        pending.erase(p);
      } else {
        chunk.reset(Mix_LoadWAV(clip.file().c_str()));
      }
      if (!chunk) {
        logWarning("audio: cannot decode '" + clip.path() + "' (" + clip.file() + "): " + Mix_GetError() +
                   "; it stays silent");
      }
    }
    return chunks.emplace(clip.file(), std::move(chunk)).first->second.get();
  }

  // A free channel, cutting the oldest one-shot when there is none; -1 when only looping
  // voices are left.
  int claimChannel() {
    for (int c = 0; c < kChannels; ++c)
      if (gOwner[c].load() == 0) return c;
    int oldest = -1;
    for (int c = 0; c < kChannels; ++c) {
      if (!uses[c].loop && (oldest < 0 || uses[c].order < uses[oldest].order)) oldest = c;
    }
    if (oldest < 0) return -1;
    // The halt takes the mixer's lock, so any finished callback of this channel has run when it
    // returns; nothing plays there now and the audio thread leaves the slot alone.
    Mix_HaltChannel(oldest);
    gOwner[oldest].store(0);
    return oldest;
  }

  void close() {
    if (!isOpen) return;
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    Mix_HaltMusic();
    Mix_HookMusicFinished(nullptr);
    gMusicOwner.store(0);
    for (auto& owner : gOwner) owner.store(0);
    decoder.stop();
    for (auto& [file, f] : pending) Mix_FreeChunk(f.get());
    pending.clear();
    chunks.clear();  // before the device goes
    musics.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    isOpen = false;
    gMixerTaken = false;
  }
};

MixerBackend::MixerBackend() : impl_(std::make_unique<Impl>()) {}

MixerBackend::~MixerBackend() { impl_->close(); }

bool MixerBackend::open() {
  if (impl_->isOpen) return true;
  assert(!gMixerTaken && "only one MixerBackend may be open at a time");
  impl_->openError.clear();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    impl_->openError = SDL_GetError();
    return false;
  }
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    logWarning(std::string("audio: Ogg Vorbis decoding is unavailable (") + Mix_GetError() +
               "); Ogg clips stay silent");
  }
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkFrames) != 0) {
    impl_->openError = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  for (auto& owner : gOwner) owner.store(0);
  Mix_ChannelFinished(channelFinished);
  gMusicOwner.store(0);
  Mix_HookMusicFinished(musicFinished);
  impl_->uses = {};
  impl_->isOpen = true;
  gMixerTaken = true;
  return true;
}

void MixerBackend::prepare(const AudioClip& clip) {
  if (impl_->isOpen && !isMusic(clip)) impl_->startDecoding(clip);
}

void MixerBackend::play(VoiceId id, const AudioClip& clip, float volume, bool loop) {
  if (!impl_->isOpen || id == 0) return;
  if (isMusic(clip)) {
    Mix_Music* music = impl_->musicOf(clip);
    if (!music) return;
    gMusicOwner.store(id);
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(music, loop ? -1 : 1) < 0) gMusicOwner.store(0);
    return;
  }
  Mix_Chunk* chunk = impl_->chunkOf(clip);
  if (!chunk) return;
  const int c = impl_->claimChannel();
  if (c < 0) return;
  gOwner[c].store(id);
  impl_->uses[c] = ChannelUse{++impl_->starts, loop};
  Mix_Volume(c, mixVolume(volume));
  if (Mix_PlayChannel(c, chunk, loop ? -1 : 0) < 0) gOwner[c].store(0);
}

void MixerBackend::stop(VoiceId id) {
  if (!impl_->isOpen) return;
  if (id != 0 && gMusicOwner.load() == id) {
    Mix_HaltMusic();  // the callback clears the owner
    gMusicOwner.store(0);
    return;
  }
  if (const int c = impl_->channelOf(id); c >= 0) Mix_HaltChannel(c);  // the callback frees it
}

void MixerBackend::setVolume(VoiceId id, float volume) {
  if (!impl_->isOpen) return;
  if (id != 0 && gMusicOwner.load() == id) {
    Mix_VolumeMusic(mixVolume(volume));
    return;
  }
  if (const int c = impl_->channelOf(id); c >= 0) Mix_Volume(c, mixVolume(volume));
}

bool MixerBackend::isPlaying(VoiceId id) const {
  if (!impl_->isOpen) return false;
  if (id != 0 && gMusicOwner.load() == id) return Mix_PlayingMusic() != 0;
  const int c = impl_->channelOf(id);
  // Between the mixer finishing a channel and its callback running, the owner is still set.
  return c >= 0 && Mix_Playing(c) != 0;
}

// The mixer runs on its own thread and the finished callback keeps the channel table, so a
// frame has nothing to do here.
void MixerBackend::update(float) {}

const std::string& MixerBackend::openError() const { return impl_->openError; }

}  // namespace kg
