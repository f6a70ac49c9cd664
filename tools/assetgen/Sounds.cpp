// The sound effects (Sounds/..., mono 16-bit WAV): the interface click and swoosh, the crash of
// the ball into the rack, one or two pins falling, the gutter ball, crowd cheers, the match-end
// jingle and the loop of a ball rolling on wood.
#include <algorithm>
#include <cmath>
#include <string>

#include "Instruments.h"
#include "Output.h"
#include "Synth.h"

namespace kg::assetgen {

namespace {

constexpr float kDt = 1.0f / kSampleRate;

// Cuts the tail once it has fallen 60 dB below the peak (keeping a few milliseconds).
void trimTail(Buffer& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  std::size_t end = s.size();
  while (end > 0 && std::fabs(s[end - 1]) < peak * 0.001f) --end;
  s.resize(std::min(s.size(), end + sampleCount(0.01)));
}

void save(Output& out, Buffer samples, const std::string& name, float fadeOut = 0.02f) {
  trimTail(samples);
  finishOneShot(samples, -3.0f, fadeOut);
  writeWav(out.file("Sounds/" + name, ".wav"), samples);
}

Buffer buttonClick() {
  Rng rng(11);
  Buffer out(sampleCount(0.06), 0.0f);
  Biquad hp = Biquad::highpass(2500.0f, 0.7f);
  float p1 = 0, p2 = 0, p3 = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    p1 += kTau * 2350.0f * kDt;
    p2 += kTau * 1180.0f * kDt;
    p3 += kTau * 520.0f * kDt;
    const float tick = hp.process(rng.bipolar()) * std::exp(-t / 0.0007f) * 1.3f;
    out[i] = tick + std::sin(p1) * std::exp(-t / 0.005f) * 0.7f + std::sin(p2) * std::exp(-t / 0.010f) * 0.45f +
             std::sin(p3) * std::exp(-t / 0.008f) * 0.3f;
  }
  return out;
}

Buffer swoosh() {
  Rng rng(12);
  const float length = 0.55f;
  Buffer out(sampleCount(length), 0.0f);
  Biquad band = Biquad::bandpass(400.0f, 1.4f);
  Biquad low = Biquad::lowpass(500.0f, 0.7f);
  float chirp = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float x = t / length;
    // The air sweeps up past the ear and falls away.
    const float centre =
        x < 0.55f ? 350.0f + 2600.0f * std::pow(x / 0.55f, 1.6f) : 2950.0f - 1900.0f * (x - 0.55f) / 0.45f;
    if (i % 16 == 0) band.retune(Biquad::bandpass(centre, 1.4f));
    const float env = std::pow(std::sin(kPi * std::pow(x, 0.8f)), 2.0f);
    chirp += kTau * (280.0f + 700.0f * x) * kDt;
    const float n = rng.bipolar();
    out[i] = env * (band.process(n) * 1.6f + low.process(n) * 0.35f + std::sin(chirp) * 0.04f);
  }
  return out;
}

// The ball hits the rack: a crack and a thud, then pins knocking into pins, falling on the deck,
// hitting the side boards and dropping into the pit; denser at first, thinning out.
Buffer strike(std::uint64_t seed, float length, int knocks) {
  Rng rng(seed);
  Buffer out(sampleCount(length), 0.0f);
  mixInto(out, thud(rng, 150.0f, 52.0f, 0.12f, 1.0f), 0, 0.9f);
  mixInto(out, woodKnock(rng, 420.0f, 1.0f, 1.0f), 0, 1.0f);
  mixInto(out, woodKnock(rng, 560.0f, 0.9f, 0.9f), sampleCount(0.012), 0.8f);
  for (int k = 0; k < knocks; ++k) {
    // Event times: most in the first half second.
    const float t = std::min(length - 0.2f, 0.02f + 0.36f * -std::log(1.0f - rng.uniform() * 0.97f));
    const float fade = std::exp(-t / 0.8f);
    const float kind = rng.uniform();
    Buffer hit;
    if (kind < 0.62f) {
      hit = woodKnock(rng, rng.range(380.0f, 900.0f), rng.range(0.3f, 1.0f), 1.0f);  // pin on pin
    } else if (kind < 0.88f) {
      hit = woodKnock(rng, rng.range(170.0f, 320.0f), rng.range(0.1f, 0.5f), 1.0f);  // pin on the deck
      mixInto(hit, thud(rng, 120.0f, 70.0f, 0.05f, 0.5f), 0);
    } else {
      hit = woodKnock(rng, rng.range(110.0f, 180.0f), 0.2f, 1.0f);  // the side boards
    }
    mixInto(out, hit, sampleCount(t), fade * rng.range(0.25f, 0.8f));
  }
  // Pins and the ball into the pit cushion.
  for (int k = 0; k < 3; ++k) {
    mixInto(out, thud(rng, 90.0f, 55.0f, 0.09f, 1.0f), sampleCount(rng.range(0.45f, length - 0.3f)), 0.3f);
  }
  return withRoom(out, 0.45f, 0.5f, 0.18f);
}

