// A sound source on a scene object: one main voice for its own clip, plus any number of
// overlapping one-shots mixed over it.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace kg {

/// Plays through the scene's Audio service (Services::audio), taken when the source is created.
/// A source that is not created yet, inactive, disabled or in a scene without the service
/// plays nothing. It stops its voices when it is disabled or destroyed.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  /// The clip of the main voice (not owned; clips live in the Audio service), or nullptr.
  AudioClip* clip() const { return clip_; }
  /// Sets the clip of the main voice; a playing voice keeps its old clip until the next play.
  void setClip(AudioClip* clip);
  /// Sets the clip by resource path ("Sounds/rolling"); empty clears it. Resolved at once when
  /// the source is in a scene with an Audio service, otherwise when it is created. Throws
  /// ResourceError naming the path when the clip is missing.
  void setClipPath(std::string path);
  /// The resource path of the clip, or of the clip still waiting to be resolved.
  const std::string& clipPath() const { return clipPath_; }

  /// 0..1; applies at once to the main voice and to one-shots still playing (scaled by theirs).
  float volume() const { return volume_; }
  void setVolume(float volume);

  /// Repeat the main voice until stopped.
  bool loop = false;
  /// Play the clip whenever the source becomes enabled and active (at scene load, among others).
  /// Off unless the scene turns it on.
  bool playOnAwake = false;

  /// Starts the clip from its beginning on the main voice (restarting it when playing).
  void play();
  /// Stops the main voice and the source's one-shots.
  void stop();
  /// The main voice is playing; one-shots do not count.
  bool isPlaying() const;
  /// Seconds into the main voice's clip; 0 when it is not playing.
  float time() const;

  /// Plays `clip` once at volume × `volumeScale`, over whatever plays already; neither the
  /// source's clip nor its isPlaying changes. A null clip does nothing.
  void playOneShot(AudioClip* clip, float volumeScale = 1.0f);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  void resolveClip();
  bool canPlay() const;

  AudioClip* clip_ = nullptr;
  std::string clipPath_;
  float volume_ = 1.0f;
  VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  Audio* audio_ = nullptr;  // the scene's service, taken at creation; outlives the scene
};

}  // namespace kg
