// The music (Musics/..., stereo Ogg Vorbis): "184", a relaxed, swung lounge-funk loop in F major
// (drums, bass, electric piano, vibraphone melody; intro, A, B, A, turnaround; 32 bars at 104
// beats a minute, about 74 s, seamless when repeated), and "keglaro3-music3-outro", a short
// closing phrase that settles on the home chord.
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "Instruments.h"
#include "Output.h"
#include "Synth.h"

namespace kg::assetgen {

namespace {

// ---- harmony --------------------------------------------------------------------------------

enum class Chord { F, Dm, Gm, C7, C7sus, Bb, Am, D7 };

struct Voicing {
  int root;                 // the bass note, MIDI
  std::array<int, 4> keys;  // the piano's voicing, MIDI
};

Voicing voicing(Chord c) {
  switch (c) {
    case Chord::F:
      return {41, {57, 60, 64, 67}};  // Fmaj9: A C E G
    case Chord::Dm:
      return {38, {53, 57, 60, 64}};  // Dm9: F A C E
    case Chord::Gm:
      return {43, {58, 62, 65, 69}};  // Gm9: Bb D F A
    case Chord::C7:
      return {36, {58, 62, 64, 69}};  // C13: Bb D E A
    case Chord::C7sus:
      return {36, {58, 62, 65, 67}};  // C9sus4: Bb D F G
    case Chord::Bb:
      return {46, {57, 60, 62, 65}};  // Bbmaj9: A C D F
    case Chord::Am:
      return {45, {55, 59, 60, 64}};  // Am9: G B C E
    case Chord::D7:
      return {38, {54, 60, 64, 69}};  // D9: F# C E A
  }
  return {41, {57, 60, 64, 67}};
}

struct Note {
  double beat;  // within the bar
  double length;
  int midi;
};

// ---- the arranger: notes placed on a swung grid into a stereo mix with two effect sends --------

class Arranger {
 public:
  Arranger(double bpm, double swing, double seconds)
      : secondsPerBeat_(60.0 / bpm),
        swing_(swing),
        left_(sampleCount(seconds), 0.0f),
        right_(left_.size(), 0.0f),
        reverbSend_(left_.size(), 0.0f),
        delaySend_(left_.size(), 0.0f) {}

  /// Beat (from the start of the piece) to seconds, the off-beat eighths pushed late.
  double seconds(double beat) const {
    const double whole = std::floor(beat), f = beat - whole;
    const double swung = f < 0.5 ? f / 0.5 * swing_ : swing_ + (f - 0.5) / 0.5 * (1.0 - swing_);
    return (whole + swung) * secondsPerBeat_;
  }
  double beatSeconds() const { return secondsPerBeat_; }

  /// Mixes `note` in at `beat` (plus `nudge` seconds), panned -1 (left) .. 1 (right).
  void place(const Buffer& note, double beat, float gain, float pan, float reverb, float delay, double nudge = 0.0) {
    const std::size_t at = sampleCount(std::max(0.0, seconds(beat) + nudge));
    const float angle = (pan + 1.0f) * kPi * 0.25f;
    const float gl = gain * std::cos(angle) * 1.41f, gr = gain * std::sin(angle) * 1.41f;
    grow(at + note.size());
    for (std::size_t i = 0; i < note.size(); ++i) {
      const float v = note[i];
      left_[at + i] += v * gl;
      right_[at + i] += v * gr;
      reverbSend_[at + i] += v * gain * reverb;
      delaySend_[at + i] += v * gain * delay;
    }
  }