Buffer onePinFall() {
  Rng rng(21);
  Buffer out(sampleCount(1.0), 0.0f);
  mixInto(out, thud(rng, 130.0f, 55.0f, 0.1f, 1.0f), 0, 0.6f);
  mixInto(out, woodKnock(rng, 470.0f, 0.95f, 1.0f), 0, 1.0f);
  mixInto(out, woodKnock(rng, 240.0f, 0.4f, 1.0f), sampleCount(0.19), 0.55f);  // on the deck
  mixInto(out, woodKnock(rng, 260.0f, 0.35f, 1.0f), sampleCount(0.31), 0.3f);  // a bounce
  mixInto(out, woodKnock(rng, 610.0f, 0.7f, 1.0f), sampleCount(0.27), 0.45f);  // it clips a second pin
  mixInto(out, woodKnock(rng, 150.0f, 0.2f, 1.0f), sampleCount(0.46), 0.3f);   // the side board
  mixInto(out, thud(rng, 90.0f, 55.0f, 0.08f, 1.0f), sampleCount(0.6), 0.2f);
  return withRoom(out, 0.45f, 0.5f, 0.18f);
}

// The ball rolls away down the gutter, rattling a little, and drops into the pit.
Buffer gutterball() {
  Rng rng(31);
  const float length = 2.4f, drop = 1.85f;
  Buffer out(sampleCount(length), 0.0f);
  BrownNoise brown;
  Biquad body = Biquad::bandpass(90.0f, 3.0f);
  Biquad low = Biquad::lowpass(220.0f, 0.7f);
  Biquad rattle = Biquad::bandpass(750.0f, 3.0f);
  OnePole grit(30.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    if (i % 64 == 0) body.retune(Biquad::bandpass(95.0f - 30.0f * std::min(t / drop, 1.0f), 3.0f));
    const float away = t < drop ? std::pow(1.0f - 0.75f * t / drop, 1.5f) : 0.0f;
    const float wobble = 0.75f + 0.25f * std::sin(kTau * 7.5f * t) * std::sin(kTau * 0.9f * t + 1.0f);
    const float b = brown.next(rng);
    const float rumble = (body.process(b) * 2.5f + low.process(b) * 1.2f) * wobble;
    const float crackle = grit.process(rng.chance(0.004f) ? rng.bipolar() * 8.0f : 0.0f);
    const float rat = rattle.process(rng.bipolar() * 0.3f + crackle) * 0.5f;
    out[i] = away * (rumble + rat) * std::min(1.0f, t / 0.05f);
  }
  mixInto(out, thud(rng, 85.0f, 48.0f, 0.16f, 1.0f), sampleCount(drop), 0.45f);
  mixInto(out, thud(rng, 70.0f, 45.0f, 0.1f, 1.0f), sampleCount(drop + 0.16f), 0.15f);
  return withRoom(out, 0.5f, 0.6f, 0.12f);
}

