/*
 * Picks a random track and starts it when the source is silent, the music volume is above zero and
 * playNextTrack allows it.
 */
#include "presentation/musicPlayer.h"

#include "game/mainScript.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace keglaro {

bool musicPlayer::playNextTrack = true;

void musicPlayer::onCreate() { thisAudioSource = &gameObject().requireComponent<kg::AudioSource>(); }

void musicPlayer::onFrame() {
  // playNextTrack is only read here, so while it stays true one track follows another.
  if (mainScript::musicVol <= 0 || thisAudioSource->isPlaying() || !playNextTrack) return;
  const int pick = scene().services().random->range(0, static_cast<int>(musicArray.size()));
  // A track that cannot be loaded leaves the source without a clip (and silent).
  thisAudioSource->setClip(scene().services().audio->tryLoadClip("Musics/" + musicArray[static_cast<std::size_t>(pick)]));
  // After a failed load nothing is started, and a later frame picks again.
  if (thisAudioSource->clip()) thisAudioSource->play();
}

}  // namespace keglaro