  /// Runs the sends through a ping-pong delay (`delayBeats` long) and a room, and returns the
  /// mix. With `loopSamples` set, everything that rings past the end is folded back onto the
  /// start, so the piece repeats without a seam.
  void mixdown(Buffer& left, Buffer& right, double delayBeats, float reverbSize, std::size_t loopSamples) {
    const std::size_t tail = sampleCount(5.0);
    grow(left_.size() + tail);
    const std::size_t n = left_.size();
    const std::size_t d = sampleCount(seconds(delayBeats) - seconds(0));
    std::vector<float> dl(d, 0.0f), dr(d, 0.0f);
    std::size_t pos = 0;
    Reverb room(reverbSize, 0.45f);
    OnePole delayTone(3500.0f), delayTone2(3500.0f);
    for (std::size_t i = 0; i < n; ++i) {
      // Ping-pong: the left echo feeds the right and back, darker each time.
      const float outL = dl[pos], outR = dr[pos];
      dl[pos] = delayTone.process(delaySend_[i] + outR * 0.42f);
      dr[pos] = delayTone2.process(outL * 0.42f);
      if (++pos == d) pos = 0;
      float wl = 0, wr = 0;
      room.process(reverbSend_[i] + (outL + outR) * 0.3f, wl, wr);
      left_[i] += outL * 0.5f + wl * 2.0f;
      right_[i] += outR * 0.5f + wr * 2.0f;
    }
    left = left_;
    right = right_;
    if (loopSamples > 0) {
      for (std::size_t i = loopSamples; i < n; ++i) {
        left[i % loopSamples] += left_[i];
        right[i % loopSamples] += right_[i];
      }
      left.resize(loopSamples);
      right.resize(loopSamples);
    }
  }

 private:
  void grow(std::size_t size) {
    if (left_.size() >= size) return;
    left_.resize(size, 0.0f);
    right_.resize(size, 0.0f);
    reverbSend_.resize(size, 0.0f);
    delaySend_.resize(size, 0.0f);
  }

