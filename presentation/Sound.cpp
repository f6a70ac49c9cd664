// Music volume and the one-shot sounds of the ball and pins.
#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "presentation/musicPlayer.h"

namespace keglaro {

void mainScript::setMenuMusicVol(float factor) {
  musicAudioSource->setVolume(musicVol * factor);
  if (musicVol > 0 && !musicAudioSource->isPlaying()) musicPlayer::playNextTrack = true;
}

void mainScript::playOneShot(kg::AudioClip* clip) { thisAudioSource->playOneShot(clip); }

}  // namespace keglaro
