// Music volume and the one-shot sounds of the ball and pins.
#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "presentation/musicPlayer.h"

namespace keglaro {

void mainScript::setMenuMusicVol(float factor) {
  if (!needsInRange("setMenuMusicVol", factor, 0.0f, 1.0f)) return;
  musicAudioSource->setVolume(musicVol * factor);
  if (musicVol > 0 && !musicAudioSource->isPlaying()) musicPlayer::playNextTrack = true;
}

void mainScript::playOneShot(kg::AudioClip* clip) { thisAudioSource->playOneShot(clip); }

}  // namespace keglaro
