#include "platform/render/RenderScale.h"

#include <algorithm>

namespace kg {

namespace {

// A window misses when a quarter of its frames take this much longer than the budget: beyond the
// jitter of a display's refresh, and a frame now and then over it is not enough.
constexpr double kMissMargin = 1.05;
// Stepping up is judged by what the frame would take at the next step if all of it grew with
// the pixels drawn (more than it does): it must fit within this part of the budget.
constexpr double kUpFill = 0.9;

}  // namespace

void RenderScale::frame(double seconds) {
  if (seconds <= 0.0 || seconds > kIgnoredFrameSeconds) return;
  window_.push_back(seconds);
  if (static_cast<int>(window_.size()) < kWindowFrames) return;
  // The frame that a quarter of the window's frames take longer than.
  const auto quarter = window_.begin() + (kWindowFrames * 3) / 4;
  std::nth_element(window_.begin(), quarter, window_.end());
  const double slow = *quarter;
  window_.clear();

  const int lowest = static_cast<int>(kSteps.size()) - 1;
  if (slow > budget_ * kMissMargin) {
    if (trying_) tryUpFrames_ = std::min(tryUpFrames_ * 2, kTryUpFrames * 8);
    trying_ = false;
    withinBudget_ = 0;
    if (step_ < lowest) change(step_ + 1);
    return;
  }
  if (trying_) tryUpFrames_ = kTryUpFrames;  // the step tried holds
  trying_ = false;
  if (step_ == 0) return;
  const float up = kSteps[static_cast<std::size_t>(step_ - 1)] / scale();
  if (slow * up * up < budget_ * kUpFill) {
    change(step_ - 1);
    return;
  }
  withinBudget_ += kWindowFrames;
  if (withinBudget_ >= tryUpFrames_) {
    change(step_ - 1);
    trying_ = true;
  }
}

void RenderScale::change(int step) {
  step_ = step;
  ++changes_;
  withinBudget_ = 0;
}

}  // namespace kg
