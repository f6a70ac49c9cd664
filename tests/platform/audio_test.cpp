/*
 * Checks clip loading, source playback and voice counting against small sound files that each test
 * writes into its own temporary folder. SetUp creates the files and hooks the audio system and
 * resources into the fixture's services before a test adds any source. Tests then advance time
 * with frame(), which steps the scene first and audio second, and compare playing states, voice
 * counts and the events recorded along the way. Expected times are worked out in frames of 1/60 s.
 */
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "support/LittleEndian.h"
#include "tools/assetgen/Audio.h"
#include "platform/resources/SceneLoader.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

using kgtest::put32;

// A silent PCM WAV, with an extra chunk before the data as some writers add.
std::string wavBytes(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames, std::uint16_t bits) {
  // The size after a chunk name counts only what follows it, so 4 covers just the "INFO" that
  // comes next.
  std::string list = "LIST";
  put32(list, 4);
  list += "INFO";
  // One value per channel per frame. The cast comes before the product so that it is computed in
  // size_t, not in 32 bits.
  return kg::assetgen::wavBytes(kg::assetgen::Buffer(std::size_t(frames) * channels, 0.0f),
                                {static_cast<int>(rate), channels, bits}, list);
}

// A real stereo Ogg Vorbis stream of `seconds` of a quiet tone at 44100 Hz, made by the
// generator's own encoder.
std::string oggBytes(double seconds) {
  // Adding 0.5 rounds to the nearest frame: 1.5 s at 44100 Hz gives 66150.
  const auto frames = static_cast<std::size_t>(seconds * kg::assetgen::kSampleRate + 0.5);
  kg::assetgen::Buffer left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) left[i] = right[i] = 0.1f * static_cast<float>(std::sin(0.05 * double(i)));
  // The process id keeps test processes running side by side from overwriting each other's file.
  const fs::path file = fs::temp_directory_path() / ("keglaro-ogg-" + std::to_string(::getpid()) + ".ogg");
  kg::assetgen::writeOgg(file, left, right, 0.1f, 7u, "test");
  std::ifstream in(file, std::ios::binary);
  // istreambuf_iterator reads raw bytes. A formatted istream_iterator would skip those that look
  // like white space and damage the stream.
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(file);
  return bytes;
}

class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    kg::setLogLevel(kg::LogLevel::Error);
    kg::registerAudioTypes();
    fs::create_directories(dir / "Sounds");
    fs::create_directories(dir / "Musics");
    write("Sounds/half.wav", wavBytes(22050, 1, 11025, 16));
    write("Sounds/strike1.wav", wavBytes(44100, 1, 13230, 16));
    write("Sounds/strike2.wav", wavBytes(44100, 2, 22050, 16));
    write("Musics/184.ogg", oggBytes(10.0));
    // The services hold plain pointers to members of this fixture, so they are set before any test
    // creates or loads a source.
    f.services.audio = &audio;
    f.services.resources = &resources;
    f.scene.activateLoadedObjects();  // objects made by hand come alive at once
  }
  // Runs before the members are destroyed, so audio and resources still exist while their folder
  // goes away.
  void TearDown() override { fs::remove_all(dir); }

  // The temporary stream closes at the end of the statement, so the file is complete when write
  // returns. The folder in rel must already exist, as ofstream creates none.
  void write(const std::string& rel, const std::string& bytes) { std::ofstream(dir / rel, std::ios::binary) << bytes; }
  // One frame of the loop as far as sound goes: the scene's hooks, then the audio step.
  void frame() {
    f.frame();
    audio.update(f.clock.unscaledDeltaTime());
  }
  // The texts keep the order in which the events were recorded, so a test can compare a whole
  // sequence.
  std::vector<std::string> logged(const char* kind) const {
    std::vector<std::string> out;
    for (const auto& e : f.events.ofKind(kind)) out.push_back(e.text);
    return out;
  }

  // Process id and test name together make the folder unique. Members are initialised in
  // declaration order, so dir has to come before resources, which reads it.
  fs::path dir = fs::temp_directory_path() /
                 ("keglaro_audio_" + std::to_string(::getpid()) + "_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  kg::Resources resources{dir.string(), dir.string()};
  kg::Audio audio{resources, &f.events};  // declared before the scene goes: see f below
  // Declared last and so destroyed first: the scene and its sources go while audio and resources
  // still exist.
  kgtest::SceneFixture f;
};

