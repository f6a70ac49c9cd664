// The game's clock: real and scaled frame time, game time since the scene loaded, and the
// fixed-step accumulator that paces physics. Time is handed in by the frame loop, never read.
#pragma once

#include <cstdint>

namespace kg {

class Clock {
 public:
  /// Length of one physics step, seconds of game time.
  static constexpr float kFixedDeltaTime = 0.02f;
  /// Longest frame the game believes in, real seconds: a dragged window must not launch the ball.
  static constexpr float kMaxFrameTime = 0.1f;
  /// Most physics steps one frame runs, so a slow frame cannot spiral into slower ones.
  static constexpr int kMaxStepsPerFrame = 8;

  /// Starts a new frame of `realDt` real seconds (measured by the caller; headless runs pass
  /// 1/60). The frame time is capped at kMaxFrameTime; real time since start-up grows by the
  /// whole uncapped `realDt`, game time by the capped frame time times the time scale.
  /// A negative or non-finite `realDt` counts as 0.
  void beginFrame(float realDt);

  /// Factor from real to game time; 0 pauses game time (the interface keeps real time).
  float timeScale() const { return timeScale_; }
  /// A negative or non-finite scale is a mistake: it asserts, and is refused with a warning.
  void setTimeScale(float scale);

  /// This frame's game seconds: capped frame time times the time scale.
  float deltaTime() const { return static_cast<float>(deltaTime_); }
  /// This frame's real seconds, capped; keeps running while paused.
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
  /// Game seconds since the scene loaded; stands still while paused.
  float time() const { return static_cast<float>(time_); }
  /// Game seconds since the application started, across scene loads; stands still while paused.
  float gameTimeSinceStartup() const { return static_cast<float>(gameTimeTotal_); }
  /// Real seconds since the application started (uncapped).
  float realtimeSinceStartup() const { return static_cast<float>(realtime_); }
  /// Frames begun so far: 1 during the first frame.
  std::int64_t frameCount() const { return frameCount_; }

  /// A scene load starts its game time, and its physics accumulator, at 0.
  void resetSceneTime();

  /// Call once after beginFrame: how many physics steps of kFixedDeltaTime this frame runs.
  /// The accumulator is fed with game time, so a pause runs none and a slow-motion scale runs
  /// fewer. Above kMaxStepsPerFrame the whole steps beyond the cap are dropped.
  int fixedStepsThisFrame();

  /// After fixedStepsThisFrame: how far game time has run past the last step towards the
  /// next, 0..1. What is drawn lies that far between the last two steps.
  float stepFraction() const;

 private:
  float timeScale_ = 1.0f;
  double deltaTime_ = 0.0;
  double unscaledDeltaTime_ = 0.0;
  double time_ = 0.0;
  double gameTimeTotal_ = 0.0;  // game time since start-up, across scene loads
  double realtime_ = 0.0;
  double accumulator_ = 0.0;  // game seconds not yet run as physics steps
  std::int64_t frameCount_ = 0;
};

}  // namespace kg
