// The sound service: a cache of clips and the voices that play them, on a backend that is
// either a real mixer or a silent stand-in that keeps the same timing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/audio/AudioClip.h"

namespace kg {

class EventLog;
class Resources;

/// One playing sound on a backend; 0 is "no voice". Ids are never reused within a run.
using VoiceId = std::uint32_t;

/// How far a voice has played, counted from the frame after the one it started in.
struct Playhead {
  double length = 0;  // seconds of the clip
  double played = 0;  // seconds since it started, all loops together
  bool loop = false;
  bool fresh = true;  // started this frame: this frame's update does not count

  void advance(double dt);
  bool finished() const;
  /// Seconds into the clip, wrapped when looping.
  double position() const;
};

/// What plays the sound. Kept small so a mixer library can sit behind it. Called on the main
/// thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// A short name for messages ("silent", "SDL2_mixer").
  virtual const char* name() const = 0;
  /// Opens the device; false when it cannot (the service then falls back to silence).
  virtual bool open() = 0;
  /// Starts `clip` at `volume` (0..1) under the caller's `id`, from its beginning; with `loop`
  /// it repeats until stopped.
  virtual void play(VoiceId id, const AudioClip& clip, float volume, bool loop) = 0;
  virtual void stop(VoiceId id) = 0;
  virtual void setVolume(VoiceId id, float volume) = 0;
  /// False once the voice has stopped or played to its end; false for unknown ids.
  virtual bool isPlaying(VoiceId id) const = 0;
  /// Called once a frame with the frame's real seconds.
  virtual void update(float realDt) = 0;
  /// A clip the game has loaded and may play soon: a backend may decode it now, off the main
  /// thread, so the first play does not stall a frame. Called once per clip.
  virtual void prepare(const AudioClip&) {}
  /// The game is ending: stop everything and let go of the device, as far as possible while
  /// the rest of the teardown runs. Nothing plays after it; the calls above still may be made.
  virtual void fadeOutAndClose() {}
};

/// Plays nothing, but a voice is playing for exactly its clip's length (forever when looping),
/// counted in the real seconds handed to update. Headless runs and machines without sound use it.
class SilentAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  bool open() override { return true; }
  void play(VoiceId id, const AudioClip& clip, float volume, bool loop) override;
  void stop(VoiceId id) override { voices_.erase(id); }
  void setVolume(VoiceId, float) override {}
  bool isPlaying(VoiceId id) const override;
  void update(float realDt) override;

 private:
  std::unordered_map<VoiceId, Playhead> voices_;
};

/// The service (Services::audio). Owned by the Application; outlives every scene.
///
/// Timing: voices advance in real frame time, not game time, so music goes on while the game
/// is paused (time scale 0). A voice started during a frame starts counting at the next
/// frame's update, so its length means the same at 30 or 144 frames a second.
///
/// Every play is written to the event log (when there is one) with the clip's resource path:
/// kind "music" for clips under "Musics/", kind "sound" for everything else. A play at volume 0
/// is logged too: the log records what the game asked for.
class Audio {
 public:
  /// `resources` finds the clip files and must outlive this; `events` may be null. Without a
  /// `backend`, or when it fails to open (said once in the log), the silent backend plays.
  explicit Audio(const Resources& resources, EventLog* events = nullptr,
                 std::unique_ptr<AudioBackend> backend = nullptr);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  const AudioBackend& backend() const { return *backend_; }

  /// The clip of a resource path ("Sounds/strike1"), read once and cached; the pointer stays
  /// valid as long as this service. Throws ResourceError naming the path when the resource is
  /// missing or is not a clip.
  AudioClip* loadClip(std::string_view path);
  /// The same, or nullptr (with a logged warning) when it cannot be loaded.
  AudioClip* tryLoadClip(std::string_view path);
  /// Puts a clip read elsewhere (a background scene load) into the cache under its path, so
  /// loadClip finds it without reading the file; a clip already cached is kept.
  void addClip(AudioClip clip);

  /// Starts a voice; volume is clamped to 0..1. Returns its id.
  VoiceId play(const AudioClip& clip, float volume, bool loop);
  /// Stopping an id that has ended or is 0 does nothing.
  void stop(VoiceId id);
  void setVolume(VoiceId id, float volume);
  bool isPlaying(VoiceId id) const;
  /// Seconds into the clip of a playing voice (wrapping when looping); 0 when not playing.
  float position(VoiceId id) const;
  void stopAll();
  /// The game is ending: every voice stops (faded out) and the device starts closing; later
  /// plays are silent. The closing finishes when this service goes.
  void shutDown();
  /// Voices still playing.
  std::size_t voiceCount() const { return voices_.size(); }

  /// Frame step "animators, particles, audio": `realDt` is the frame's real (unscaled) seconds.
  void update(float realDt);

 private:
  const Resources* resources_;
  EventLog* events_;
  std::unique_ptr<AudioBackend> backend_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  std::unordered_map<VoiceId, Playhead> voices_;  // what is playing, for positions
  VoiceId nextId_ = 1;
};

}  // namespace kg
