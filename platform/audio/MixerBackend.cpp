#include "platform/audio/MixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <unordered_map>
#include <vector>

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

// The fade to silence before the device closes, applied to the mixed sound (the mixer's
// post-mix hook, on the audio thread): a straight ramp to zero over kFadeFrames frames, then
// silence. Cutting a waveform short on a real device clicks; a few milliseconds of ramp do not.
constexpr int kFadeFrames = 256;  // 5.8 ms at 44.1 kHz
struct Fade {
  int channels = kOutputChannels;
  int done = 0;                     // frames of the ramp mixed so far (audio thread)
  std::atomic<bool> silent{false};  // the ramp has been mixed; only silence follows
};
Fade gFade;

void fadeToSilence(void*, Uint8* stream, int len) {
  // The mixer plays signed 16-bit samples (MIX_DEFAULT_FORMAT; only rate and channels may
  // change when the device opens).
  auto* samples = reinterpret_cast<Sint16*>(stream);
  const int frames = len / static_cast<int>(sizeof(Sint16)) / gFade.channels;
  for (int f = 0; f < frames; ++f, ++gFade.done) {
    const float gain = gFade.done >= kFadeFrames ? 0.0f : 1.0f - static_cast<float>(gFade.done) / kFadeFrames;
    for (int c = 0; c < gFade.channels; ++c) {
      Sint16& s = samples[f * gFade.channels + c];
      s = static_cast<Sint16>(static_cast<float>(s) * gain);
    }
  }
  if (gFade.done >= kFadeFrames) gFade.silent.store(true);
}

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

// A sound file decoded to samples in its own format (`format`, `rate` Hz, `channels`); empty
// with `error` set when the file cannot be decoded.
struct Pcm {
  std::vector<Uint8> samples;
  std::string error;
  SDL_AudioFormat format = AUDIO_S16SYS;
  int rate = 0;
  int channels = 0;
};

// The format the mixer plays, as the device was opened with.
struct OutputFormat {
  int frequency = kFrequency;
  SDL_AudioFormat format = MIX_DEFAULT_FORMAT;
  int channels = kOutputChannels;
};

// Samples of `data` (bytes in `from` format, `rate` Hz, `channels`) converted to `to`.
bool convert(std::vector<Uint8>& data, SDL_AudioFormat from, int channels, int rate, const OutputFormat& to,
             std::string& error) {
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(channels), rate, to.format,
                                      static_cast<Uint8>(to.channels), to.frequency);
  if (built < 0) {
    error = SDL_GetError();
    return false;
  }
  if (built == 0) return true;  // already the mixer's format
  cvt.len = static_cast<int>(data.size());
  data.resize(data.size() * static_cast<std::size_t>(cvt.len_mult));
  cvt.buf = data.data();
  if (SDL_ConvertAudio(&cvt) != 0) {
    error = SDL_GetError();
    return false;
  }
  data.resize(static_cast<std::size_t>(cvt.len_cvt));
  return true;
}

// Decodes a WAV with SDL's own reader or an Ogg Vorbis stream with libvorbisfile, to the
// file's own sample format. Neither touches the mixer, so this may run on any thread while the
// mixer plays.
Pcm decode(const std::string& file) {
  Pcm pcm;
  char magic[4] = {};
  if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
    if (SDL_RWread(rw, magic, 1, 4) != 4) std::memset(magic, 0, 4);
    SDL_RWclose(rw);
  } else {
    pcm.error = SDL_GetError();
    return pcm;
  }
  if (std::memcmp(magic, "OggS", 4) == 0) {
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) {
      pcm.error = "libvorbisfile cannot read it";
      return pcm;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const int rate = info ? static_cast<int>(info->rate) : 0;
    char block[16384];
    int section = 0;
    for (;;) {
      const long got = ov_read(&vf, block, sizeof block, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
      if (got == 0) break;
      if (got < 0) {
        if (got == OV_HOLE) continue;  // a gap in the stream; the samples go on after it
        pcm.error = "its Vorbis stream is damaged";
        break;
      }
      pcm.samples.insert(pcm.samples.end(), block, block + got);
    }
    ov_clear(&vf);
    if (pcm.error.empty() && (channels <= 0 || rate <= 0)) pcm.error = "its Vorbis headers give no format";
    pcm.format = AUDIO_S16SYS;
    pcm.rate = rate;
    pcm.channels = channels;
  } else {
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV(file.c_str(), &wav, &buffer, &bytes) == nullptr) {
      pcm.error = SDL_GetError();
      return pcm;
    }
    pcm.samples.assign(buffer, buffer + bytes);
    SDL_FreeWAV(buffer);
    pcm.format = wav.format;
    pcm.rate = wav.freq;
    pcm.channels = wav.channels;
  }
  if (pcm.error.empty() && pcm.samples.empty()) pcm.error = "it holds no samples";
  if (!pcm.error.empty()) pcm.samples.clear();
  return pcm;
}