  double secondsPerBeat_;
  double swing_;
  Buffer left_, right_, reverbSend_, delaySend_;
};

// ---- parts ----------------------------------------------------------------------------------

struct Bar {
  std::vector<Chord> chords;  // one or two (then two beats each)
};

void drumsBar(Arranger& a, Rng& rng, double bar, int style, bool fill, bool crashFirst) {
  const double b0 = bar * 4.0;
  auto hit = [&](const Buffer& s, double step, float gain, float pan) {
    a.place(s, b0 + step / 4.0, gain * rng.range(0.9f, 1.1f), pan, 0.12f, 0.0f, rng.range(-0.004f, 0.004f));
  };
  if (crashFirst) a.place(crash(rng, 1.0f), b0, 0.22f, 0.35f, 0.3f, 0.0f);
  // Hats on the eighths, the off-beats leaning; an open hat closing each four bars.
  for (int s = 0; s < 16; s += 2) {
    const bool open = style >= 1 && s == 14 && static_cast<int>(bar) % 4 == 3;
    hit(hiHat(rng, 1.0f, open), s, (s % 4 == 2 ? 0.26f : 0.17f) * (style == 0 ? 0.8f : 1.0f), 0.3f);
  }
  if (style >= 1) {
    for (int s : {3, 11}) hit(hiHat(rng, 1.0f, false), s, 0.06f, 0.3f);
  }
  if (style == 0) {  // the intro: hats, a rim tick on four, a soft kick from the third bar
    hit(snare(rng, 0.5f), 12, 0.12f, -0.1f);
    if (static_cast<int>(bar) % 4 >= 2) hit(kick(1.0f), 0, 0.6f, 0.0f);
    return;
  }
  for (int s : {0, 7, 8}) hit(kick(1.0f), s, s == 0 ? 0.95f : 0.75f, 0.0f);
  if (static_cast<int>(bar) % 2 == 1) hit(kick(1.0f), 14, 0.6f, 0.0f);
  if (!fill) {
    hit(snare(rng, 1.0f), 4, 0.5f, -0.08f);
    hit(snare(rng, 1.0f), 12, 0.5f, -0.08f);
    for (int s : {7, 10, 15}) hit(snare(rng, 0.4f), s, 0.08f, -0.08f);  // ghost notes
  } else {
    hit(snare(rng, 1.0f), 4, 0.5f, -0.08f);
    for (int s = 8; s < 16; ++s)
      hit(snare(rng, 0.8f), s, 0.16f + 0.04f * static_cast<float>(s - 8), (s % 2) ? 0.2f : -0.3f);
  }
  if (style == 2) {  // the B section: a shaker on the sixteenths
    for (int s = 0; s < 16; ++s) hit(shaker(rng, 1.0f), s, s % 2 ? 0.06f : 0.1f, -0.45f);
  }
}

int nearestAbove(int pitchClassOf, int low) {
  int n = low;
  while ((n % 12 + 12) % 12 != (pitchClassOf % 12 + 12) % 12) ++n;
  return n;
}

void bassBar(Arranger& a, Rng& rng, double bar, const Bar& b, Chord next, int style) {
  const double b0 = bar * 4.0;
  const int nextRoot = voicing(next).root;
  const int approach = nextRoot - 1;
  auto play = [&](double beat, double len, int midi, float vel) {
    a.place(bass(static_cast<float>(midi), vel, len * a.beatSeconds()), b0 + beat, 0.8f * vel, 0.0f, 0.03f, 0.0f,
            rng.range(-0.003f, 0.003f));
  };
  if (style < 0) return;  // tacet
  const int r = voicing(b.chords[0]).root;
  if (style == 0) {  // the intro: long roots
    play(0, 3.6, r, 0.8f);
    return;
  }
  if (b.chords.size() == 2) {
    const int r2 = voicing(b.chords[1]).root;
    play(0, 0.9, r, 0.95f);
    play(1.5, 0.4, r + 7, 0.7f);
    play(2, 0.9, r2, 0.9f);
    play(3.5, 0.4, nearestAbove(approach, 35), 0.75f);
    return;
  }
  if (static_cast<int>(bar) % 2 == 0) {
    play(0, 1.0, r, 1.0f);
    play(1.5, 0.4, r, 0.7f);
    play(2.0, 0.5, r + 7, 0.85f);
    play(3.0, 0.4, r + 12, 0.7f);
    play(3.5, 0.4, nearestAbove(approach, 35), 0.75f);
  } else {
    play(0, 0.7, r, 1.0f);
    play(0.75, 0.2, r, 0.55f);
    play(1.5, 0.4, r + 12, 0.75f);
    play(2.5, 0.4, r + 7, 0.8f);
    play(3.0, 0.5, r, 0.85f);
    play(3.5, 0.4, nearestAbove(approach, 35), 0.7f);
  }
}

void pianoBar(Arranger& a, Rng& rng, double bar, const Bar& b, int style) {
  const double b0 = bar * 4.0;
  auto chord = [&](Chord c, double beat, double len, float vel) {
    const Voicing v = voicing(c);
    for (std::size_t k = 0; k < v.keys.size(); ++k) {
      const float pan = (k % 2 == 0 ? -0.45f : 0.05f);
      const double strum = 0.004 * static_cast<double>(k) + rng.range(0.0f, 0.004f);
      a.place(electricPiano(static_cast<float>(v.keys[k]), vel * rng.range(0.9f, 1.05f), len * a.beatSeconds()),
              b0 + beat, 0.15f, pan, 0.25f, 0.05f, strum);
    }
  };
  if (style == 0) {
    chord(b.chords[0], 0, 3.8, 0.6f);
    return;
  }
  if (b.chords.size() == 2) {
    chord(b.chords[0], 0, 1.8, 0.7f);
    chord(b.chords[1], 2, 1.7, 0.65f);
    return;
  }
  if (static_cast<int>(bar) % 2 == 0) {
    chord(b.chords[0], 0, 1.4, 0.72f);
    chord(b.chords[0], 1.5, 0.45, 0.5f);
    chord(b.chords[0], 2.5, 1.3, 0.62f);
  } else {
    chord(b.chords[0], 0, 2.0, 0.68f);
    chord(b.chords[0], 2.5, 0.4, 0.5f);
    chord(b.chords[0], 3.5, 0.5, 0.55f);
  }
}

// A diatonic third below in F major, for the harmony line.
int thirdBelow(int midi) {
  static const std::array<int, 7> scale = {5, 7, 9, 10, 0, 2, 4};
  const int pc = midi % 12;
  for (std::size_t i = 0; i < scale.size(); ++i) {
    if (scale[i] == pc) {
      const int target = scale[(i + 5) % 7];
      int n = midi - 1;
      while (n % 12 != target) --n;
      return n;
    }
  }
  return midi - 4;
}

void melody(Arranger& a, Rng& rng, double bar, const std::vector<Note>& notes, bool harmony, float gain) {
  for (const Note& n : notes) {
    const double beat = bar * 4.0 + n.beat;
    const float vel = rng.range(0.8f, 1.0f);
    a.place(vibraphone(static_cast<float>(n.midi), vel, n.length * a.beatSeconds()), beat, gain, 0.15f, 0.35f, 0.28f,
            rng.range(-0.006f, 0.006f));
    if (harmony) {
      a.place(vibraphone(static_cast<float>(thirdBelow(n.midi)), vel * 0.8f, n.length * a.beatSeconds()), beat,
              gain * 0.5f, -0.3f, 0.35f, 0.2f, 0.008);
    }
  }
}

// The melody of the A section, bar by bar.
const std::vector<std::vector<Note>>& tuneA() {
  static const std::vector<std::vector<Note>> t = {
      {{0.5, 0.5, 72}, {1, 0.5, 69}, {1.5, 1, 72}, {3, 0.5, 74}, {3.5, 0.5, 76}},
      {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 69}},
      {{0, 0.5, 70}, {0.5, 0.5, 74}, {1, 1, 77}, {2, 0.5, 76}, {2.5, 0.5, 74}, {3, 1, 72}},
      {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 2, 72}},
      {{0.5, 0.5, 72}, {1, 0.5, 69}, {1.5, 1, 72}, {3, 0.5, 77}, {3.5, 0.5, 79}},
      {{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 1, 77}, {3, 1, 74}},
      {{0, 1, 74}, {1, 0.5, 72}, {1.5, 0.5, 70}, {2, 1, 69}, {3, 1, 65}},
      {{0, 1, 67}, {1, 1, 70}, {2, 2, 76}},
  };
  return t;
}