// A crowd: a bed of voices, many single shouts (or, with `whoops`, only a few climbing ones),
// clapping, and the odd whistle.
Buffer cheers(std::uint64_t seed, float length, int voices, int clappers, int whistles, float clapStart, bool whoops) {
  Rng rng(seed);
  Buffer out(sampleCount(length), 0.0f);
  {
    BrownNoise brown;
    Biquad f1 = Biquad::bandpass(650.0f, 1.2f), f2 = Biquad::bandpass(1400.0f, 1.5f);
    OnePole swell(3.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const float t = static_cast<float>(i) * kDt;
      const float env = std::min(1.0f, t / 0.25f) * std::exp(-std::max(0.0f, t - 0.5f) / (length * 0.45f));
      const float n = rng.bipolar() * 0.6f + brown.next(rng);
      out[i] +=
          env * (0.7f + 0.3f * swell.process(rng.bipolar() * 20.0f)) * (f1.process(n) + 0.6f * f2.process(n)) * 0.35f;
    }
  }
  for (int v = 0; v < voices; ++v) {
    const bool high = whoops || rng.chance(0.45f);
    const float pitch = high ? rng.range(220.0f, 340.0f) : rng.range(105.0f, 190.0f);
    const float start = rng.range(0.0f, 0.45f) + (v > voices * 2 / 3 ? rng.range(0.3f, 0.8f) : 0.0f);
    // Whoops climb; a crowd mixes whoops, falling "yeah"s and short "hey"s.
    const float kind = whoops ? 0.0f : rng.uniform();
    const float dur = kind < 0.8f ? rng.range(0.6f, 1.4f) : rng.range(0.3f, 0.5f);
    const float rise = kind < 0.4f ? rng.range(0.5f, 1.0f) : (kind < 0.8f ? -rng.range(0.3f, 0.6f) : -0.2f);
    if (start + dur > length) continue;
    mixInto(out, cheerVoice(rng, pitch, dur, rise, 1.0f), sampleCount(start),
            rng.range(0.25f, 0.6f) * (whoops ? 0.7f : 1.0f));
  }
  for (int c = 0; c < clappers; ++c) {
    float t = clapStart + rng.range(0.0f, 0.3f);
    const float period = rng.range(0.13f, 0.2f);
    const float stop = length - rng.range(0.1f, 0.6f);
    const float loud = rng.range(0.3f, 0.7f);
    for (; t < stop; t += period * rng.range(0.92f, 1.08f)) {
      const float fade = std::min(1.0f, (t - clapStart) / 0.2f) * std::exp(-std::max(0.0f, t - 1.0f) / 1.2f);
      mixInto(out, clap(rng, 1.0f), sampleCount(t), loud * fade);
    }
  }
  for (int w = 0; w < whistles; ++w) {
    mixInto(out, whistle(rng, rng.range(0.45f, 0.7f), 1.0f), sampleCount(rng.range(0.2f, 0.9f)), 0.35f);
  }
  out.resize(sampleCount(length));
  Buffer wet = withRoom(out, 0.55f, 0.5f, 0.22f);
  wet.resize(sampleCount(length + 0.2));
  return wet;
}

// A cheerful sting: a quick climb up an F major arpeggio on bells and piano, a final chord with
// a drum hit, and sparkles over it.
Buffer outroJingle() {
  Rng rng(41);
  Buffer out(sampleCount(3.1), 0.0f);
  const float step = 0.095f;
  const float notes[] = {65, 69, 72, 77, 81};
  for (int i = 0; i < 5; ++i) {
    const std::size_t at = sampleCount(step * static_cast<float>(i));
    mixInto(out, bell(notes[i], 0.8f, 0.6f), at, 0.35f);
    mixInto(out, electricPiano(notes[i] - 12, 0.8f, 0.2f), at, 0.35f);
  }
  const std::size_t hit = sampleCount(step * 5.0f + 0.05f);
  for (float n : {53.0f, 60.0f, 65.0f, 69.0f, 72.0f, 77.0f}) mixInto(out, electricPiano(n, 0.9f, 1.8f), hit, 0.22f);
  mixInto(out, bass(41, 1.0f, 1.6f), hit, 0.5f);
  mixInto(out, kick(1.0f), hit, 0.6f);
  mixInto(out, crash(rng, 1.0f), hit, 0.35f);
  for (int i = 0; i < 9; ++i) {
    const float pent[] = {77, 79, 81, 84, 86, 89, 91, 93};
    mixInto(out, bell(pent[rng.irange(0, 8)], 0.6f, 0.5f), hit + sampleCount(0.12f + 0.11f * static_cast<float>(i)),
            0.16f * (1.0f - static_cast<float>(i) / 10.0f));
  }
  out.resize(sampleCount(3.1));
  Buffer wet = withRoom(out, 0.6f, 0.4f, 0.25f);
  wet.resize(sampleCount(3.2));
  return wet;
}

