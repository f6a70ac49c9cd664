#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/MixerBackend.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "tools/assetgen/Audio.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit PCM WAV of a 440 Hz tone.
std::string toneWav(double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * kg::assetgen::kSampleRate);
  kg::assetgen::Buffer samples(frames);
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = static_cast<float>(0.3 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / kg::assetgen::kSampleRate));
  return kg::assetgen::wavBytes(samples);
}

// Every test opens the real mixer on SDL's dummy driver, which consumes sound in real time.
class MixerTest : public testing::Test {
 protected:
  void SetUp() override {
    kg::setLogLevel(kg::LogLevel::Error);
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) oldDriver = old;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::create_directories(dir / "Sounds");
    std::ofstream(dir / "Sounds/beep.wav", std::ios::binary) << toneWav(0.3);
    std::ofstream(dir / "Sounds/long.wav", std::ios::binary) << toneWav(3.0);
  }
  void TearDown() override {
    fs::remove_all(dir);
    if (oldDriver.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
    }
    kg::setLogLevel(kg::LogLevel::Info);
  }

  std::unique_ptr<kg::Audio> openMixer() {
    auto audio = std::make_unique<kg::Audio>(resources, nullptr, std::make_unique<kg::MixerBackend>());
    EXPECT_STREQ(audio->backend().name(), "SDL2_mixer") << "the dummy driver must open";
    return audio;
  }

  // Frames of 10 ms of real time until `voice` has stopped, for at most `maxSeconds`.
  static bool waitForEnd(kg::Audio& audio, kg::VoiceId voice, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += 0.01) {
      if (!audio.isPlaying(voice)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      audio.update(0.01f);
    }
    return !audio.isPlaying(voice);
  }

  std::string oldDriver;
  fs::path dir = fs::temp_directory_path() /
                 ("keglaro_mixer_" + std::to_string(::getpid()) + "_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  kg::Resources resources{dir.string(), dir.string()};
};

TEST_F(MixerTest, OneShotPlaysOnTheDeviceThenEndsAndFreesItsChannel) {
  auto audio = openMixer();
  ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
  kg::AudioClip* beep = audio->loadClip("Sounds/beep");
  const kg::VoiceId first = audio->play(*beep, 0.8f, false);
  EXPECT_TRUE(audio->isPlaying(first));
  EXPECT_TRUE(waitForEnd(*audio, first, 2.0)) << "a 0.3 s clip still plays after 2 s";
  EXPECT_EQ(audio->voiceCount(), 0u);

  // The next voice takes the freed channel; the ended voice must not inherit its playing.
  const kg::VoiceId second = audio->play(*beep, 0.8f, false);
  EXPECT_TRUE(audio->backend().isPlaying(second));
  EXPECT_FALSE(audio->backend().isPlaying(first));
}

TEST_F(MixerTest, LoopingVoicePlaysPastItsClipUntilStopped) {
  auto audio = openMixer();
  ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
  kg::AudioClip* beep = audio->loadClip("Sounds/beep");
  const kg::VoiceId loop = audio->play(*beep, 0.5f, true);
  const kg::VoiceId once = audio->play(*beep, 0.5f, false);
  EXPECT_TRUE(waitForEnd(*audio, once, 2.0));
  // Twice the clip's length has gone by now, and the loop goes on.
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio->update(0.01f);
  }
  EXPECT_TRUE(audio->isPlaying(loop));
  audio->stop(loop);
  EXPECT_FALSE(audio->isPlaying(loop));
  EXPECT_FALSE(audio->backend().isPlaying(loop));
}