// The decoded samples in the mixer's format, ready to be handed to a channel; empty with
// `error` set when they cannot be converted.
void toOutputFormat(Pcm& pcm, const OutputFormat& out) {
  if (pcm.error.empty()) convert(pcm.samples, pcm.format, pcm.channels, pcm.rate, out, pcm.error);
  // Whole sample frames only: the mixer plays what it is given to the last byte.
  const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(out.format) / 8 * out.channels);
  if (pcm.error.empty() && frame > 0) pcm.samples.resize(pcm.samples.size() / frame * frame);
  if (pcm.error.empty() && pcm.samples.empty()) pcm.error = "it holds no samples";
  if (!pcm.error.empty()) pcm.samples.clear();
  pcm.samples.shrink_to_fit();
  pcm.format = out.format;
  pcm.rate = out.frequency;
  pcm.channels = out.channels;
}

// Decodes sound files one after another on its own thread, so loading a scene's clips does
// not hold up the frames and the first play of a sound does not stall one. The worker makes
// no mixer call (SDL_mixer is not safe to call from two threads). The samples wait in their
// own format (the game's sounds are mono: half the size of the mixer's stereo); the main
// thread converts them when the sound first plays, which is a copy for a sound at the mixer's
// rate, and wraps them into a chunk.
class Decoder {
 public:
  ~Decoder() { stop(); }

