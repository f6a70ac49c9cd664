#include "platform/time/Clock.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Refusal.h"

namespace kg {

namespace {
// Frame times arrive as floats, so a sum that should land exactly on a step boundary can fall a
// hair short of it; this much short still counts as a whole step.
constexpr double kStepTolerance = 1e-6;
}  // namespace

void Clock::beginFrame(float realDt) {
  const double real = (std::isfinite(realDt) && realDt > 0.0f) ? realDt : 0.0;
  unscaledDeltaTime_ = std::min(real, static_cast<double>(kMaxFrameTime));
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  realtime_ += real;
  time_ += deltaTime_;
  gameTimeTotal_ += deltaTime_;
  accumulator_ += deltaTime_;
  ++frameCount_;
}

void Clock::setTimeScale(float scale) {
  if (acceptOrRefuse(std::isfinite(scale) && scale >= 0.0f, "Clock", "time scale", scale)) timeScale_ = scale;
}

void Clock::resetSceneTime() {
  time_ = 0.0;
  accumulator_ = 0.0;
}

int Clock::fixedStepsThisFrame() {
  const double step = kFixedDeltaTime;
  const double whole = std::floor((accumulator_ + kStepTolerance) / step);
  const int steps = static_cast<int>(std::min(whole, static_cast<double>(kMaxStepsPerFrame)));
  accumulator_ = std::max(0.0, accumulator_ - steps * step);
  if (whole > kMaxStepsPerFrame) accumulator_ = std::fmod(accumulator_, step);
  return steps;
}

float Clock::stepFraction() const {
  return static_cast<float>(std::clamp(accumulator_ / kFixedDeltaTime, 0.0, 1.0));
}

}  // namespace kg
