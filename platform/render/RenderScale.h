// The scale the 3D scene is drawn at on a renderer too slow for the frame rate: drawn smaller
// and stretched onto the screen (the interface stays sharp), as games hold 60 frames a second.
#pragma once

#include <array>
#include <vector>

namespace kg {

/// Picks the scale from the frames' times. Over each window of frames: when a quarter of them
/// take longer than the budget (by a margin) it steps down; when even the next step up would
/// fit those frames in the budget with room to spare, it steps up. A renderer held to the display's rate (vsync) shows
/// no room to spare, so after a long stretch of frames within the budget at a lower step it
/// tries the next one up; when that misses it goes back and waits twice as long before trying
/// again. One change at most per window, so the picture never flickers between scales.
class RenderScale {
 public:
  /// The steps, full size first: the width and the height are each drawn at this fraction.
  /// Stretching the smaller picture onto the screen costs a software renderer about as much as
  /// a sixth of the full-size scene, so a step must save more than that; below 0.6 the pins and
  /// the boards' texts at the end of the lane blur on a phone-sized screen.
  static constexpr std::array<float, 3> kSteps{1.0f, 0.75f, 0.6f};
  static constexpr int kWindowFrames = 30;
  /// Frames within the budget at a lower step before the next step up is tried.
  static constexpr int kTryUpFrames = 600;
  /// Longer frames are left out: a scene loading or a window dragged, not the drawing.
  static constexpr double kIgnoredFrameSeconds = 0.25;

  explicit RenderScale(double budgetSeconds = 1.0 / 60.0) : budget_(budgetSeconds) {}

  /// One frame's time in seconds (its work: the wait for the frame rate left out).
  void frame(double seconds);
  float scale() const { return kSteps[static_cast<std::size_t>(step_)]; }
  int step() const { return step_; }
  /// How many times the scale has changed.
  int changes() const { return changes_; }

 private:
  void change(int step);

  double budget_;
  int step_ = 0;
  int changes_ = 0;
  std::vector<double> window_;
  int withinBudget_ = 0;   // frames in a row within the budget at this step
  bool trying_ = false;    // the step up was a try: a miss in its first window steps back
  int tryUpFrames_ = kTryUpFrames;
};

}  // namespace kg