// Two seconds of a ball rolling on wood, seamless as a loop: a low rumble, the once-a-turn
// thump of the finger holes, a little hiss; every modulation repeats a whole number of times
// in the loop and the noise is cross-faded across the join.
Buffer ballRolling() {
  Rng rng(51);
  const std::size_t n = sampleCount(2.0), fade = sampleCount(0.25), warm = sampleCount(0.3);
  Buffer raw(warm + n + fade);
  BrownNoise brown;
  Biquad body = Biquad::bandpass(75.0f, 2.0f), low = Biquad::lowpass(260.0f, 0.7f);
  Biquad hiss = Biquad::bandpass(2800.0f, 0.8f), wood = Biquad::bandpass(480.0f, 2.5f);
  for (float& v : raw) {
    const float b = brown.next(rng);
    const float w = rng.bipolar();
    v = body.process(b) * 2.2f + low.process(b) * 1.0f + wood.process(w) * 0.12f + hiss.process(w) * 0.03f;
  }
  Buffer loop(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = raw[warm + i];
    if (i < fade) {
      const float a = kPi * 0.5f * static_cast<float>(i) / static_cast<float>(fade);
      loop[i] = x * std::sin(a) + raw[warm + n + i] * std::cos(a);
    } else {
      loop[i] = x;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float phase = static_cast<float>(i) / static_cast<float>(n);  // 0..1 over the loop
    const float turn = 0.88f + 0.12f * std::sin(kTau * 18.0f * phase);  // 9 turns a second
    const float drift = 0.9f + 0.07f * std::sin(kTau * phase) + 0.03f * std::sin(kTau * 3.0f * phase + 1.0f);
    loop[i] *= turn * drift;
  }
  return loop;
}

}  // namespace

void addSoundJobs(std::vector<Job>& jobs) {
  jobs.push_back({"click and swoosh", 1, [](Output& out) {
                    save(out, buttonClick(), "buttonClick", 0.005f);
                    save(out, swoosh(), "swoosh1");
                  }});
  jobs.push_back({"strikes", 3, [](Output& out) {
                    save(out, strike(61, 1.3f, 46), "strike1", 0.1f);
                    save(out, strike(62, 1.45f, 58), "strike2", 0.1f);
                    save(out, strike(63, 1.2f, 38), "strike3", 0.1f);
                  }});
  jobs.push_back({"pins and gutter", 2, [](Output& out) {
                    save(out, onePinFall(), "onePinFall1", 0.1f);
                    save(out, gutterball(), "gutterball1", 0.15f);
                  }});
  for (int i = 1; i <= 3; ++i) {
    jobs.push_back(
        {"strike cheers " + std::to_string(i), 4, [i](Output& out) {
           save(out, cheers(70 + static_cast<std::uint64_t>(i), 2.5f, 22 + 4 * i, 16 + 2 * i, i - 1, 0.25f, false),
                "strikeCheers" + std::to_string(i), 0.5f);
         }});
  }
  jobs.push_back({"spare cheers", 3,
                  [](Output& out) { save(out, cheers(80, 2.0f, 4, 9, 0, 0.1f, true), "spareCheers1", 0.45f); }});
  jobs.push_back({"jingle", 2, [](Output& out) { save(out, outroJingle(), "keglaro3-music3-outro-sounds", 0.4f); }});
  jobs.push_back({"ball rolling", 1, [](Output& out) {
                    Buffer loop = ballRolling();
                    finishLoop(loop);
                    writeWav(out.file("Sounds/ballRolling", ".wav"), loop);
                  }});
}

}  // namespace kg::assetgen
