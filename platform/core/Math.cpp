/*
 * Eases values towards a target and wraps or converts angles. repeat underlies deltaAngle, whose
 * shortest turn smoothDampAngle hands to the scalar smoothDamp; the vector form runs that same
 * function once per component. quatFromEuler and eulerFromQuat rely on one axis order, so changing
 * it in one means changing it in the other.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace kg {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  const float T = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / T;
  const float x = omega * dt;
  // Approximates exp(-x). With current 0, target 10, velocity 0, smoothTime 1 and dt 0.5, x is 1
  // and e about 0.368, so the result is near 2.63 and the velocity near 7.37.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float d = current - target;
  const float k = (velocity + omega * d) * dt;
  velocity = (velocity - omega * k) * e;
  float result = target + (d + k) * e;
  // Past the target as seen from the start: stop there.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = 0.0f;
  }
  return result;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
  return {smoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
          smoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
          smoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}

float repeat(float value, float length) {
  // floor rounds down for negatives too, so -30 with length 360 gives 330. length must be above
  // zero.
  return std::clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
  float delta = repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt);
}

float pingPong(float s, float length) {
  if (length <= 0.0f) return 0.0f;
  const float r = s - 2.0f * length * std::floor(s / (2.0f * length));
  return length - std::fabs(r - length);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Quat quatFromEuler(Vec3 degrees) {
  const Vec3 r = degrees * kDeg2Rad;
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0.0f) w += 360.0f;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which becomes 0 here.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& q) {
  // M = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2];
  const float m10 = m[0][1], m11 = m[1][1], m00 = m[0][0], m20 = m[0][2];
  // Rounding can push the element just past 1, where asin would return NaN.
  const float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {  // looking straight up or down: fold the roll into the yaw
    // At x = 90 only y - z can be recovered: y 30 and z 10 come back as 20 and 0.
    y = std::atan2(-m20, m00);
    z = 0.0f;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

}  // namespace kg