TEST_F(AudioTest, ClipFactsComeFromTheFileHeaders) {
  struct Case {
    const char* file;
    std::string bytes;
    float length;
    int frequency;
    int channels;
  };
  // Length is frames divided by rate, whatever the channel count: 55125 / 44100 = 1.25 s in
  // stereo. A file with no frames is still a valid clip, of length 0.
  const std::vector<Case> cases = {
      {"Sounds/mono16", wavBytes(22050, 1, 11025, 16), 0.5f, 22050, 1},
      {"Sounds/stereo16", wavBytes(44100, 2, 55125, 16), 1.25f, 44100, 2},
      {"Sounds/stereo24", wavBytes(48000, 2, 96000, 24), 2.0f, 48000, 2},
      {"Sounds/empty", wavBytes(8000, 1, 0, 16), 0.0f, 8000, 1},
      {"Musics/track", oggBytes(1.5), 1.5f, 44100, 2},
  };
  for (const Case& c : cases) {
    // Clips are asked for without an extension, so the file's own first bytes decide which one it
    // is saved under.
    const std::string ext = c.bytes.starts_with("OggS") ? ".ogg" : ".wav";
    write(std::string(c.file) + ext, c.bytes);
    kg::AudioClip* clip = audio.loadClip(c.file);
    ASSERT_NE(clip, nullptr) << c.file;
    EXPECT_EQ(clip->path(), c.file);
    EXPECT_NEAR(clip->length(), c.length, 1e-6) << c.file;
    EXPECT_EQ(clip->frequency(), c.frequency) << c.file;
    EXPECT_EQ(clip->channels(), c.channels) << c.file;
    EXPECT_EQ(audio.loadClip(c.file), clip) << "clips are cached";
  }
}

TEST_F(AudioTest, MissingOrUnreadableClipsNameTheirPath) {
  write("Sounds/notes.wav", "these are not samples");
  // Keeps 50 bytes of a file whose samples alone take 4410 * 2 = 8820.
  write("Sounds/cut.wav", wavBytes(44100, 1, 4410, 16).substr(0, 50));  // the data cut short
  write("Musics/cut.ogg", oggBytes(1.0).substr(0, 60));
  // Found by fuzzing: a data chunk claiming 4 GB made the loader ask for all of it.
  std::string huge = wavBytes(8000, 2, 50, 8);
  // 50 frames of 2 channels at 1 byte make 100 bytes of samples at the end, and the 4 bytes before
  // them are the chunk's size. None of the new bytes is zero, so replace copies all four and the
  // file keeps its length.
  huge.replace(huge.size() - 100 - 4, 4, "\xc8\xd6\xff\xff");
  write("Sounds/huge.wav", huge);
  // Each path must fail both ways: loadClip throws an error holding the path, tryLoadClip returns
  // null.
  for (const char* path : {"Sounds/nothing", "Sounds/notes", "Sounds/cut", "Musics/cut", "Sounds/huge"}) {
    try {
      audio.loadClip(path);
      ADD_FAILURE() << "expected an error for " << path;
    } catch (const kg::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      if (std::string(path) == "Sounds/huge") {
        EXPECT_NE(std::string(e.what()).find("more than the file holds"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(audio.tryLoadClip(path), nullptr);
  }
  // A scene whose source names a missing clip fails as it loads, naming the clip.
  const std::string scene = R"({"objects": [{"name": "uiSounds",
      "components": [{"type": "AudioSource", "clip": "Sounds/buttonClick"}]}]})";
  try {
    kg::loadSceneText(scene, "test scene", f.scene);
    ADD_FAILURE() << "expected an error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Sounds/buttonClick"), std::string::npos) << e.what();
  }
}

