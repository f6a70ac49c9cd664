/*
 * Synthesises one-shot sounds, each returned as a new Buffer: knocks, crowd noises, drums and
 * pitched notes. Most functions share one pattern: oscillators or filtered noise, shaped per
 * sample by decaying exponentials and scaled by `velocity`. Where a pitch moves, the phase is
 * accumulated step by step, because computing it from time and the current frequency would make it
 * jump. Functions taking an Rng advance the caller's generator, so adding, removing or reordering
 * a draw changes the sound and whatever is drawn after it. Those without one give the same result
 * for the same arguments.
 */
#include "Instruments.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Synth.h"

namespace kg::assetgen {

namespace {

constexpr float kDt = 1.0f / kSampleRate;

// A damped sinusoid added into `out`: amplitude × e^(-t/decay) × sin(2π f t + phase).
void addMode(Buffer& out, float hz, float decay, float amplitude, float phase) {
  // Stops after seven time constants, when the mode is down to e^-7, about 0.1% of its start, or
  // earlier if the buffer ends.
  const std::size_t n = std::min(out.size(), sampleCount(decay * 7.0f));
  const float w = kTau * hz * kDt;
  // Multiplying by this factor once per sample replaces an exp call and gives the same decay.
  const float k = std::exp(-kDt / decay);
  float env = amplitude;
  // Rotate a phasor instead of calling sin for every sample.
  float c = std::cos(phase), s = std::sin(phase);
  const float cw = std::cos(w), sw = std::sin(w);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] += env * s;
    // The angle-sum formulas turn the phasor by w. The new cosine waits in c2 because the sine on
    // the next line still needs the old one.
    const float c2 = c * cw - s * sw;
    s = s * cw + c * sw;
    c = c2;
    env *= k;
  }
}

// Smooths the jump of a sawtooth over one sample on each side of the wrap, which reduces aliasing.
// `t` is the phase in turns, 0 to 1, and `dt` its step per sample. At t = 0 it returns -1, lifting
// the raw saw from -1 to 0; just before the wrap it returns nearly 1, pulling the saw from 1 down
// to 0, so both sides meet.
float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

}  // namespace

Buffer woodKnock(Rng& rng, float pitchHz, float brightness, float velocity) {
  Buffer out(sampleCount(0.5), 0.0f);
  // Modes of a thick hollow wooden shell: stretched, inharmonic, the upper ones short.
  constexpr std::array<float, 6> kRatio = {1.0f, 2.28f, 3.91f, 5.62f, 7.9f, 10.6f};
  // Paired with kRatio by index, so the two arrays must keep the same length and order.
  constexpr std::array<float, 6> kDecay = {0.075f, 0.045f, 0.028f, 0.018f, 0.011f, 0.007f};
  for (std::size_t m = 0; m < kRatio.size(); ++m) {
    const float amp =
        (m == 0 ? 1.0f : std::pow(0.55f + 0.35f * brightness, static_cast<float>(m))) * rng.range(0.6f, 1.0f);
    addMode(out, pitchHz * kRatio[m] * rng.range(0.97f, 1.03f), kDecay[m] * rng.range(0.8f, 1.25f), amp,
            rng.range(0, kTau));
  }
  // The contact: a couple of milliseconds of bright noise.
  Biquad hp = Biquad::highpass(1800.0f + 2500.0f * brightness, 0.7f);
  Biquad lp = Biquad::lowpass(7000.0f + 3000.0f * brightness, 0.7f);
  // The click's envelope has a time constant of 0.8 ms, so after these 4 ms it has fallen to e^-5,
  // under 1%, and can be cut off.
  const std::size_t click = sampleCount(0.004);
  for (std::size_t i = 0; i < click; ++i) {
    const float env = std::exp(-static_cast<float>(i) / (0.0008f * kSampleRate));
    out[i] += lp.process(hp.process(rng.bipolar())) * env * (0.8f + 1.4f * brightness);
  }
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  // Random phases and amplitudes make the raw peak differ from knock to knock; dividing by it
  // makes `velocity` the actual peak. The floor guards against dividing by zero.
  for (float& v : out) v *= velocity / std::max(peak, 1e-6f);
  return out;
}