TEST_F(MixerTest, OverlappingOneShotsEachKeepTheirOwnChannel) {
  auto audio = openMixer();
  ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
  kg::AudioClip* clip = audio->loadClip("Sounds/long");
  const kg::VoiceId a = audio->play(*clip, 1.0f, false);
  const kg::VoiceId b = audio->play(*clip, 0.3f, false);
  const kg::VoiceId c = audio->play(*clip, 0.6f, false);
  const kg::AudioBackend& mixer = audio->backend();
  EXPECT_TRUE(mixer.isPlaying(a) && mixer.isPlaying(b) && mixer.isPlaying(c));

  audio->stop(b);
  const kg::VoiceId d = audio->play(*clip, 1.0f, false);  // reuses b's channel
  EXPECT_FALSE(mixer.isPlaying(b));
  EXPECT_TRUE(mixer.isPlaying(a) && mixer.isPlaying(c) && mixer.isPlaying(d));
  audio->stopAll();
  EXPECT_FALSE(mixer.isPlaying(a) || mixer.isPlaying(c) || mixer.isPlaying(d));
}

TEST_F(MixerTest, FullMixerCutsTheOldestOneShotAndKeepsTheLoop) {
  auto audio = openMixer();
  ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
  kg::AudioClip* clip = audio->loadClip("Sounds/long");
  const kg::VoiceId music = audio->play(*clip, 0.5f, true);
  std::vector<kg::VoiceId> shots;
  for (int i = 0; i < kg::MixerBackend::kChannels; ++i) shots.push_back(audio->play(*clip, 0.2f, false));
  const kg::AudioBackend& mixer = audio->backend();
  EXPECT_TRUE(mixer.isPlaying(music));
  EXPECT_FALSE(mixer.isPlaying(shots.front())) << "the oldest one-shot makes room";
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_TRUE(mixer.isPlaying(shots[i])) << "one-shot " << i;
}

TEST_F(MixerTest, MusicStreamsOneTrackAtATimeBesideTheSounds) {
  fs::create_directories(dir / "Musics");
  std::ofstream(dir / "Musics/first.wav", std::ios::binary) << toneWav(3.0);
  std::ofstream(dir / "Musics/second.wav", std::ios::binary) << toneWav(0.3);
  auto audio = openMixer();
  ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
  const kg::AudioBackend& mixer = audio->backend();
  kg::AudioClip* beep = audio->loadClip("Sounds/beep");  // decoded on the worker from here
  const kg::VoiceId first = audio->play(*audio->loadClip("Musics/first"), 0.5f, true);
  const kg::VoiceId shot = audio->play(*beep, 1.0f, false);
  EXPECT_TRUE(mixer.isPlaying(first));
  EXPECT_TRUE(mixer.isPlaying(shot)) << "a sound plays over the music";
  audio->setVolume(first, 0.2f);
  EXPECT_TRUE(mixer.isPlaying(first));
  // The next track takes the music's place.
  const kg::VoiceId second = audio->play(*audio->loadClip("Musics/second"), 0.5f, false);
  EXPECT_FALSE(mixer.isPlaying(first));
  EXPECT_TRUE(mixer.isPlaying(second));
  EXPECT_TRUE(waitForEnd(*audio, second, 2.0)) << "a 0.3 s track played once still plays after 2 s";
  EXPECT_FALSE(mixer.isPlaying(second));
  const kg::VoiceId again = audio->play(*audio->loadClip("Musics/first"), 0.5f, true);
  EXPECT_TRUE(mixer.isPlaying(again));
  audio->stop(again);
  EXPECT_FALSE(mixer.isPlaying(again));
}

