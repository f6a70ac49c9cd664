// Music and sound settings on the real game scene, with the silent sound output (which keeps
// the real clip lengths, so tracks end and the next one starts as they would with a device).
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "presentation/musicPlayer.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;

// Settings are changed through the game's own handlers, and the tests read the result from the
// audio sources and from the music events in the log. A track start logs one event, so the
// difference between two counts tells how many tracks began. In a match the music plays at 0.6 of
// the slider value.
int musicPlays(Game& game) { return static_cast<int>(game.app().events().ofKind("music").size()); }

TEST(Music, PlaysAtTheMenuAndMatchVolumes) {
  Game game;
  game.run(0.5f);
  keglaro::mainScript& ms = game.ms();
  EXPECT_FLOAT_EQ(keglaro::mainScript::musicVol, 0.55f);  // the stored default
  game.call("onMusicSliderValueChange", "0.8");
  game.run(0.1f);
  EXPECT_FLOAT_EQ(ms.musicAudioSource->volume(), 0.8f);
  EXPECT_TRUE(ms.musicAudioSource->isPlaying());
  kgtest::startMatch(game);
  // 0.8 x 0.6 = 0.48.
  EXPECT_NEAR(ms.musicAudioSource->volume(), 0.48f, 1e-5f);
  game.call("pauseGameFunction");
  game.call("onMusicSliderValueChange", "0.5");
  EXPECT_NEAR(ms.musicAudioSource->volume(), 0.3f, 1e-5f);  // paused: still the match's 0.6
}

TEST(Music, SilentAtZeroAndStartsAgainWhenTheSliderRises) {
  Game game;
  game.run(0.5f);
  keglaro::mainScript& ms = game.ms();
  game.call("onMusicSliderValueChange", "0");
  // Stopped by hand, the source is idle, which would normally bring on the next track; at volume
  // zero it must not.
  ms.musicAudioSource->stop();
  const int before = musicPlays(game);
  game.run(1.0f);
  EXPECT_EQ(musicPlays(game), before);
  EXPECT_FLOAT_EQ(ms.musicAudioSource->volume(), 0.0f);
  EXPECT_FALSE(ms.musicAudioSource->isPlaying());
  game.call("onMusicSliderValueChange", "0.3");
  // Two frames are enough for the restart, and it may happen only once.
  game.run(2 / 60.0f);
  EXPECT_TRUE(ms.musicAudioSource->isPlaying());
  EXPECT_EQ(musicPlays(game), before + 1);
  EXPECT_EQ(game.app().events().ofKind("music").back().text, "Musics/184");
}

TEST(Music, TheNextTrackStartsWhenOneEnds) {
  Game game;
  game.run(0.5f);
  keglaro::mainScript& ms = game.ms();
  ASSERT_TRUE(ms.musicAudioSource->isPlaying());
  const float length = ms.musicAudioSource->clip()->length();
  ASSERT_GT(length, 30.0f);
  const int before = musicPlays(game);
  // A run of the full clip length passes the end wherever the track stands now.
  game.run(length + 0.5f);
  EXPECT_EQ(musicPlays(game), before + 1);
  EXPECT_TRUE(ms.musicAudioSource->isPlaying());
}

TEST(Sound, EffectsOffLeavesTheRollingSoundSilent) {
  Game game;
  kgtest::startMatch(game);
  keglaro::mainScript& ms = game.ms();
  game.call("onSoundEnabledToggle", "false");
  game.play("0 swipe 540 300 540 1000 0.15\n");
  ASSERT_TRUE(game.runUntil([&] { return ms.shotStarted; }, 2.0f));
  game.run(0.5f);
  // The rolling sound is muted, not stopped, so it can be heard again when effects return in the
  // middle of a roll.
  EXPECT_TRUE(ms.ballRollingAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(ms.ballRollingAudioSource->volume(), 0.0f);
  game.call("onSoundEnabledToggle", "true");
  game.run(0.1f);
  EXPECT_GT(ms.ballRollingAudioSource->volume(), 0.5f);  // follows the ball's speed again
}

}  // namespace
