/*
 * Maps the first touch's place on the screen straight to the camera's yaw and pitch, each time
 * that touch moves.
 */
#include "presentation/camRotateTry.h"

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/scene/Transform.h"

namespace keglaro {

void camRotateTry::onStart() {
  xAngle = 0.0f;
  yAngle = 0.0f;
  transform().setRotation(kg::quatFromEuler({yAngle, xAngle, 0.0f}));
}

void camRotateTry::onFrame() {
  const kg::Services& services = scene().services();
  const auto& touches = services.input->touches();
  if (touches.empty() || touches.front().phase != kg::TouchPhase::Moved) return;
  const kg::Vec2 finger = touches.front().position;
  secondpoint = kg::Vec3(finger.x, finger.y, 0.0f);
  // firstpoint and the base angles stay zero here, so a finger at half the width and half the
  // height gives a yaw of 90 and a pitch of -45.
  xAngle = xAngTemp + (secondpoint.x - firstpoint.x) * 180.0f / static_cast<float>(services.screenWidth);
  yAngle = yAngTemp + (secondpoint.y - firstpoint.y) * -90.0f / static_cast<float>(services.screenHeight);
  transform().setRotation(kg::quatFromEuler({yAngle, xAngle, 0.0f}));
}

}  // namespace keglaro