// Sounds are decoded off the main thread to the device's format, whatever the file holds,
// while the music streams.
TEST_F(MixerTest, SoundsOfEveryKindOfFileAreDecodedAndPlayBesideTheMusic) {
  fs::create_directories(dir / "Musics");
  std::ofstream(dir / "Musics/track.wav", std::ios::binary) << toneWav(3.0);
  const auto tone = [](double seconds, int rate, int channels) {
    kg::assetgen::Buffer samples(static_cast<std::size_t>(seconds * rate) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * static_cast<float>(std::sin(0.05 * double(i)));
    return samples;
  };
  std::ofstream(dir / "Sounds/low.wav", std::ios::binary) << kg::assetgen::wavBytes(tone(0.3, 22050, 1), {22050, 1, 16});
  std::ofstream(dir / "Sounds/coarse.wav", std::ios::binary) << kg::assetgen::wavBytes(tone(0.3, 11025, 2), {11025, 2, 8});
  const kg::assetgen::Buffer left = tone(0.3, kg::assetgen::kSampleRate, 1);
  kg::assetgen::writeOgg(dir / "Sounds/vorbis.ogg", left, left, 0.1f, 3u, "test");

  auto audio = openMixer();
  ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
  const kg::VoiceId music = audio->play(*audio->loadClip("Musics/track"), 0.5f, true);
  std::vector<kg::AudioClip*> clips;
  for (const char* path : {"Sounds/low", "Sounds/coarse", "Sounds/vorbis", "Sounds/beep"})
    clips.push_back(audio->loadClip(path));  // each decoding on the worker from here
  for (kg::AudioClip* clip : clips) {
    const auto start = std::chrono::steady_clock::now();
    const kg::VoiceId voice = audio->play(*clip, 1.0f, false);
    EXPECT_TRUE(audio->backend().isPlaying(voice)) << clip->path() << " does not play";
    EXPECT_TRUE(waitForEnd(*audio, voice, 2.0)) << clip->path() << " (0.3 s) still plays after 2 s";
    // Played at the device's rate: not over before its time (a wait is never short).
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.25) << clip->path();
  }
  EXPECT_TRUE(audio->isPlaying(music)) << "the music goes on under the sounds";
}

// What reaches the device when the game ends while a loud tone plays: SDL's file driver
// writes every sample the mixer sends. The tone fades out; a waveform cut short would show
// as one step far larger than the tone's own from one sample to the next.
TEST_F(MixerTest, EndingTheGameFadesTheSoundOutAndTheDeviceOpensAgainAfter) {
  const fs::path out = dir / "device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    auto audio = openMixer();
    ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
    const kg::VoiceId tone = audio->play(*audio->loadClip("Sounds/long"), 1.0f, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(audio->isPlaying(tone));
    audio->shutDown();
    EXPECT_FALSE(audio->isPlaying(tone));
    const kg::VoiceId late = audio->play(*audio->loadClip("Sounds/beep"), 1.0f, false);
    EXPECT_FALSE(audio->backend().isPlaying(late)) << "nothing plays once the game is ending";
  }  // the service goes: the close finishes here
  unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream in(out, std::ios::binary);
  std::vector<std::int16_t> samples;
  for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
  ASSERT_GT(samples.size(), 44100u / 10) << "the device heard the tone";
  int loudest = 0, largestStep = 0;
  for (std::size_t i = 2; i < samples.size(); ++i) {
    loudest = std::max(loudest, std::abs(int(samples[i])));
    largestStep = std::max(largestStep, std::abs(int(samples[i]) - int(samples[i - 2])));  // same side
  }
  EXPECT_GT(loudest, 5000);
  // A 440 Hz tone moves by at most 6 % of its peak in a sample; a cut moves it by up to 100 %.
  EXPECT_LT(largestStep, loudest / 8) << "the sound was cut, not faded";
  EXPECT_EQ(samples.back(), 0) << "the device's last sound is silence";

  // A mixer opened after a game's end in the same process gets a device of its own.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    auto ending = openMixer();
    ending->play(*ending->loadClip("Sounds/long"), 1.0f, true);
    ending->shutDown();
  }
  auto again = openMixer();
  const kg::VoiceId beep = again->play(*again->loadClip("Sounds/beep"), 1.0f, false);
  EXPECT_TRUE(again->isPlaying(beep));
}

