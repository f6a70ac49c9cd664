/*
 * Builds second-order filter coefficients, runs a stereo comb and all-pass reverb, and mixes
 * sample buffers. Each filter design passes through prep for the shared angle terms and normalise
 * for the division by a0, and comes back as a Biquad with cleared state. withRoom drives a Reverb
 * one sample at a time; the delay lines keep their contents between calls, so one Reverb serves
 * one continuous signal.
 */
#include "Synth.h"

#include <algorithm>

namespace kg::assetgen {

namespace {
struct Common2 {
  float w0, cosw, alpha;
};
Common2 prep(float hz, float q) {
  // The frequency is held between 10 Hz and 0.45 of the sample rate, short of the half where the
  // designs break down, so a sweep may overshoot. q is a divisor and must not be zero.
  const float w0 = kTau * std::clamp(hz, 10.0f, kSampleRate * 0.45f) / kSampleRate;
  return {w0, std::cos(w0), std::sin(w0) / (2.0f * q)};
}
Biquad normalise(float b0, float b1, float b2, float a0, float a1, float a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}
}  // namespace

Biquad Biquad::lowpass(float hz, float q) {
  const Common2 c = prep(hz, q);
  return normalise((1 - c.cosw) / 2, 1 - c.cosw, (1 - c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Biquad::highpass(float hz, float q) {
  const Common2 c = prep(hz, q);
  return normalise((1 + c.cosw) / 2, -(1 + c.cosw), (1 + c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Biquad::bandpass(float hz, float q) {
  const Common2 c = prep(hz, q);
  return normalise(c.alpha, 0, -c.alpha, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Biquad::peaking(float hz, float q, float gainDb) {
  const Common2 c = prep(hz, q);
  // Dividing by 40, not 20, gives the square root of the gain, because the centre gain works out
  // as a * a: for +12 dB, a is about 2 and the peak about 4.
  const float a = std::pow(10.0f, gainDb / 40.0f);
  return normalise(1 + c.alpha * a, -2 * c.cosw, 1 - c.alpha * a, 1 + c.alpha / a, -2 * c.cosw, 1 - c.alpha / a);
}

// Feedback runs from 0.7 at size 0 to 0.98 at size 1. It must stay below 1 or the combs would
// never die away.
Reverb::Reverb(float size, float damping) : feedback_(0.7f + 0.28f * size), damp_(0.2f + 0.6f * damping) {
  // Freeverb's tunings (at 44.1 kHz), the right channel 23 samples longer.
  constexpr std::array<int, 8> kComb = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  constexpr std::array<int, 4> kAllPass = {556, 441, 341, 225};
  for (int side = 0; side < 2; ++side) {
    // The left channel owns combs 0 to 7 and the right 8 to 15; the first pair is 1116 and 1139
    // samples long.
    for (int i = 0; i < 8; ++i) combs_[side * 8 + i].buf.assign(static_cast<std::size_t>(kComb[i] + side * 23), 0.0f);
    for (int i = 0; i < 4; ++i)
      allPasses_[side * 4 + i].buf.assign(static_cast<std::size_t>(kAllPass[i] + side * 23), 0.0f);
  }
}

void Reverb::process(float in, float& left, float& right) {
  const float input = in * 0.015f;
  for (int side = 0; side < 2; ++side) {
    float out = 0;
    for (int i = 0; i < 8; ++i) {
      Comb& c = combs_[side * 8 + i];
      const float y = c.buf[c.pos];
      // A low-pass inside the loop: each pass loses more treble, faster with a higher damp_.
      c.store = y * (1 - damp_) + c.store * damp_;
      c.buf[c.pos] = input + c.store * feedback_;
      if (++c.pos == c.buf.size()) c.pos = 0;
      out += y;
    }
    for (int i = 0; i < 4; ++i) {
      AllPass& a = allPasses_[side * 4 + i];
      const float b = a.buf[a.pos];
      // The buffer takes the incoming value of out, so this must come before out is replaced.
      a.buf[a.pos] = out + b * 0.5f;
      out = b - out;
      if (++a.pos == a.buf.size()) a.pos = 0;
    }
    (side == 0 ? left : right) += out;
  }
}

void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

Buffer withRoom(const Buffer& dry, float size, float damping, float wet) {
  Reverb room(size, damping);
  // Extra length lets the tail ring out after the input ends: 1.2 s at size 0, 2.7 s at size 1.
  Buffer out(dry.size() + sampleCount(1.2 + size * 1.5), 0.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = i < dry.size() ? dry[i] : 0.0f;
    // Reset for each sample, since process adds to them.
    float l = 0, r = 0;
    room.process(x, l, r);
    out[i] = x + wet * 0.5f * (l + r);
  }
  return out;
}

}  // namespace kg::assetgen
