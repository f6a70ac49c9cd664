// A camera that orbits a target: drag to turn, scroll to change the distance, an automatic
// turn on a toggle key ("r", faster while left Shift is held), a coasting slow-down after a
// drag, and a pull-in when something lies between the target and the camera.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/scene/Component.h"

namespace keglaro {

/// On the camera object. Angles are degrees; distances world units. The scene may set every
/// public setting by name and "target" as an object path. The turn itself is applied after
/// every frame hook has run (so a target moved in a frame hook is followed in the same frame).
/// The pull-in casts against Services::physics; without a physics world nothing pulls it in.
class OrbitCamera : public kg::Component {
 public:
  /// The object to orbit; not owned. Absent: a warning each frame and the camera stays put.
  kg::Transform* target = nullptr;
  bool autoRotateOn = false;
  bool autoRotateReverse = false;
  /// Yaw acceleration of the automatic turn, degrees per frame per second.
  float autoRotateSpeed = 1.0f;
  /// autoRotateSpeed while the fast key is held.
  float autoRotateSpeedFast = 5.0f;
  float distance = 1.5f;
  float xSpeed = 1.0f;
  float ySpeed = 1.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float distanceMin = 1.0f;
  float distanceMax = 3.0f;
  /// Damping rate of the turn velocities, per second.
  float smoothTime = 2.0f;
  /// Kept for the scene's settings; nothing reads it.
  float autoTimer = 5.0f;

  /// Wraps `angle` by one step (below -360: +360; then above 360: -360) and clamps it into
  /// [min, max].
  static float ClampAngle(float angle, float min, float max);

  /// Reads "target" (an object path) from a scene entry; the public settings are plain fields.
  static void configure(OrbitCamera& self, const nlohmann::json& entry);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

 private:
  kg::Routine afterFrameHooks();
  void lateFrame();

  float originalAutoRotateSpeed = 1.0f;
  float autoRotateValue = 1.0f;
  float rotationYAxis = 0.0f;
  float rotationXAxis = 0.0f;
  float velocityX = 0.0f;  // degrees per frame
  float velocityY = 0.0f;  // degrees per frame
  bool faster = false;
  bool rkeyActive = false;
  std::string targetPath_;  // from the scene, resolved at creation
};

/// Registers OrbitCamera with its settings and scene reader.
void registerOrbitCamera();

}  // namespace keglaro