const std::vector<std::vector<Note>>& tuneB() {
  static const std::vector<std::vector<Note>> t = {
      {{0, 2, 74}, {2, 1, 77}, {3, 1, 81}},
      {{0, 2, 79}, {2, 1, 76}, {3, 1, 72}},
      {{0, 1.5, 74}, {1.5, 0.5, 77}, {2, 1, 69}, {3, 1, 70}},
      {{0, 3, 69}, {3, 0.5, 72}, {3.5, 0.5, 74}},
      {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 77}},
      {{0, 1, 76}, {1, 1, 72}, {2, 1.5, 78}, {3.5, 0.5, 81}},
      {{0, 2, 79}, {2, 1, 77}, {3, 1, 74}},
      {{0, 1, 76}, {1, 1, 79}, {2, 2, 82}},
  };
  return t;
}

void backgroundTrack(Output& out) {
  using C = Chord;
  const std::vector<Bar> intro = {{{C::F}}, {{C::Dm}}, {{C::Gm}}, {{C::C7}}};
  const std::vector<Bar> a = {{{C::F}}, {{C::Dm}}, {{C::Gm}}, {{C::C7}},
                              {{C::F}}, {{C::Dm}}, {{C::Bb}}, {{C::C7sus, C::C7}}};
  const std::vector<Bar> b = {{{C::Bb}}, {{C::Am}},        {{C::Gm}}, {{C::F}},
                              {{C::Bb}}, {{C::Am, C::D7}}, {{C::Gm}}, {{C::C7}}};
  struct Section {
    const std::vector<Bar>* bars;
    int drumStyle;
    int tune;  // 0 none, 1 A, 2 B, 3 A with harmony, 4 the turnaround's fragments
  };
  const std::vector<Section> form = {{&intro, 0, 0}, {&a, 1, 1}, {&b, 2, 2}, {&a, 1, 3}, {&intro, 1, 4}};
  std::vector<Bar> bars;
  std::vector<int> drumStyle, tune, barInSection;
  std::vector<bool> sectionStart, sectionEnd;
  for (const Section& s : form) {
    for (std::size_t i = 0; i < s.bars->size(); ++i) {
      bars.push_back((*s.bars)[i]);
      drumStyle.push_back(s.drumStyle);
      tune.push_back(s.tune);
      barInSection.push_back(static_cast<int>(i));
      sectionStart.push_back(i == 0);
      sectionEnd.push_back(i + 1 == s.bars->size());
    }
  }
  constexpr double kBpm = 104.0;
  const std::size_t loopSamples = sampleCount(static_cast<double>(bars.size()) * 4.0 * 60.0 / kBpm);
  Arranger arr(kBpm, 0.6, static_cast<double>(loopSamples) / kSampleRate);
  Rng rng(184);
  const std::vector<std::vector<Note>> fragments = {
      {{0, 2, 72}, {2, 2, 69}}, {{0, 3.5, 74}}, {{0, 2, 70}, {2, 2, 74}}, {{0, 3, 76}}};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double bar = static_cast<double>(i);
    const Chord next = bars[(i + 1) % bars.size()].chords[0];
    const bool fill = sectionEnd[i] && drumStyle[i] != 0;
    drumsBar(arr, rng, bar, drumStyle[i], fill, sectionStart[i] && i > 0);
    bassBar(arr, rng, bar, bars[i], next, drumStyle[i] == 0 && barInSection[i] < 2 && i < 4 ? -1 : drumStyle[i]);
    pianoBar(arr, rng, bar, bars[i], drumStyle[i] == 0 ? 0 : 1);
    const std::size_t k = static_cast<std::size_t>(barInSection[i]);
    switch (tune[i]) {
      case 1:
        melody(arr, rng, bar, tuneA()[k], false, 0.42f);
        break;
      case 2:
        melody(arr, rng, bar, tuneB()[k], false, 0.42f);
        break;
      case 3:
        melody(arr, rng, bar, tuneA()[k], true, 0.4f);
        break;
      case 4:
        melody(arr, rng, bar, fragments[k], false, 0.3f);
        break;
      default:
        break;
    }
  }
  // The loop comes round to the top with a crash, as a new chorus would.
  arr.place(crash(rng, 1.0f), static_cast<double>(bars.size()) * 4.0, 0.2f, 0.35f, 0.3f, 0.0f);
  Buffer left, right;
  arr.mixdown(left, right, 0.75, 0.55f, loopSamples);
  finishStereo(left, right, -1.0f);
  writeOgg(out.file("Musics/184", ".ogg"), left, right, 0.4f, 184u, "184");
}