TEST_F(AudioTest, SourcePlaysForItsClipLengthInRealTimeEvenWhilePaused) {
  struct Case {
    bool loop;
    float timeScale;
  };
  for (const Case c : {Case{false, 1.0f}, Case{false, 0.0f}, Case{true, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", time scale " << c.timeScale);
    f.clock.setTimeScale(c.timeScale);
    auto& source = f.scene.createObject("source").addComponent<kg::AudioSource>();
    source.setClipPath("Sounds/half");  // 0.5 s
    source.loop = c.loop;
    frame();
    source.play();
    audio.update(f.clock.unscaledDeltaTime());  // the frame it started in does not count
    // 29 frames are 0.483 s, just short of the clip's 0.5 s, so the source must still play even
    // with the time scale at 0.
    for (int n = 1; n <= 29; ++n) {
      frame();
      ASSERT_TRUE(source.isPlaying()) << "after " << n << " frames";
    }
    EXPECT_NEAR(source.time(), 29.0f / 60.0f, 1e-4);
    frame();  // 30 frames: 0.5 s
    EXPECT_EQ(source.isPlaying(), c.loop);
    for (int n = 0; n < 100; ++n) frame();
    EXPECT_EQ(source.isPlaying(), c.loop);
    if (c.loop) {
      // 30 + 100 frames are 2.167 s: four full rounds of 0.5 s and 0.167 s into the fifth.
      EXPECT_NEAR(source.time(), std::fmod(130.0f / 60.0f, 0.5f), 1e-3);
    }
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
  }
  // One event for each of the three play() calls; a loop that wraps round adds none.
  EXPECT_EQ(logged("sound"), std::vector<std::string>(3, "Sounds/half"));
}

TEST_F(AudioTest, OneShotsOverlapWithoutTouchingTheMainVoice) {
  auto& music = f.scene.createObject("music").addComponent<kg::AudioSource>();
  music.setClipPath("Musics/184");  // 10 s
  music.play();
  auto& ball = f.scene.createObject("ball").addComponent<kg::AudioSource>();
  ball.setClipPath("Sounds/half");
  ball.loop = true;
  ball.play();
  kg::AudioClip* strike1 = audio.loadClip("Sounds/strike1");  // 0.3 s
  kg::AudioClip* strike2 = audio.loadClip("Sounds/strike2");  // 0.5 s
  ball.playOneShot(strike1);
  ball.playOneShot(strike2, 0.5f);
  ball.playOneShot(strike1);
  ball.playOneShot(nullptr);  // a missing clip plays nothing
  // Two main voices and three one-shots. The same clip played twice takes two voices.
  EXPECT_EQ(audio.voiceCount(), 5u);
  EXPECT_EQ(ball.clip()->path(), "Sounds/half");
  EXPECT_EQ(logged("music"), std::vector<std::string>{"Musics/184"});
  // The ball's clip loops and is still recorded as a sound, so looping is not what makes an event
  // "music".
  EXPECT_EQ(logged("sound"),
            (std::vector<std::string>{"Sounds/half", "Sounds/strike1", "Sounds/strike2", "Sounds/strike1"}));

  for (int n = 0; n < 40; ++n) frame();  // 0.67 s: every one-shot has ended
  EXPECT_TRUE(ball.isPlaying());
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 2u);

  ball.playOneShot(strike2);
  ball.stop();  // a stopped source is silent: its one-shots go too
  EXPECT_FALSE(ball.isPlaying());
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 1u);
}

TEST_F(AudioTest, SceneSourcesPlayOnAwakeAndStopWhenSwitchedOff) {
  kg::loadSceneText(R"({"objects": [
      {"name": "music", "components": [{"type": "AudioSource", "clip": "Musics/184", "volume": 0.55,
                                        "loop": true, "playOnAwake": true}]},
      {"name": "ballRollingSoundObj", "components": [{"type": "AudioSource", "clip": "Sounds/half"}]}]})",
                    "test scene", f.scene);
  auto& music = f.scene.find("music").requireComponent<kg::AudioSource>();
  auto& rolling = f.scene.find("ballRollingSoundObj").requireComponent<kg::AudioSource>();
  // No frame has run since the load: playOnAwake starts the source as the scene comes in, while
  // the other source has its clip ready but stays silent.
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume(), 0.55f);
  EXPECT_FALSE(rolling.isPlaying());
  ASSERT_NE(rolling.clip(), nullptr);
  EXPECT_NEAR(rolling.clip()->length(), 0.5f, 1e-6);

  f.scene.find("music").setActive(false);
  EXPECT_FALSE(music.isPlaying());
  f.scene.find("music").setActive(true);
  EXPECT_TRUE(music.isPlaying());
  // Switching the object on again starts the clip anew, so a second event is recorded.
  EXPECT_EQ(logged("music"), std::vector<std::string>(2, "Musics/184"));
}

}  // namespace
