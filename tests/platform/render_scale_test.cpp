// The adaptive scale of the 3D scene: frame times in, the scale picked out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/RenderScale.h"

namespace {

using kg::RenderScale;

constexpr double kSlow = 0.030;     // a frame that misses 1/60 s
constexpr double kFast = 0.007;     // room for more than twice the pixels
constexpr double kVsync = 1.0 / 60; // a frame held to the display's rate

void run(RenderScale& s, int frames, double seconds) {
  for (int i = 0; i < frames; ++i) s.frame(seconds);
}

TEST(RenderScale, StepsDownAWindowAtATimeWhileFramesMissTheBudgetAndNeverBelowTheFloor) {
  struct Case {
    std::string what;
    int slowFrames;
    int expectedStep;
  };
  const int floor = static_cast<int>(RenderScale::kSteps.size()) - 1;
  for (const Case& c : std::vector<Case>{
           {"within the first window", RenderScale::kWindowFrames - 1, 0},
           {"one window", RenderScale::kWindowFrames, 1},
           {"two windows", 2 * RenderScale::kWindowFrames, 2},
           {"long after", 20 * RenderScale::kWindowFrames, floor},
       }) {
    RenderScale s;
    run(s, c.slowFrames, kSlow);
    EXPECT_EQ(s.step(), c.expectedStep) << c.what;
  }
  RenderScale s;
  run(s, 20 * RenderScale::kWindowFrames, kSlow);
  EXPECT_EQ(s.changes(), floor) << "one change a step, none at the floor";
  EXPECT_FLOAT_EQ(s.scale(), RenderScale::kSteps.back());
  EXPECT_GE(s.scale(), 0.5f);
}

TEST(RenderScale, AWindowMissesWhenAQuarterOfItsFramesAreSlow) {
  struct Case {
    int slowOfWindow;
    int expectedStep;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {7, 0}, {8, 1}, {30, 1}}) {
    RenderScale s;
    run(s, RenderScale::kWindowFrames - c.slowOfWindow, kVsync);
    run(s, c.slowOfWindow, kSlow);
    EXPECT_EQ(s.step(), c.expectedStep) << c.slowOfWindow << " slow frames of " << RenderScale::kWindowFrames;
  }
  // Frames held exactly to the display's rate never count as missing it.
  RenderScale held;
  run(held, 100 * RenderScale::kWindowFrames, kVsync);
  EXPECT_EQ(held.changes(), 0);
  // A scene loading or the window dragged: frames of half a second are left out.
  RenderScale loading;
  run(loading, 3 * RenderScale::kWindowFrames, 0.5);
  EXPECT_EQ(loading.changes(), 0);
}

TEST(RenderScale, StepsBackUpWhenTheNextStepWouldFitWithRoom) {
  RenderScale s;
  run(s, 2 * RenderScale::kWindowFrames, kSlow);
  ASSERT_EQ(s.step(), 2);
  run(s, RenderScale::kWindowFrames, kFast);
  EXPECT_EQ(s.step(), 1);
  run(s, RenderScale::kWindowFrames, kFast);
  EXPECT_EQ(s.step(), 0);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);

  // Frames that fit at 0.75 but would not at full size with room (13 ms x 1.78 > 15 ms) stay
  // there: no stepping to and fro from window to window.
  RenderScale near;
  run(near, RenderScale::kWindowFrames, kSlow);
  ASSERT_EQ(near.step(), 1);
  run(near, RenderScale::kTryUpFrames - RenderScale::kWindowFrames, 0.013);
  EXPECT_EQ(near.step(), 1);
  EXPECT_EQ(near.changes(), 1);
}

TEST(RenderScale, HeldToTheDisplaysRateItTriesTheStepUpNowAndThenAndWaitsLongerAfterAMiss) {
  RenderScale s;
  run(s, RenderScale::kWindowFrames, kSlow);
  ASSERT_EQ(s.step(), 1);
  // Within the budget but showing no room (vsync): after a long while it tries full size.
  run(s, RenderScale::kTryUpFrames - RenderScale::kWindowFrames, kVsync);
  EXPECT_EQ(s.step(), 1);
  run(s, RenderScale::kWindowFrames, kVsync);
  ASSERT_EQ(s.step(), 0) << "tried the step up";
  // Full size misses: back at once, and the next try waits twice as long.
  run(s, RenderScale::kWindowFrames, kSlow);
  ASSERT_EQ(s.step(), 1);
  run(s, RenderScale::kTryUpFrames, kVsync);
  EXPECT_EQ(s.step(), 1) << "tried again too soon";
  run(s, RenderScale::kTryUpFrames, kVsync);
  EXPECT_EQ(s.step(), 0);
  // This time it holds, and stays.
  run(s, 50 * RenderScale::kWindowFrames, kVsync);
  EXPECT_EQ(s.step(), 0);
}

}  // namespace