  std::shared_future<Pcm> request(const std::string& file) {
    std::promise<Pcm> promise;
    std::shared_future<Pcm> f = promise.get_future().share();
    std::lock_guard<std::mutex> lock(mutex_);
    // An SDL thread, so SDL frees what it keeps for the thread (its error text) when it ends.
    if (!thread_) thread_ = SDL_CreateThread(&Decoder::run, "sounds", this);
    if (!thread_) {  // no thread to be had: decode here and now
      promise.set_value(decode(file));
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
    for (auto& [file, promise] : queue_) promise.set_value(Pcm{{}, "the mixer closed"});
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
      std::pair<std::string, std::promise<Pcm>> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job.second.set_value(decode(job.first));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, std::promise<Pcm>>> queue_;
  SDL_Thread* thread_ = nullptr;
  bool stopping_ = false;
};

// A decoded clip as the mixer plays it: the chunk points into `pcm`, which it does not own.
// The chunk goes first (freeing it halts any channel still playing it), then the samples.
struct Sound {
  std::vector<Uint8> pcm;
  ChunkPtr chunk;
};

struct MusicDeleter {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

}  // namespace

struct MixerBackend::Impl {
  bool isOpen = false;
  std::string openError;
  // Decoded clips by file; without a chunk for a file that could not be decoded (warned once).
  std::unordered_map<std::string, Sound> chunks;
  // Decodes under way, by file.
  std::unordered_map<std::string, std::shared_future<Pcm>> pending;
  Decoder decoder;
  OutputFormat output;  // as the device was opened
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
    if (it != chunks.end()) return it->second.chunk.get();
    Sound sound;
    if (clip.file().empty()) {
      logWarning("audio: clip '" + clip.path() + "' has no file to play; it stays silent");
    } else {
      Pcm pcm;
      if (auto p = pending.find(clip.file()); p != pending.end()) {
        pcm = p->second.get();  // decoded by now, or waited for here
        pending.erase(p);
      } else {
        pcm = decode(clip.file());
      }
      toOutputFormat(pcm, output);
      if (pcm.error.empty()) {
        sound.pcm = std::move(pcm.samples);
        sound.chunk.reset(Mix_QuickLoad_RAW(sound.pcm.data(), static_cast<Uint32>(sound.pcm.size())));
        if (!sound.chunk) pcm.error = Mix_GetError();
      }
      if (!sound.chunk) {
        logWarning("audio: cannot decode '" + clip.path() + "' (" + clip.file() + "): " + pcm.error +
                   "; it stays silent");
      }
    }
    return chunks.emplace(clip.file(), std::move(sound)).first->second.chunk.get();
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

  // The device closes on its own thread: SDL waits about two buffers (46 ms) for the sound
  // to drain before it lets go, and that need not hold up the rest of the game's teardown.
  SDL_Thread* closer = nullptr;
  bool closing = false;

  // Fades out what plays and starts closing the device; from here on the main thread makes
  // no mixer call, the closing thread makes them all.
  void beginClose() {
    if (!isOpen) return;
    isOpen = false;
    closing = true;
    // Something audible fades first; silence can be cut at once.
    const bool audible = Mix_Playing(-1) > 0 || Mix_PlayingMusic() != 0;
    if (audible) {
      gFade.done = 0;  // the hook is not in place yet: the audio thread does not read it
      gFade.silent.store(false);
      Mix_SetPostMix(fadeToSilence, nullptr);
    } else {
      gFade.silent.store(true);
    }
    closer = SDL_CreateThread(&Impl::runClose, "sound close", this);
    if (!closer) finishClose();  // no thread to be had: close here and now
  }

  static int runClose(void* self) {
    static_cast<Impl*>(self)->finishClose();
    return 0;
  }

  // Stops every voice and frees the clips; the device stays open, playing silence.
  void releaseMixer() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    Mix_HaltMusic();
    Mix_HookMusicFinished(nullptr);
    gMusicOwner.store(0);
    for (auto& owner : gOwner) owner.store(0);
    decoder.stop();
    pending.clear();
    chunks.clear();  // before the device goes
    musics.clear();
  }

  // The mixer's part of closing, on the closing thread (or the main thread without one).
  void finishClose() {
    // The ramp is mixed within a buffer of its start; a device that has stopped asking for
    // sound is not waited for past a few buffers.
    for (int waited = 0; !gFade.silent.load() && waited < 200; ++waited) SDL_Delay(1);
    releaseMixer();
    Mix_CloseAudio();
    Mix_Quit();
  }

  // Waits for the close begun by beginClose, then lets go of SDL's audio (main thread).
  void endClose() {
    if (!closing) return;
    closing = false;
    gMixerTaken = false;
    if (closer) SDL_WaitThread(closer, nullptr);
    closer = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void close() {
    beginClose();
    endClose();
  }
};

MixerBackend::MixerBackend() : impl_(std::make_unique<Impl>()) {}

MixerBackend::~MixerBackend() { impl_->close(); }

void MixerBackend::fadeOutAndClose() { impl_->beginClose(); }

bool MixerBackend::open() {
  if (impl_->isOpen) return true;
  impl_->endClose();  // a close still under way finishes first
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
  OutputFormat format;
  Mix_QuerySpec(&format.frequency, &format.format, &format.channels);
  // SDL picks its sample converters the first time anything in the process converts sound,
  // without a lock: a sound decoded on the worker and a track opened here at the same moment
  // could see none ("No conversion from source format to float available") and stay silent.
  // One conversion set up here, before the worker exists, picks them for every thread.
  SDL_AudioCVT first;
  SDL_BuildAudioCVT(&first, AUDIO_S16SYS, 1, 22050, format.format, static_cast<Uint8>(format.channels),
                    format.frequency);
  impl_->output = format;
  gFade.channels = std::max(format.channels, 1);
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
