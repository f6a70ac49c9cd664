// A sound or music clip: what it is called, where its file is, and how long it plays.
#pragma once

#include <cstdint>
#include <string>

namespace kg {

/// The facts of one clip read from its file (WAV through SDL's loader, Ogg Vorbis through
/// libvorbisfile); the samples are decoded by the backend that plays it. Clips are owned by the Audio service's cache and
/// live as long as it does; everything else holds plain pointers to them.
class AudioClip {
 public:
  /// A clip with known facts and no file (a clip made in code, or a test's).
  AudioClip(std::string path, double lengthSeconds, int frequency, int channels);

  /// Reads the facts of `file`, a WAV or an Ogg Vorbis stream, refusing what the libraries
  /// refuse (a WAV whose data is cut short among them).
  /// `path` is the resource path the clip is known by ("Sounds/strike1").
  /// Throws ResourceError naming the path and the file when it is not a clip we can read.
  static AudioClip fromFile(std::string path, std::string file);

  /// The resource path, e.g. "Sounds/strike1" or "Musics/184".
  const std::string& path() const { return path_; }
  /// The file behind it; empty for a clip made in code.
  const std::string& file() const { return file_; }
  /// Playing time in seconds at normal speed.
  float length() const { return static_cast<float>(length_); }
  /// Sample frames per second.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  /// Sample frames in the clip (length × frequency).
  std::int64_t samples() const { return samples_; }

 private:
  AudioClip() = default;
  std::string path_;
  std::string file_;
  double length_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  std::int64_t samples_ = 0;
};

}  // namespace kg
