/*
 * Plays sound for a game object through one main voice and a list of overlapping one-shots. The
 * audio service arrives in onCreate; before that a clip path or volume is only remembered and play
 * requests are dropped. Disabling the component stops everything it started, and so does
 * destroying it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {

AudioSource::~AudioSource() {
  if (audio_) {
    audio_->stop(voice_);
    for (const OneShot& s : oneShots_) audio_->stop(s.voice);
  }
}

void AudioSource::setClip(AudioClip* clip) {
  clip_ = clip;
  clipPath_ = clip ? clip->path() : std::string();
}

void AudioSource::setClipPath(std::string path) {
  clipPath_ = std::move(path);
  // Dropped before loading, so a load that throws does not leave the old clip under the new path.
  clip_ = nullptr;
  resolveClip();
}

void AudioSource::resolveClip() {
  // A clip already held under this path is kept, so one made in code is not looked up as a file.
  if (!audio_ || clipPath_.empty() || (clip_ && clip_->path() == clipPath_)) return;
  clip_ = audio_->loadClip(clipPath_);
}

void AudioSource::setVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (!audio_) return;
  audio_->setVolume(voice_, volume_);
  std::erase_if(oneShots_, [this](const OneShot& s) { return !audio_->isPlaying(s.voice); });
  // The scale stored at the start keeps the balance: at volume 0.5, a one-shot of scale 1.5 plays
  // at 0.75.
  for (const OneShot& s : oneShots_) audio_->setVolume(s.voice, volume_ * s.scale);
}

bool AudioSource::canPlay() const {
  if (audio_ && isActiveAndEnabled()) return true;
  logDebug(audio_ ? "audio: '" + gameObject().path() + "' plays nothing while inactive or disabled"
                  : std::string("audio: a source not yet created, or without an audio service, plays nothing"));
  return false;
}

void AudioSource::play() {
  if (!canPlay()) return;
  // The old voice ends even when no clip is set, so calling play again restarts rather than
  // overlaps.
  audio_->stop(voice_);
  voice_ = 0;
  if (!clip_) return;
  voice_ = audio_->play(*clip_, volume_, loop);
}

void AudioSource::stop() {
  if (!audio_) return;
  audio_->stop(voice_);
  voice_ = 0;
  for (const OneShot& s : oneShots_) audio_->stop(s.voice);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const { return audio_ && audio_->isPlaying(voice_); }

float AudioSource::time() const { return audio_ ? audio_->position(voice_) : 0.0f; }

void AudioSource::playOneShot(AudioClip* clip, float volumeScale) {
  if (!clip || !canPlay()) return;
  // There is no upper limit here; the service clamps the product with the volume to 1.
  const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  std::erase_if(oneShots_, [this](const OneShot& s) { return !audio_->isPlaying(s.voice); });
  oneShots_.push_back({audio_->play(*clip, volume_ * scale, false), scale});
}

void AudioSource::onCreate() {
  audio_ = scene().services().audio;
  resolveClip();
}

void AudioSource::onEnable() {
  // Runs on every enable, so switching the component off and on starts the clip from its
  // beginning.
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace kg