// A sine gliding from `startHz` to `endHz` under a burst of low noise. The glide and the noise
// have shorter time constants than the tone, 0.4 and 0.3 of `decaySeconds`, so the end is a
// steady, plain note.
Buffer thud(Rng& rng, float startHz, float endHz, float decaySeconds, float velocity) {
  Buffer out(sampleCount(decaySeconds * 6.0f + 0.05f), 0.0f);
  float phase = 0;
  Biquad lp = Biquad::lowpass(350.0f, 0.8f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float hz = endHz + (startHz - endHz) * std::exp(-t / (decaySeconds * 0.4f));
    phase += kTau * hz * kDt;
    // The ramp over 1.5 ms lets the tone start from silence instead of with a step.
    const float env = std::exp(-t / decaySeconds) * std::min(1.0f, t / 0.0015f);
    const float noise = lp.process(rng.bipolar()) * std::exp(-t / (decaySeconds * 0.3f));
    out[i] = velocity * (env * std::sin(phase) * 0.9f + noise * 1.2f);
  }
  return out;
}

Buffer clap(Rng& rng, float velocity) {
  Buffer out(sampleCount(0.09), 0.0f);
  Biquad bp = Biquad::bandpass(rng.range(900.0f, 1900.0f), rng.range(0.9f, 1.6f));
  Biquad body = Biquad::bandpass(rng.range(400.0f, 700.0f), 1.2f);
  // Two or three quick bursts as the palms meet, then the ring of the cupped hands.
  const int bursts = rng.irange(2, 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    float env = 0;
    // The upper bound of irange is exclusive, so there are two or three bursts, 4 ms apart. The
    // last is the strongest at 1.0 against 0.6 for those before it.
    for (int b = 0; b < bursts; ++b) {
      const float tb = t - 0.004f * static_cast<float>(b);
      if (tb >= 0) env += std::exp(-tb / 0.0025f) * (b == bursts - 1 ? 1.0f : 0.6f);
    }
    // The tail starts together with the last burst and, at 12 ms, fades far more slowly than the
    // bursts' 2.5 ms.
    const float tl = t - 0.004f * static_cast<float>(bursts - 1);
    if (tl > 0) env += 0.5f * std::exp(-tl / 0.012f);
    // One noise sample feeds both filters, so the bright and the low part of the clap rise from
    // the same source.
    const float n = rng.bipolar();
    out[i] = velocity * env * (bp.process(n) * 2.2f + body.process(n) * 0.8f);
  }
  return out;
}

