// Vector types and the easing and angle helpers every part of the game shares.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

/// Critically damped approach of `current` towards `target` over about `smoothTime` seconds.
/// `velocity` is the caller's state, kept between calls. Never overshoots the target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

/// The 3-vector form: each component eased with its own component of `velocity`.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt);

/// The angle form, in degrees: the target is first moved to the equivalent angle nearest to
/// `current`, so the value goes the short way around 360. The result is not wrapped.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

/// Signed shortest difference target - current, in degrees, in (-180, 180].
float deltaAngle(float current, float target);

/// `value` wrapped into [0, length).
float repeat(float value, float length);

/// Triangle wave: rises from 0 to `length` and back to 0 as `s` grows; period 2 x length.
float pingPong(float s, float length);

/// Rotation from Euler angles in degrees, in the one convention of the game: about z, then x,
/// then y (R = Ry * Rx * Rz).
Quat quatFromEuler(Vec3 degrees);

/// Euler angles in degrees of a rotation, each in [0, 360), in the same convention.
Vec3 eulerFromQuat(const Quat& q);

/// Linear interpolation without clamping.
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float clamp01(float v);

}  // namespace kg
