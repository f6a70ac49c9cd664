// The aim guide: while the player aims, a dotted line on the lane shows where the ball would
// roll if thrown now, straight, from where it lies and with the lean of the swipe so far. The
// path comes from the game's own physics: a separate world holding copies of the lane's fixed
// colliders and a copy of the ball (the pins left out), stepped ahead a slice at a time so no
// frame waits for it. Off unless the player turns it on in Settings.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Services.h"

namespace kg {
class GameObject;
class PhysicsWorld;
class Rigidbody;
class Scene;
class Clock;
}  // namespace kg

namespace keglaro {

class mainScript;

class aimGuide : public kg::Component {
 public:
  static constexpr int kDots = 28;
  /// Physics steps of the guide's world run per rendered frame at most.
  static constexpr int kStepsPerFrame = 60;
  /// A prediction ends when the ball reaches the head pin's line, leaves the lane or after this
  /// many steps.
  static constexpr int kMaxSteps = 400;
  static constexpr float kEndZ = 86.75f;
  /// Speed assumed before the swipe says otherwise (units/s), the middle of the throw range.
  static constexpr float kNominalSpeed = 50.0f;

  aimGuide();
  ~aimGuide() override;

  /// Shown while aiming when on; the Settings toggle and the stored preference set it.
  static bool guideEnabled;
  void setGuideEnabled(bool on);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  /// Predicts at once (all steps now) the path of a straight throw from `start` with
  /// `velocity`; returns the ball's centre every step until the end. Tests and the bench use it.
  std::vector<kg::Vec3> predictNow(kg::Vec3 start, kg::Vec3 velocity);
  /// The last finished prediction's points (empty when none) and how many have finished.
  const std::vector<kg::Vec3>& path() const { return path_; }
  int predictions() const { return predictions_; }
  bool dotsShown() const;

 private:
  void buildWorld();
  bool aiming() const;
  kg::Vec3 throwVelocityNow() const;
  void beginPrediction(kg::Vec3 start, kg::Vec3 velocity);
  bool stepPrediction(int maxSteps);  // true when finished
  void placeDots();
  void hideDots();

  mainScript* controller_ = nullptr;
  kg::GameObject* ballObj_ = nullptr;
  std::vector<kg::GameObject*> dots_;

  // The guide's own world.
  std::unique_ptr<kg::PhysicsWorld> world_;
  kg::Services services_;
  std::unique_ptr<kg::Scene> scene_;
  kg::Rigidbody* ghostBall_ = nullptr;

  std::vector<kg::Vec3> working_, path_;
  bool predicting_ = false;
  int stepsTaken_ = 0;
  int predictions_ = 0;
  float sinceLast_ = 0;
};

}  // namespace keglaro