// Works like a voice: a buzzing, breathy source passes through three band filters that move from
// one vowel to another while the pitch follows a contour. `seconds` must be positive, as it is a
// divisor. Each call draws its own vowels, vibrato, attack, release and breath, so repeated calls
// give different voices.
Buffer cheerVoice(Rng& rng, float pitchHz, float seconds, float rise, float velocity) {
  Buffer out(sampleCount(seconds + 0.05f), 0.0f);
  struct Vowel {
    float f1, f2, f3;
  };
  constexpr std::array<Vowel, 5> kVowels = {{{800, 1200, 2500},    // ah
                                             {550, 1770, 2490},    // eh
                                             {350, 800, 2300},     // oo
                                             {650, 1100, 2400},    // aw
                                             {300, 2200, 2960}}};  // ee
  const Vowel from = kVowels[static_cast<std::size_t>(rng.irange(0, 5))];
  const Vowel to = kVowels[static_cast<std::size_t>(rng.irange(0, 4))];
  std::array<Biquad, 3> formants = {Biquad::bandpass(from.f1, 5), Biquad::bandpass(from.f2, 7),
                                    Biquad::bandpass(from.f3, 9)};
  const float vibRate = rng.range(4.5f, 6.5f), vibDepth = rng.range(0.015f, 0.04f);
  const float attack = rng.range(0.04f, 0.12f), release = rng.range(0.2f, 0.45f);
  const float breath = rng.range(0.15f, 0.45f);
  float phase = rng.uniform();
  OnePole jitter(8.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float x = std::clamp(t / seconds, 0.0f, 1.0f);
    // A "woo" (rise > 0) shoots up and tails off; a "yeah" (rise < 0) starts high and falls.
    const float contour = rise >= 0.0f
                              ? rise * (1.0f - std::exp(-x * 5.0f)) - 0.35f * rise * smoothstep01(0.65f, 1.0f, x)
                              : -rise * std::exp(-x * 2.5f) - 0.15f * x;
    // The contour is in octaves. With rise = 0.5 it begins at 0 and ends near 0.32, about 1.25
    // times `pitchHz`; with rise = -0.5 it begins at 1.41 times and ends near 0.93 times.
    const float hz = pitchHz * std::pow(2.0f, contour) * (1.0f + vibDepth * std::sin(kTau * vibRate * t)) *
                     (1.0f + 0.04f * jitter.process(rng.bipolar()));
    // Here the phase counts turns, not radians, because polyBlep and the sawtooth expect 0 to 1.
    phase += hz * kDt;
    phase -= std::floor(phase);
    // A glottal pulse: a sawtooth softened, plus breath noise.
    const float saw = 2.0f * phase - 1.0f - polyBlep(phase, hz * kDt);
    const float source = saw * (1.0f - breath) + rng.bipolar() * breath;
    // The filters are recomputed every 64 samples, which is often enough for a slow vowel change
    // and far cheaper than doing it for each one.
    if (i % 64 == 0) {
      // The first vowel holds for a tenth of the sound, and the second is reached at 70%.
      const float v = smoothstep01(0.1f, 0.7f, x);
      formants[0].retune(Biquad::bandpass(glm::mix(from.f1, to.f1, v), 5));
      formants[1].retune(Biquad::bandpass(glm::mix(from.f2, to.f2, v), 7));
      formants[2].retune(Biquad::bandpass(glm::mix(from.f3, to.f3, v), 9));
    }
    const float voiced =
        formants[0].process(source) * 1.0f + formants[1].process(source) * 0.6f + formants[2].process(source) * 0.3f;
    // The release reaches zero exactly at `seconds`, leaving the extra 0.05 s of the buffer
    // silent. If `seconds` is shorter than the release, the voice never gets to full level.
    const float env = std::min(1.0f, t / attack) * std::clamp((seconds - t) / release, 0.0f, 1.0f);
    out[i] = voiced * env * velocity * 3.0f;
  }
  return out;
}

// A gliding sine with a breath of filtered noise. The noise band stays at `base` and does not
// follow the glide.
Buffer whistle(Rng& rng, float seconds, float velocity) {
  Buffer out(sampleCount(seconds), 0.0f);
  const float base = rng.range(2300.0f, 2900.0f);
  float phase = 0;
  Biquad air = Biquad::bandpass(base, 4.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float x = t / seconds;
    // Up, a short hold, and a long swoop down.
    const float glide = x < 0.25f ? x / 0.25f : (x < 0.4f ? 1.0f : 1.0f - 1.2f * (x - 0.4f));
    // With a base of 2500 Hz, and vibrato aside, the tone starts at 2000, peaks at 2875 and ends
    // near 2245, where the glide has dropped to 0.28.
    const float hz = base * (0.8f + 0.35f * glide) * (1.0f + 0.004f * std::sin(kTau * 6.0f * t));
    phase += kTau * hz * kDt;
    const float env = std::min(1.0f, t / 0.03f) * std::clamp((seconds - t) / 0.08f, 0.0f, 1.0f);
    out[i] = velocity * env * (std::sin(phase) * 0.8f + air.process(rng.bipolar()) * 0.6f);
  }
  return out;
}

Buffer kick(float velocity) {
  Buffer out(sampleCount(0.45), 0.0f);
  float phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // Falls from 158 Hz towards 48 Hz with a time constant of 35 ms; this quick drop makes the
    // punch.
    const float hz = 48.0f + 110.0f * std::exp(-t / 0.035f);
    phase += kTau * hz * kDt;
    const float env = std::exp(-t / 0.16f);
    const float clickEnv = std::exp(-t / 0.003f);
    // The phase is left unwrapped on purpose of the second sine: 7.3 is not a whole number, so
    // wrapping the phase by full turns would make that partial jump.
    out[i] = velocity * (std::sin(phase) * env + 0.25f * std::sin(phase * 7.3f) * clickEnv);
  }
  return out;
}

