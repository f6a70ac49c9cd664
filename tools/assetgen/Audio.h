// Sound files: finishing a synthesised signal (no DC, no clicks, a set peak), 16-bit PCM WAV
// and Ogg Vorbis output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kg::assetgen {

inline constexpr int kSampleRate = 44100;
using Buffer = std::vector<float>;

/// Removes DC (a 10 Hz high-pass, then the mean), fades the first millisecond in and the last
/// `fadeOutSeconds` out, and scales the peak to `peakDb` dBFS. Throws if the signal is silent.
void finishOneShot(Buffer& samples, float peakDb = -3.0f, float fadeOutSeconds = 0.01f);
/// The same for a seamless loop: the mean is removed and the peak set, nothing that would
/// break the join between the last sample and the first.
void finishLoop(Buffer& samples, float peakDb = -3.0f);
/// Removes each channel's mean and scales both together so the louder peak is `peakDb` dBFS;
/// nothing that would break a loop's join.
void finishStereo(Buffer& left, Buffer& right, float peakDb);

/// The layout of a PCM WAV file.
struct WavFormat {
  int rate = kSampleRate;
  int channels = 1;
  int bits = 16;  // 8 (unsigned), 16 or 24
};
/// The bytes of a PCM WAV file of `interleaved` samples (-1..1, clamped) in `format`.
/// `extraChunks` (whole chunks, header included) go between the format and the data, as some
/// writers put them. The one WAV writer of the generator and of the tests.
std::string wavBytes(const Buffer& interleaved, WavFormat format = {}, std::string_view extraChunks = {});
/// Mono, 44100 Hz, 16-bit PCM. Throws naming the file on failure.
void writeWav(const std::filesystem::path& file, const Buffer& samples);
/// Stereo Ogg Vorbis at 44100 Hz, VBR `quality` (-0.1..1). `serial` names the logical stream,
/// fixed so the file is the same on every run.
void writeOgg(const std::filesystem::path& file, const Buffer& left, const Buffer& right, float quality,
              std::uint32_t serial, const char* title);

}  // namespace kg::assetgen
