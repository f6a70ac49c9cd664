/*
 * Drives keyframe animation from scene text to object transforms and compares the poses with the
 * clips worked out by hand. A test loads JSON into the fixture's scene, sets parameters on the
 * Animator, runs frames and reads the moved objects back. Every step runs the scene's frame first
 * and then advances the animators by that frame's game time, so pausing the clock pauses them. The
 * animation types have to be registered before a load. Later tests sample a track directly, or
 * bring their own scenes to check looping and the errors for bad data.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "support/SceneFixture.h"

namespace {

// A wiper like the lane's: the bar comes down, sweeps back, and rises again by itself.
const char* kWiper = R"({ "objects": [
  { "name": "levelParent", "children": [
    { "name": "wiper1", "components": [ {
        "type": "Animator",
        "parameters": { "fallParameter": false, "swipeParameter": false },
        "default": "Up",
        "states": [
          { "name": "Up", "clip": { "tracks": [
              { "path": "wiperMesh1", "keys": [[0, 0, 9.7, 0]] } ] } },
          { "name": "Down", "clip": { "length": 1, "tracks": [
              { "path": "wiperMesh1", "keys": [[0, 0, 9.7, 0], [1, 0, 1.8, 0]] } ] } },
          { "name": "Sweep", "clip": { "tracks": [
              { "path": "wiperMesh1", "keys": [[0, 0, 1.8, 0], [0.5, 0, 1.8, -5]] },
              { "path": "wiperMesh1/wiperMesh2", "property": "rotation", "keys": [[0, 0, 0, 0], [0.5, 40, 0, 0]] } ] } },
          { "name": "Rise", "clip": { "tracks": [
              { "path": "wiperMesh1", "interpolation": "smooth", "keys": [[0, 0, 1.8, -5], [1, 0, 9.7, 0]] } ] } }
        ],
        "transitions": [
          { "from": "Up", "to": "Down", "when": { "fallParameter": true } },
          { "from": "Rise", "to": "Down", "when": { "fallParameter": true } },
          { "from": "Down", "to": "Sweep", "when": { "fallParameter": false, "swipeParameter": true } },
          { "from": "Sweep", "to": "Rise", "exitAtEnd": true }
        ] } ],
      "children": [ { "name": "wiperMesh1", "position": [0, 5, 0], "children": [ { "name": "wiperMesh2" } ] } ] } ] } ] })";

// Holds the scene and clock of one test, together with the helpers that move both on and look up
// the wiper's parts.
class AnimatorTest : public testing::Test {
 protected:
  void SetUp() override {
    kg::setLogLevel(kg::LogLevel::Error);
    kg::registerAnimTypes();
  }
  // Includes one step, so a test starts with the objects posed and one frame of animation already
  // played. Any exact count of frames has to allow for it.
  void load(const std::string& text) {
    kg::loadSceneText(text, "anim.json", f.scene);
    step();
  }
  // One frame of the loop, animators included (frame step 7).
  void step() {
    f.frame();
    // Must follow f.frame(), which sets the deltaTime of this frame. That time is scaled: at time
    // scale 0 the animators get 0.
    kg::advanceAnimators(f.scene, f.clock.deltaTime());
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole number of 1/60 s frames. Plain truncation would lose
    // a frame whenever the product comes out just below a whole number.
    for (int n = static_cast<int>(seconds * 60.0f + 0.5f); n > 0; --n) step();
  }
  kg::Animator& wiper() { return f.scene.find("levelParent/wiper1").requireComponent<kg::Animator>(); }
  // Local to wiper1, as the track's keys are, and looked up anew on each call.
  kg::Vec3 bar() { return f.scene.find("wiper1/wiperMesh1").transform().localPosition(); }

  kgtest::SceneFixture f;
};

TEST_F(AnimatorTest, FallParameterBringsTheBarDownOverTheClipAndHoldsIt) {
  load(kWiper);
  EXPECT_EQ(wiper().currentState(), "Up");
  EXPECT_FLOAT_EQ(bar().y, 9.7f);  // posed at start, not left where the scene put it
  run(0.5f);
  EXPECT_FLOAT_EQ(bar().y, 9.7f);  // no parameter, no move

  wiper().setBool("fallParameter", true);
  EXPECT_TRUE(wiper().getBool("fallParameter"));
  run(0.5f);
  EXPECT_EQ(wiper().currentState(), "Down");
  // The bar falls 7.9 in 60 frames, about 0.13 a frame, so 0.14 allows for one frame either way.
  EXPECT_NEAR(bar().y, (9.7f + 1.8f) / 2, 0.14f);  // half way, give or take a frame
  run(0.5f);
  EXPECT_NEAR(bar().y, 1.8f, 1e-4f);
  run(2.0f);
  EXPECT_NEAR(bar().y, 1.8f, 1e-4f);  // held at the end
  EXPECT_EQ(wiper().currentState(), "Down");
}

TEST_F(AnimatorTest, SweepThenRisesByItselfAndFallsAgainOnTheParameter) {
  load(kWiper);
  wiper().setBool("fallParameter", true);
  // Longer than the 1 s clip of Down, so the bar is fully lowered before the sweep.
  run(1.2f);
  // Down leaves for Sweep only with fallParameter false and swipeParameter true, so both have to
  // be set.
  wiper().setBool("fallParameter", false);
  wiper().setBool("swipeParameter", true);
  // Half of the 0.5 s sweep: z is half of -5 and the rotation half of 40. The tolerances cover a
  // frame's movement, about 0.17 and 1.3.
  run(0.25f);
  EXPECT_EQ(wiper().currentState(), "Sweep");
  EXPECT_NEAR(bar().z, -2.5f, 0.2f);
  EXPECT_NEAR(f.scene.find("wiperMesh2").transform().localEulerAngles().x, 20.0f, 1.5f);
  run(0.4f);  // past the sweep's end: the exit at the end takes over
  EXPECT_EQ(wiper().currentState(), "Rise");
  run(1.0f);
  EXPECT_NEAR(bar().y, 9.7f, 1e-4f);
  EXPECT_NEAR(bar().z, 0.0f, 1e-4f);

  wiper().setBool("swipeParameter", false);
  // Rise has no exit at its end, so it holds the raised pose until this parameter sends it to
  // Down.
  wiper().setBool("fallParameter", true);
  run(1.1f);
  EXPECT_EQ(wiper().currentState(), "Down");
  EXPECT_NEAR(bar().y, 1.8f, 1e-4f);
}

TEST_F(AnimatorTest, PausedGameTimeStopsTheAnimation) {
  load(kWiper);
  wiper().setBool("fallParameter", true);
  run(0.25f);
  const float y = bar().y;
  EXPECT_LT(y, 9.7f);
  f.clock.setTimeScale(0.0f);
  run(1.0f);
  EXPECT_FLOAT_EQ(bar().y, y);
  // The state's own time stands still too, at the 15 frames played before the pause, so the fall
  // resumes where it stopped.
  EXPECT_NEAR(wiper().stateTime(), 0.25f, 1e-5f);
  f.clock.setTimeScale(1.0f);
  run(0.25f);
  EXPECT_LT(bar().y, y);
}

TEST_F(AnimatorTest, CrossFadeStartsWhereTheObjectStands) {
  std::string text = kWiper;
  const std::string from = R"("to": "Down", "when": { "fallParameter": true } })";
  // Replaces the first match only, which is the transition from Up; the one from Rise keeps its
  // instant change. The searched text must match kWiper to the letter, or find() returns npos and
  // replace() throws.
  text.replace(text.find(from), from.size(), R"("to": "Down", "when": { "fallParameter": true }, "blend": 0.2 })");
  load(text);
  wiper().setBool("fallParameter", true);
  float last = bar().y;
  for (int n = 0; n < 15; ++n) {  // 0.25 s: the whole fade of 0.2 s and a little more
    step();
    EXPECT_LT(bar().y, last);
    // The clip alone falls about 0.13 a frame. While fading the bar may go faster to catch up with
    // it, but a drop of 0.3 would be a visible jump.
    EXPECT_GT(bar().y, last - 0.3f);
    if (n == 0) {
      EXPECT_LT(9.7f - bar().y, 0.02f);  // eases in: the clip alone would move 0.13 at once
    }
    // The fade lasts 12 frames; the first 10 are checked, clear of its end.
    if (n < 10) {
      EXPECT_TRUE(wiper().inTransition());
    }
    last = bar().y;
  }
  EXPECT_FALSE(wiper().inTransition());
  // The clip's time runs from the start of the fade, not from its end: after 15 frames the bar is
  // at 9.7 - 1.975 = 7.725.
  EXPECT_NEAR(bar().y, 9.7f - 7.9f * 0.25f, 1e-3f);  // on the clip once the fade is over
}

TEST_F(AnimatorTest, TrackSampling) {
  kg::AnimTrack t;
  // The gaps between keys differ, 1 s and 2 s, so time 2 is half way through the second and gives
  // y = 10. Times before the first key or after the last take that key's value.
  t.keys = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {3, {10, 20, 0}}};
  struct Case {
    kg::AnimInterpolation how;
    float time;
    kg::Vec3 expected;
  };
  // Smooth eases each gap by 3u² - 2u³: at u = 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10.
  // Half way it meets the linear value.
  const Case cases[] = {
      {kg::AnimInterpolation::Linear, -1, {0, 0, 0}},    {kg::AnimInterpolation::Linear, 0.25f, {2.5f, 0, 0}},
      {kg::AnimInterpolation::Linear, 2, {10, 10, 0}},   {kg::AnimInterpolation::Linear, 9, {10, 20, 0}},
      {kg::AnimInterpolation::Smooth, 0.25f, {1.5625f, 0, 0}}, {kg::AnimInterpolation::Smooth, 0.5f, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    t.interpolation = c.how;
    const kg::Vec3 v = t.sample(c.time);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.time;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.time;
  }
}

TEST_F(AnimatorTest, LoopingClipWrapsAndWholeTurnsSurvive) {
  load(R"({ "objects": [ { "name": "spinner", "components": [ { "type": "Animator",
      "states": [ { "name": "Spin", "clip": { "loop": true, "length": 1, "tracks": [
          { "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 360, 0]] } ] } } ] } ] } ] })");
  // 75 frames here and one in load() make 76, or 1.267 s. Wrapped to 0.267 s at 360 degrees a
  // second, that is 96. Keys 0 and 360 are the same orientation, so the turn survives only if the
  // angles themselves are interpolated.
  run(1.25f);
  EXPECT_NEAR(f.scene.find("spinner").transform().localEulerAngles().y, 90.0f + 6.0f, 0.01f);  // one frame in
}

TEST_F(AnimatorTest, BadDataNamesWhatIsWrong) {
  struct Case {
    const char* entry;
    const char* named;
  };
  const Case cases[] = {
      {R"("states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "B", "when": { "p": true } } ],
          "parameters": { "p": false })", "'B'"},
      {R"("states": [ { "name": "A" }, { "name": "B" } ], "transitions": [ { "from": "A", "to": "B", "when": { "q": true } } ])",
       "'q'"},
      {R"("states": [ { "name": "A" }, { "name": "B" } ], "transitions": [ { "from": "A", "to": "B" } ])", "exitAtEnd"},
      {R"("states": [ { "name": "A", "clip": { "tracks": [ { "keys": [[0, 1, 2]] } ] } } ])", "[time, x, y, z]"},
      {R"("states": [ { "name": "A", "clip": { "tracks": [ { "property": "colour", "keys": [[0, 1, 2, 3]] } ] } } ])",
       "'colour'"},
      {R"("states": [ { "name": "A" } ], "default": "Z")", "'Z'"},
      {R"("states": [ { "name": "A" } ], "sped": 2)", "'sped'"},
  };
  for (const Case& c : cases) {
    // A scene of its own for each case, so nothing left by a failed load reaches the next one.
    kgtest::SceneFixture g;
    const std::string text =
        std::string(R"({ "objects": [ { "name": "w", "components": [ { "type": "Animator", )") + c.entry + "} ] } ] }";
    try {
      kg::loadSceneText(text, "anim.json", g.scene);
      // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.entry;
    } catch (const kg::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("'w'"), std::string::npos) << e.what();
    }
  }
}

TEST_F(AnimatorTest, MissingTrackObjectFailsAtStartNamingThePath) {
  // Loaded without load(), whose step would throw outside the try. The loading itself must pass: a
  // track's path is resolved only when the animator starts, in the first frame.
  kg::loadSceneText(R"({ "objects": [ { "name": "wiper1", "components": [ { "type": "Animator",
      "states": [ { "name": "A", "clip": { "tracks": [ { "path": "wiperMesh9", "keys": [[0, 0, 0, 0]] } ] } } ] } ] } ] })",
                    "anim.json", f.scene);
  try {
    f.frame();
    FAIL() << "expected an error";
  } catch (const kg::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("wiper1/wiperMesh9"), std::string::npos) << e.what();
  }
}

}  // namespace