// Two fixed tones form the drum body and filtered noise the wires. The noise decays half as fast
// as the body, 90 ms against 45, so the sound ends in a rattle.
Buffer snare(Rng& rng, float velocity) {
  Buffer out(sampleCount(0.3), 0.0f);
  Biquad bp = Biquad::bandpass(2200.0f, 0.8f);
  Biquad hp = Biquad::highpass(700.0f, 0.7f);
  float p1 = 0, p2 = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    p1 += kTau * 185.0f * kDt;
    p2 += kTau * 330.0f * kDt;
    const float body = (std::sin(p1) + 0.5f * std::sin(p2)) * std::exp(-t / 0.045f);
    const float n = rng.bipolar();
    const float wires = (bp.process(n) * 1.2f + hp.process(n) * 0.6f) * std::exp(-t / 0.09f);
    out[i] = velocity * (body * 0.6f + wires);
  }
  return out;
}

// `open` changes only the length and the decay; the spectrum is the same for both kinds.
Buffer hiHat(Rng& rng, float velocity, bool open) {
  Buffer out(sampleCount(open ? 0.45 : 0.09), 0.0f);
  Biquad hp = Biquad::highpass(7000.0f, 0.7f);
  Biquad bp = Biquad::bandpass(10000.0f, 1.0f);
  // Metallic partials (square waves at inharmonic ratios) under the noise.
  constexpr std::array<float, 6> kHz = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
  std::array<float, 6> ph{};
  const float decay = open ? 0.16f : 0.025f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    float metal = 0;
    for (std::size_t k = 0; k < kHz.size(); ++k) {
      // The listed frequencies are raised by four, so the squares run from about 821 to 3200 Hz.
      // Their overtones supply the part that survives the highpass.
      ph[k] += kHz[k] * 4.0f * kDt;
      ph[k] -= std::floor(ph[k]);
      // Six squares add up to at most 6 either way; the factor 0.08 below limits them to 0.48
      // against 0.7 for the noise.
      metal += ph[k] < 0.5f ? 1.0f : -1.0f;
    }
    const float x = rng.bipolar() * 0.7f + metal * 0.08f;
    out[i] = velocity * (hp.process(bp.process(x) + 0.3f * x)) * std::exp(-t / decay);
  }
  return out;
}

Buffer shaker(Rng& rng, float velocity) {
  Buffer out(sampleCount(0.08), 0.0f);
  Biquad bp = Biquad::bandpass(6500.0f, 1.5f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // The rise is slow for percussion, which gives a swish instead of a hit. The peak comes at 12
    // ms, where the decay has already lowered it to about 0.62.
    const float env = std::min(1.0f, t / 0.012f) * std::exp(-t / 0.025f);
    out[i] = velocity * bp.process(rng.bipolar()) * env * 2.0f;
  }
  return out;
}

Buffer crash(Rng& rng, float velocity) {
  Buffer out(sampleCount(2.5), 0.0f);
  Biquad hp = Biquad::highpass(3500.0f, 0.6f);
  Biquad bp = Biquad::bandpass(5200.0f, 0.7f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // Two decays in one: the level drops from 1 towards 0.6 within the first tenth of a second or
    // so, while the long wash fades over 0.7 s.
    const float env = std::exp(-t / 0.7f) * (0.6f + 0.4f * std::exp(-t / 0.05f));
    const float n = rng.bipolar();
    out[i] = velocity * env * (hp.process(n) * 0.7f + bp.process(n) * 0.9f);
  }
  return out;
}

// Frequency modulation between two sines of equal pitch. `seconds` is how long the key is held;
// the release follows it, so the buffer is longer than the note.
Buffer electricPiano(float midi, float velocity, float seconds) {
  const float hz = midiHz(midi);
  const float release = 0.12f;
  Buffer out(sampleCount(seconds + release + 0.01f), 0.0f);
  // Tine: carrier and modulator at 1:1, the index falling after the strike (the bark);
  // plus a quick 14:1 partial for the metallic attack.
  const float index0 = 1.2f + 2.2f * velocity;
  // High notes fade sooner: 1.6 s at 220 Hz, but about 0.98 s two octaves higher, at 880 Hz.
  const float decay = 1.6f * std::pow(220.0f / hz, 0.35f);
  float pc = 0, pm = 0, pt = 0;
  const float wc = kTau * hz * kDt, wm = wc * 1.0f, wt = wc * 14.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float index = index0 * std::exp(-t / 0.25f) + 0.25f;
    const float mod = std::sin(pm) * index;
    const float tine = std::sin(pt) * std::exp(-t / 0.02f) * 0.35f * velocity;
    float env = std::exp(-t / decay) * std::min(1.0f, t / 0.002f);
    // The ramp multiplies the running decay, so the release continues from the current level
    // without a step.
    if (t > seconds) env *= std::max(0.0f, 1.0f - (t - seconds) / release);
    out[i] = velocity * env * (std::sin(pc + mod) + tine + 0.2f * std::sin(pc * 2.0f));
    pc += wc;
    pm += wm;
    pt += wt;
  }
  return out;
}

