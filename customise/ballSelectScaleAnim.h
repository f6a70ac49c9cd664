// One ball of the ball-selection carousel: it slides along the row and grows or shrinks away as
// the carousel swaps between its two sets of eight.
#pragma once

#include "platform/scene/Component.h"

namespace kg {
class Transform;
}  // namespace kg

namespace keglaro {

/// On each carousel ball "ballSelectionParent/<n>", n = 0..15. Reads the carousel's shared
/// `mainScript::ballSelectMoveGroupTarget` (the set on show) and `ballSelectMoveGroupValue` (its
/// eased position). Creation throws kg::SceneError, naming the object, when its name is not a
/// ball number 0..15.
class ballSelectScaleAnim : public kg::Component {
 public:
  kg::Transform* thisTransform = nullptr;
  float animValue = 1;   ///< current scale
  float animTarget = 1;  ///< 0 (shrunk away) or 1
  float animVel = 0;     ///< easing velocity
  int intName = 0;       ///< the ball's number, from the object's name

  /// The ball number an object name stands for, or -1 when it is not one of "0".."15".
  static int ballNumberFromName(const std::string& name);

  /// One step of the slide for ball `n`: the local z and whether the ball grows (target 1),
  /// shrinks (target 0) or keeps its target, and whether it belongs to the set going away.
  struct Step {
    float z;
    int target;  ///< 1, 0, or -1 for unchanged
    bool leaving;
  };
  static Step slide(int n, float groupTarget, float groupValue);

  void onCreate() override;
  void onFrame() override;
};

}  // namespace keglaro
