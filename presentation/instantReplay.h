// Instant replay of the last ball. While a ball rolls, the drawn poses of the ball and the ten
// pins are kept once per physics step; a replay shows those poses again on stand-in copies of
// the ball and pins (no physics runs), from a low camera beside the pin deck, slowing down
// around the first contact. The game is frozen meanwhile, as when paused; any tap skips.
#pragma once

#include <array>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {
class GameObject;
class MeshRenderer;
class Camera;
}  // namespace kg

namespace keglaro {

class mainScript;

class instantReplay : public kg::Component {
 public:
  static constexpr int kBodies = 11;  // the ball, then pins 0 to 9
  /// At most this many steps are kept (24 s of play at 50 steps a second, about 330 KB).
  static constexpr int kMaxSteps = 1200;
  /// Recording goes on this long after the ball reaches the pit, for the pin action.
  static constexpr float kTailSeconds = 2.0f;
  /// The replay starts this long before the first contact (or at the throw).
  static constexpr float kLeadSeconds = 1.2f;
  /// Around the first contact the replay runs at this fraction of real speed.
  static constexpr float kSlowFactor = 0.3f;
  static constexpr float kSlowHalfWidth = 0.6f;

  struct Pose {
    kg::Vec3 position{0.0f};
    kg::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    kg::Vec3 scale{1.0f};
    bool visible = true;
  };
  using Step = std::array<Pose, kBodies>;

  /// True while a replay is on screen; the controller ignores the pointer then.
  static bool replayActive;
  /// Every strike is replayed by itself (a Settings switch, off unless the player turns it on).
  static bool strikeReplays;
  void setStrikeReplays(bool on);

  void onCreate() override;
  ~instantReplay() override;
  void onStart() override;
  void onPhysicsStep() override;
  void onFrame() override;

  /// Replays the last recorded ball; refused (one warning) when nothing is recorded or a
  /// replay is already running.
  void startReplay();
  /// Ends the replay at once and gives the game back as it was.
  void stopReplay();
  /// Ends the scene's replay, if one is running (a match that starts or is left).
  static void cancelRunning();
  /// Shows recorded step `k` (clamped) on the stand-ins; the replay clock jumps there.
  void seek(int k);

  const std::vector<Step>& recorded() const { return steps_; }
  int impactStep() const { return impactStep_; }
  bool recording() const { return recording_; }
  /// The pose a stand-in shows now (0 the ball, 1 + n pin n).
  Pose shownPose(int body) const;
  /// Seconds of recorded play from the replay's first step to its last.
  float replaySeconds() const;

 private:
  void makeStandIns();
  void capture();
  void show(float stepPosition);
  void placeCamera();
  float speedAt(float trackTime) const;

  static instantReplay* current_;
  mainScript* controller_ = nullptr;
  std::array<kg::GameObject*, kBodies> real_{};
  std::array<kg::MeshRenderer*, kBodies> realRenderers_{};
  std::array<kg::GameObject*, kBodies> standIns_{};
  kg::GameObject* cameraObj_ = nullptr;
  kg::GameObject* replayButton_ = nullptr;  // on the scorecard, shown when there is a ball to replay
  kg::GameObject* termBanner_ = nullptr;    // the strike banner: put away while the replay shows
  bool termBannerWasShown_ = false;
  kg::Camera* camera_ = nullptr;

  std::vector<Step> steps_;
  bool recording_ = false;
  bool wasShot_ = false;
  int impactStep_ = -1;
  float tailLeft_ = 0;

  // Playback.
  float trackTime_ = 0;  // seconds from step 0
  int firstStep_ = 0;
  float savedTimeScale_ = 1;
  kg::Vec3 savedCamPos_{0.0f};
  kg::Quat savedCamRot_{1.0f, 0.0f, 0.0f, 0.0f};
  float savedFov_ = 60;
  bool savedPointerHeld_ = false;
};

}  // namespace keglaro