// A sine carries the fundamental while a filtered sawtooth adds the edge. The envelope drops to
// three quarters soon after the attack and then sinks slowly.
Buffer bass(float midi, float velocity, float seconds) {
  const float hz = midiHz(midi);
  const float release = 0.06f;
  Buffer out(sampleCount(seconds + release + 0.01f), 0.0f);
  Biquad lp = Biquad::lowpass(900.0f, 1.1f);
  float phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    phase += hz * kDt;
    phase -= std::floor(phase);
    // Also runs at i = 0, so the 900 Hz set above is replaced before any sample passes. At
    // velocity 1 the cutoff falls from 1320 towards 220 Hz, and softer notes open the filter less.
    if (i % 32 == 0) lp.retune(Biquad::lowpass(220.0f + 1100.0f * velocity * std::exp(-t / 0.07f), 1.1f));
    const float saw = 2.0f * phase - 1.0f - polyBlep(phase, hz * kDt);
    const float sine = std::sin(kTau * phase);
    float env = std::min(1.0f, t / 0.004f) * (0.75f + 0.25f * std::exp(-t / 0.12f)) * std::exp(-t / 2.5f);
    if (t > seconds) env *= std::max(0.0f, 1.0f - (t - seconds) / release);
    out[i] = velocity * env * (sine * 0.8f + lp.process(saw) * 0.45f);
  }
  return out;
}

// Three sines, the upper two at 3.99 and 9.9 times the pitch and fading in 0.25 s and 0.05 s, so a
// bright strike settles into a nearly pure tone.
Buffer vibraphone(float midi, float velocity, float seconds) {
  const float hz = midiHz(midi);
  const float release = 0.25f;
  Buffer out(sampleCount(seconds + release + 0.01f), 0.0f);
  float p1 = 0, p2 = 0, p3 = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    p1 += kTau * hz * kDt;
    p2 += kTau * hz * 3.99f * kDt;
    p3 += kTau * hz * 9.9f * kDt;
    // Swings the level between 0.78 and 1, 5.2 times a second. It starts midway, at 0.89.
    const float tremolo = 1.0f - 0.22f * (0.5f + 0.5f * std::sin(kTau * 5.2f * t));
    float env = std::exp(-t / 1.6f) * std::min(1.0f, t / 0.003f);
    if (t > seconds) env *= std::max(0.0f, 1.0f - (t - seconds) / release);
    const float tone =
        std::sin(p1) + 0.35f * std::sin(p2) * std::exp(-t / 0.25f) + 0.12f * std::sin(p3) * std::exp(-t / 0.05f);
    out[i] = velocity * env * tremolo * tone;
  }
  return out;
}

// `seconds` is the whole length here, with no release added. The decay scales with it, 0.7 s for a
// bell of 2 s, and the last 50 ms fade to zero so the cut is not heard.
Buffer bell(float midi, float velocity, float seconds) {
  const float hz = midiHz(midi);
  Buffer out(sampleCount(seconds), 0.0f);
  float pc = 0, pm = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float index = 2.5f * std::exp(-t / 0.4f);
    pc += kTau * hz * kDt;
    // A modulator at 3.5 times the pitch puts partials between the harmonics, which gives the
    // metallic ring; as the index falls, the tone becomes a plain sine.
    pm += kTau * hz * 3.5f * kDt;
    const float env =
        std::exp(-t / (seconds * 0.35f)) * std::min(1.0f, t / 0.001f) * std::clamp((seconds - t) / 0.05f, 0.0f, 1.0f);
    out[i] = velocity * env * std::sin(pc + index * std::sin(pm));
  }
  return out;
}

}  // namespace kg::assetgen
