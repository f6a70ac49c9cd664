// The sound backend that reaches the speakers: SDL2_mixer, with one mixer channel per voice so
// one-shots overlap the music and each other.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace kg {

/// Plays clips on SDL2_mixer's channels. Each sound file is decoded once (WAV or Ogg Vorbis),
/// on a worker thread as soon as the game loads its clip, to its own sample format; the first
/// time it plays it is converted to the device's format, and kept so until the backend goes.
/// Music (clips under "Musics/") is streamed from its file as it plays, one track at a time: a
/// new track replaces the one playing. When every channel is busy the oldest one-shot is cut
/// to make room (a looping voice is never cut; with only looping voices left, the new voice is
/// dropped).
///
/// The mixer is one per process: only one MixerBackend may be open at a time. The destructor
/// stops everything and closes the device and the SDL audio subsystem it opened; it waits for
/// a close that fadeOutAndClose began.
class MixerBackend : public AudioBackend {
 public:
  /// Mixer channels, so the most voices that play at once.
  static constexpr int kChannels = 32;

  MixerBackend();
  ~MixerBackend() override;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  const char* name() const override { return "SDL2_mixer"; }
  /// Starts SDL audio and opens the device at 44.1 kHz stereo; honours SDL_AUDIODRIVER.
  /// False, with openError() saying why, when no device can be opened.
  bool open() override;
  void play(VoiceId id, const AudioClip& clip, float volume, bool loop) override;
  void stop(VoiceId id) override;
  void setVolume(VoiceId id, float volume) override;
  bool isPlaying(VoiceId id) const override;
  void update(float realDt) override;
  void prepare(const AudioClip& clip) override;
  /// The game is ending: fades out what plays (a few milliseconds, so a real device does not
  /// click) and closes the device on a thread of its own; nothing plays after it. The
  /// destructor, or the next open(), waits for the close to finish.
  void fadeOutAndClose() override;

  /// The library's reason the last open() failed; empty when it did not.
  const std::string& openError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kg
