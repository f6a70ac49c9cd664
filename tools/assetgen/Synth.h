// Signal-processing pieces the sounds and the music are built from: filters, noise, a room
// reverb, a delay, and mixing into buffers. All at kSampleRate; times in seconds.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "Audio.h"
#include "Common.h"

namespace kg::assetgen {

inline std::size_t sampleCount(double seconds) {
  return static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate);
}
/// Equal temperament, A4 (MIDI 69) = 440 Hz.
inline float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

/// A second-order filter (the usual cookbook designs), transposed direct form II.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float z1 = 0, z2 = 0;

  static Biquad lowpass(float hz, float q);
  static Biquad highpass(float hz, float q);
  /// Unity gain at the centre.
  static Biquad bandpass(float hz, float q);
  static Biquad peaking(float hz, float q, float gainDb);
  /// Recomputes the coefficients for a new setting, keeping the state (for sweeps).
  void retune(const Biquad& design) { b0 = design.b0, b1 = design.b1, b2 = design.b2, a1 = design.a1, a2 = design.a2; }
  float process(float x) {
    const float y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

/// One-pole low-pass: cheap smoothing.
struct OnePole {
  float a = 1, z = 0;
  explicit OnePole(float hz = 1000.0f) { setHz(hz); }
  void setHz(float hz) { a = 1.0f - std::exp(-kTau * hz / kSampleRate); }
  float process(float x) { return z += a * (x - z); }
};

/// Brownish noise: integrated white noise with a leak, about [-1, 1].
struct BrownNoise {
  float z = 0;
  float next(Rng& rng) {
    z = 0.985f * z + 0.15f * rng.bipolar();
    return z;
  }
};

/// A Schroeder-Moorer room: eight damped combs and four all-passes per channel, the right
/// channel's delays spread a little for width. `size` 0..1 scales the decay; `damping` 0..1.
class Reverb {
 public:
  Reverb(float size, float damping);
  /// Feeds one mono sample in; adds the wet stereo output to `left` and `right`.
  void process(float in, float& left, float& right);

 private:
  struct Comb {
    std::vector<float> buf;
    std::size_t pos = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> buf;
    std::size_t pos = 0;
  };
  std::array<Comb, 16> combs_;
  std::array<AllPass, 8> allPasses_;
  float feedback_;
  float damp_;
};

/// Adds `src` × `gain` into `dst` from sample `offset`, growing `dst` as needed.
void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain = 1.0f);

/// Runs a buffer through a room; returns dry + wet × `wet` (mono: the two sides averaged).
Buffer withRoom(const Buffer& dry, float size, float damping, float wet);

}  // namespace kg::assetgen
