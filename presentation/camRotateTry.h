// A camera turned by one finger: the finger's place on the screen sets its yaw and pitch.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace keglaro {

/// On the camera object. A finger across the whole screen width sweeps the yaw over 0 to 180
/// degrees, across its whole height the pitch over 0 to -90; only a moving first touch turns it.
/// The screen size comes from Services (pixels).
class camRotateTry : public kg::Component {
 public:
  void onStart() override;
  void onFrame() override;

 private:
  kg::Vec3 firstpoint{0.0f};   // screen pixels: the origin of the mapping
  kg::Vec3 secondpoint{0.0f};  // the finger's last place, z = 0
  float xAngle = 0.0f;         // yaw, degrees
  float yAngle = 0.0f;         // pitch, degrees
  float xAngTemp = 0.0f;       // base yaw added to the mapping
  float yAngTemp = 0.0f;       // base pitch added to the mapping
};

}  // namespace keglaro
