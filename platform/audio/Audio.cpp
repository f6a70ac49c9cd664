/*
 * Caches clips by resource path and tracks what is playing on the backend. Each voice has an entry
 * here and one in the backend under the same id: the backend decides whether it still plays, the
 * playhead here only gives its position. A frame's update moves the backend first, then the
 * playheads, and drops the voices that have ended.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace kg {

namespace {
// Frame times arrive as floats; a voice this close to its end has ended.
constexpr double kEndTolerance = 1e-5;

// NaN would pass through std::clamp unchanged, so anything not finite becomes silence.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void Playhead::advance(double dt) {
  if (fresh) {
    fresh = false;
    return;
  }
  if (dt > 0) played += dt;
}

// With a length of 1.0, a played time of 0.999995 already counts as finished; a looping voice does
// not finish by itself.
bool Playhead::finished() const { return !loop && played + kEndTolerance >= length; }

double Playhead::position() const {
  if (length <= 0) return 0;
  // A 2 second loop played for 5 seconds is 1 second into the clip.
  if (loop) return std::fmod(played, length);
  return std::min(played, length);
}

void SilentAudioBackend::play(VoiceId id, const AudioClip& clip, float, bool loop) {
  voices_[id] = Playhead{clip.length(), 0.0, loop, true};
}

bool SilentAudioBackend::isPlaying(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && !it->second.finished();
}

void SilentAudioBackend::update(float realDt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    it->second.advance(realDt);
    it = it->second.finished() ? voices_.erase(it) : std::next(it);
  }
}

Audio::Audio(const Resources& resources, EventLog* events, std::unique_ptr<AudioBackend> backend)
    : resources_(&resources), events_(events), backend_(std::move(backend)) {
  if (backend_ && !backend_->open()) {
    logWarning(std::string("audio: the ") + backend_->name() + " backend could not open a device; sound is off");
    backend_.reset();
  }
  // From here on backend_ is not null, so the other methods use it unchecked.
  if (!backend_) {
    backend_ = std::make_unique<SilentAudioBackend>();
    backend_->open();
  }
}

Audio::~Audio() { stopAll(); }

AudioClip* Audio::loadClip(std::string_view path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second.get();
  // A throw here or in fromFile leaves the cache as it was, so a later call tries again.
  const std::string file = resources_->resolve(path);  // throws, naming the path
  auto clip = std::make_unique<AudioClip>(AudioClip::fromFile(std::string(path), file));
  AudioClip* raw = clip.get();
  clips_.emplace(std::string(path), std::move(clip));
  backend_->prepare(*raw);
  return raw;
}

AudioClip* Audio::tryLoadClip(std::string_view path) {
  try {
    return loadClip(path);
  } catch (const ResourceError& e) {
    logWarning(std::string("audio: ") + e.what());
    return nullptr;
  }
}

VoiceId Audio::play(const AudioClip& clip, float volume, bool loop) {
  const VoiceId id = nextId_++;
  backend_->play(id, clip, clampVolume(volume), loop);
  voices_[id] = Playhead{clip.length(), 0.0, loop, true};
  if (events_) events_->add(clip.path().starts_with("Musics/") ? "music" : "sound", clip.path());
  return id;
}

void Audio::stop(VoiceId id) {
  // Id 0 and voices already dropped have no entry, so the backend is not called for them.
  if (voices_.erase(id) > 0) backend_->stop(id);
}

void Audio::setVolume(VoiceId id, float volume) {
  if (voices_.contains(id)) backend_->setVolume(id, clampVolume(volume));
}

bool Audio::isPlaying(VoiceId id) const { return voices_.contains(id) && backend_->isPlaying(id); }

float Audio::position(VoiceId id) const {
  auto it = voices_.find(id);
  // The backend may have ended the voice before the next update removes its entry.
  if (it == voices_.end() || !backend_->isPlaying(id)) return 0.0f;
  return static_cast<float>(it->second.position());
}

void Audio::stopAll() {
  for (const auto& [id, voice] : voices_) backend_->stop(id);
  voices_.clear();
}

void Audio::shutDown() {
  // Forgetting the voices first leaves the destructor's stopAll nothing to stop, so it does not
  // cut into the fade.
  voices_.clear();
  backend_->fadeOutAndClose();
}

void Audio::update(float realDt) {
  backend_->update(realDt);
  for (auto it = voices_.begin(); it != voices_.end();) {
    it->second.advance(realDt);
    it = backend_->isPlaying(it->first) ? std::next(it) : voices_.erase(it);
  }
}

void Audio::addClip(AudioClip clip) {
  if (clips_.find(clip.path()) != clips_.end()) return;
  // Copied first, because the clip that owns the path is moved from in the next statement.
  std::string path = clip.path();
  clips_.emplace(std::move(path), std::make_unique<AudioClip>(std::move(clip)));
}

}  // namespace kg