// Sounds wait decoded in their own format and are converted for the device when they first
// play. What reaches the device (SDL's file driver writes every sample the mixer sends) is,
// sample for sample, SDL's own conversion of the file to the device's 44.1 kHz stereo.
TEST_F(MixerTest, ASoundReachesTheDeviceExactlyAsConvertedFromItsFile) {
  const fs::path out = dir / "device.raw";
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  struct Case {
    const char* name;
    kg::assetgen::WavFormat format;
  };
  for (const Case& c : {Case{"mono44", {44100, 1, 16}}, Case{"mono22", {22050, 1, 16}}, Case{"stereo8", {11025, 2, 8}}}) {
    SCOPED_TRACE(c.name);
    const std::size_t frames = static_cast<std::size_t>(0.25 * c.format.rate);
    kg::assetgen::Buffer tone(frames * static_cast<std::size_t>(c.format.channels));
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = 0.1f + 0.4f * static_cast<float>(std::sin(0.07 * double(i / c.format.channels) + double(i % 2)));
    const fs::path file = dir / "Sounds" / (std::string(c.name) + ".wav");
    std::ofstream(file, std::ios::binary) << kg::assetgen::wavBytes(tone, c.format);

    // What SDL makes of the file for the device.
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV(file.c_str(), &wav, &buffer, &bytes), nullptr) << SDL_GetError();
    SDL_AudioCVT cvt;
    ASSERT_GE(SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, 2, 44100), 0);
    std::vector<Uint8> converted(buffer, buffer + bytes);
    SDL_FreeWAV(buffer);
    if (cvt.needed) {
      cvt.len = static_cast<int>(converted.size());
      converted.resize(converted.size() * static_cast<std::size_t>(cvt.len_mult));
      cvt.buf = converted.data();
      ASSERT_EQ(SDL_ConvertAudio(&cvt), 0) << SDL_GetError();
      converted.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    std::vector<std::int16_t> expected(converted.size() / 2 / 2 * 2);
    std::memcpy(expected.data(), converted.data(), expected.size() * 2);

    setenv("SDL_AUDIODRIVER", "disk", 1);
    {
      auto audio = openMixer();
      ASSERT_STREQ(audio->backend().name(), "SDL2_mixer");
      kg::AudioClip* clip = audio->loadClip(std::string("Sounds/") + c.name);  // decoded ahead from here
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const kg::VoiceId voice = audio->play(*clip, 1.0f, false);
      EXPECT_TRUE(waitForEnd(*audio, voice, 2.0));
      audio->shutDown();
    }
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> heard;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) heard.push_back(s);
    // The tone starts off silence (0.1 + 0.4 sin 1 on the right), so its first sound lines the two up.
    const auto firstHeard = std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; });
    const auto firstMade = std::find_if(expected.begin(), expected.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(firstMade, expected.end());
    ASSERT_NE(firstHeard, heard.end()) << "the device heard nothing";
    const auto offset = (firstHeard - heard.begin()) - (firstMade - expected.begin());
    ASSERT_GE(offset, 0);
    ASSERT_EQ(offset % 2, 0) << "left and right swapped";
    ASSERT_GE(heard.size(), static_cast<std::size_t>(offset) + expected.size()) << "the sound was cut short";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (heard[static_cast<std::size_t>(offset) + i] != expected[i]) ++differing;
    EXPECT_EQ(differing, 0u) << "of " << expected.size() << " samples";
  }
  unsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(MixerTest, UnknownDriverFallsBackToSilenceWithOneWarning) {
  setenv("SDL_AUDIODRIVER", "keglaro-no-such-driver", 1);
  {
    kg::MixerBackend mixer;
    EXPECT_FALSE(mixer.open());
    EXPECT_FALSE(mixer.openError().empty());
  }
  kg::setLogLevel(kg::LogLevel::Warning);
  testing::internal::CaptureStderr();
  kg::Audio audio(resources, nullptr, std::make_unique<kg::MixerBackend>());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(audio.backend().name(), "silent");
  std::size_t warnings = 0;
  for (std::size_t at = err.find("warning"); at != std::string::npos; at = err.find("warning", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << err;
  EXPECT_NE(err.find("SDL2_mixer"), std::string::npos) << err;

  // The silent stand-in keeps the timing.
  const kg::VoiceId v = audio.play(*audio.loadClip("Sounds/beep"), 1.0f, false);
  EXPECT_TRUE(audio.isPlaying(v));
}

}  // namespace
