// Keeps background music going whenever the music volume is above zero.
#pragma once

#include <array>
#include <string>

#include "platform/scene/Component.h"

namespace kg {
class AudioSource;
}

namespace keglaro {

class musicPlayer : public kg::Component {
 public:
  /// The player may start a track; cleared at the end of a match so the result screens are silent.
  static bool playNextTrack;

  void onCreate() override;
  void onFrame() override;

 private:
  std::array<std::string, 2> musicArray{"184", "184"};
  kg::AudioSource* thisAudioSource = nullptr;
};

}  // namespace keglaro
