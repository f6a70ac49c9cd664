// A pin's flat shadow on the lane: it sits under the pin and points away from a fixed light,
// so a tilting or fallen pin's shadow turns and stretches with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"

namespace kg {
class Rigidbody;
}  // namespace kg

namespace keglaro {

/// On the shadow object, one per pin. Scene settings: "targetPinRigidbody" (the pin object's
/// path; it must carry a Rigidbody) and "layerMaskGround" (a layer mask, bit n for layer n).
/// Needs Services::physics (creation fails without it). Only the frame hook reads or writes its state.
class pinShadowScript : public kg::Component {
 public:
  /// Light direction (world units, not normalised) and the pin's height along its own up axis.
  static constexpr kg::Vec3 kLightDirection{1.7f, -2.0f, -1.0f};
  static constexpr float kPinTopHeight = 3.0f;
  /// Longest ray cast for either placement step, world units.
  static constexpr float kRayLength = 100.0f;

  /// The layers that count as ground for the shadow's rays.
  std::uint32_t layerMaskGround = 0;
  /// The pin whose shadow this is; set from the scene at creation. Not owned.
  kg::Rigidbody* targetPinRigidbody = nullptr;
  /// The pin's transform, taken from targetPinRigidbody at creation. Not owned.
  kg::Transform* targetPinTransform = nullptr;

  /// Reads "targetPinRigidbody" and "layerMaskGround" from a scene entry.
  static void configure(pinShadowScript& self, const nlohmann::json& entry);

  void onCreate() override;
  void onFrame() override;

 private:
  /// What the placement is made from: the world, the pin's pose and the shadow's own pose.
  struct Inputs {
    std::uint64_t revision;
    kg::Vec3 pinPosition;
    kg::Quat pinRotation;
    kg::Vec3 shadowPosition;
    kg::Quat shadowRotation;
  };
  static_assert(sizeof(Inputs) == 8 + 4 * (3 + 4 + 3 + 4), "compared bit for bit: no padding");
  kg::Transform* thisTransform = nullptr;
  kg::RaycastHit rayHit;
  std::optional<Inputs> last_;
  // The pin's turn and the shadow's pose as read at transform revision readAt_: while neither
  // transform changed since, they are what a new read would give.
  bool readKnown_ = false;
  std::uint64_t readAt_ = 0;
  kg::Quat readPinRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  kg::Vec3 readShadowPosition_{0.0f};
  kg::Quat readShadowRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  std::string targetPinPath_;  // from the scene, resolved at creation
};

}  // namespace keglaro
