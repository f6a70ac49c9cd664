// The computer opponent's throw: "THINKING...", the aim across the approach, and the throw
// with a random speed and a small sideways drift. Its waits are game time, so a pause freezes it.
#include <cstddef>

#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "presentation/ExtensionMethods.h"

namespace keglaro {

using namespace ExtensionMethods;

namespace {
constexpr float kThinkSeconds = 1.0f;
constexpr float kAimSeconds = 1.2f;
constexpr float kAimHalfWidth = 1.7f;    // first ball: anywhere across the middle boards
constexpr float kDriftHalfWidth = 0.6f;  // sideways speed, units/s
constexpr int kMinSpeed = 50, kMaxSpeed = 59;  // whole units/s down the lane, both included
}  // namespace

kg::Routine mainScript::aiStart() {
  aiPlaying = true;
  playerNameString = "CPU";
  showBottomBlinkingText("THINKING...");
  strikeSoundPlayed = false;
  hitStarted = false;
  ballReachedEnd = false;
  enteredGutterballTrigger = false;
  co_await kg::WaitSeconds{kThinkSeconds};

  kg::Random& random = *scene().services().random;
  if (curShot == 1) {
    // The second ball goes for the lowest-numbered pin still standing.
    for (std::size_t pin = 0; pin < fallenArray.size(); ++pin) {
      if (fallenArray[pin] == 0) {
        SetPositionX(*thisTransform, pinsArray[pin]->transform().position().x);
        break;
      }
    }
  } else {
    SetPositionX(*thisTransform, random.range(-kAimHalfWidth, kAimHalfWidth));
  }
  co_await kg::WaitSeconds{kAimSeconds};

  const float drift = random.range(-kDriftHalfWidth, kDriftHalfWidth);
  const int speed = random.range(kMinSpeed, kMaxSpeed + 1);
  thisRigidbody->setVelocity({drift, 0.0f, static_cast<float>(speed)});
  shotStarted = true;
  throwLogged = true;
  logThrow(true);
  hideBottomBlinkingText();
  ballRollingAudioSource->setVolume(soundEnabled ? 1.0f : 0.0f);
  ballRollingAudioSource->play();
  aiRoutine = 0;
}

void mainScript::startAiThrow() {
  if (bGameComplete) {
    aiPlaying = false;
    return;
  }
  stopRoutine(aiRoutine);  // one computer throw at a time
  aiRoutine = startRoutine(aiStart());
}

}  // namespace keglaro