void closingTune(Output& out) {
  using C = Chord;
  constexpr double kBpm = 112.0;
  Arranger arr(kBpm, 0.58, 9.0);
  Rng rng(185);
  const std::vector<Bar> bars = {{{C::Bb}}, {{C::Am, C::D7}}, {{C::Gm, C::C7}}};
  const std::vector<std::vector<Note>> tune = {
      {{0, 1.5, 77}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 69}},
      {{0, 1, 72}, {1, 1, 67}, {2, 1, 69}, {3, 1, 66}},
      {{0, 1, 70}, {1, 1, 67}, {2, 1, 64}, {3, 1, 67}},
  };
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double bar = static_cast<double>(i);
    drumsBar(arr, rng, bar, 1, i == 2, i == 0);
    bassBar(arr, rng, bar, bars[i], C::F, 1);
    pianoBar(arr, rng, bar, bars[i], 1);
    melody(arr, rng, bar, tune[i], i == 2, 0.42f);
  }
  // The home chord, rolled up the keys, held while it rings out.
  const double end = 12.0;
  for (int k = 0; k < 6; ++k) {
    const int notes[] = {53, 57, 60, 64, 67, 72};
    arr.place(electricPiano(static_cast<float>(notes[k]), 0.75f, 2.6), end, 0.2f, k % 2 ? 0.3f : -0.3f, 0.35f, 0.05f,
              0.03 * k);
  }
  arr.place(vibraphone(77, 0.9f, 2.6f), end, 0.42f, 0.15f, 0.4f, 0.3f);
  arr.place(vibraphone(72, 0.7f, 2.6f), end, 0.2f, -0.3f, 0.4f, 0.2f, 0.01);
  arr.place(bass(29 + 12, 1.0f, 2.4f), end, 0.5f, 0.0f, 0.03f, 0.0f);
  arr.place(kick(1.0f), end, 0.9f, 0.0f, 0.1f, 0.0f);
  arr.place(crash(rng, 1.0f), end, 0.25f, 0.35f, 0.3f, 0.0f);
  Buffer left, right;
  arr.mixdown(left, right, 0.75, 0.5f, 0);
  const std::size_t length = sampleCount(8.5), fade = sampleCount(1.5);
  left.resize(length);
  right.resize(length);
  for (std::size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    left[length - 1 - i] *= g * g;
    right[length - 1 - i] *= g * g;
  }
  finishStereo(left, right, -1.0f);
  writeOgg(out.file("Musics/keglaro3-music3-outro", ".ogg"), left, right, 0.4f, 186u, "keglaro3-music3-outro");
}

}  // namespace

void addMusicJobs(std::vector<Job>& jobs) {
  jobs.push_back({"music 184", 100, backgroundTrack});
  jobs.push_back({"closing tune", 20, closingTune});
}

}  // namespace kg::assetgen
