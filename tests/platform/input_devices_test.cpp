// Keys held across frames and the gamepad, from scripts as from the window: what the game reads
// in each frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "support/SceneFixture.h"

namespace {

// A scene and a script runner on one clock. The fixture is declared before the runner because the
// runner is built from its input.
struct Played {
  kgtest::SceneFixture f;
  std::unique_ptr<kg::ScriptRunner> runner;
  float now = 0;
  explicit Played(const std::string& script)
      : runner(std::make_unique<kg::ScriptRunner>(kg::parseScript(script), f.input)) {}
  // One frame at `now`, then time moves on by a frame.
  const kg::Input& frame() {
    // The script is fed before the scene's frame, so a line due now is seen in this very frame.
    runner->feed(now, f.scene, {});
    f.frame();
    now += 1.0f / 60.0f;
    return f.input;
  }
  // Runs the frames before t; the small margin keeps rounding in the summed time from adding one
  // that belongs at t. From 0, until(0.12f) runs eight, the last at 7 / 60 = 0.117.
  const kg::Input& until(float t) {
    while (now < t - 1e-4f) frame();
    return f.input;
  }
};

// The times of the frames in which `key` went down, and went up.
struct Seen {
  std::vector<float> pressed, released;
  int heldFrames = 0;
};
// Starts from where p.now stands, so a test can watch one key and then go on with the same script.
// The time is read before frame() moves it on.
Seen watch(Played& p, const char* key, float until) {
  Seen seen;
  while (p.now < until) {
    const float t = p.now;
    const kg::Input& in = p.frame();
    if (in.keyPressed(key)) seen.pressed.push_back(t);
    if (in.keyReleased(key)) seen.released.push_back(t);
    seen.heldFrames += in.keyHeld(key);
  }
  return seen;
}

TEST(InputDevices, AKeyHeldFromKeydownToKeyup) {
  Played p("0.1 keydown space\n0.7 keyup space\n");
  const Seen s = watch(p, "space", 1.0f);
  ASSERT_EQ(s.pressed.size(), 1u) << "pressed once, not every frame it is held";
  ASSERT_EQ(s.released.size(), 1u);
  EXPECT_NEAR(s.pressed[0], 0.1f, 0.02f);
  EXPECT_NEAR(s.released[0], 0.7f, 0.02f);
  // 0.6 s at 60 frames a second is 36; one either way allows for rounding in the frame times.
  EXPECT_NEAR(s.heldFrames, 36, 1) << "held for the 0.6 s between";
  EXPECT_EQ(p.f.input.lastDevice(), kg::InputDevice::Keyboard);
}

TEST(InputDevices, PadButtonsAreKeysAndBIsTheBackKey) {
  // B goes down in upper case and up in lower case: both name one button.
  Played p("0.1 pad a 1\n0.3 pad a 0\n0.5 pad B 1\n0.6 pad b 0\n");
  const Seen a = watch(p, "pad-a", 0.45f);
  ASSERT_EQ(a.pressed.size(), 1u);
  ASSERT_EQ(a.released.size(), 1u);
  EXPECT_NEAR(a.released[0] - a.pressed[0], 0.2f, 0.02f);
  EXPECT_EQ(p.f.input.lastDevice(), kg::InputDevice::Gamepad);
  std::vector<float> backs;
  while (p.now < 0.8f) {
    const float t = p.now;
    if (p.frame().backReleased()) backs.push_back(t);
  }
  ASSERT_EQ(backs.size(), 1u);
  EXPECT_NEAR(backs[0], 0.6f, 0.02f) << "the back key acts when B is let go";
}

TEST(InputDevices, TheLeftStickIsAnAxisAndFourButtonsThatDoNotChatter) {
  Played p("0.1 pad leftx -0.8\n0.2 pad leftx -0.4\n0.3 pad leftx -0.1\n0.4 pad lefty 0.9\n");
  // A reference to the live input, so each later until() changes what it reads.
  const kg::Input& in = p.until(0.12f);
  EXPECT_FLOAT_EQ(in.axis("pad-leftx"), -0.8f);
  EXPECT_TRUE(in.keyHeld("pad-stickleft"));
  EXPECT_FALSE(in.keyHeld("pad-stickright"));
  p.until(0.22f);
  // Held at -0.4 but let go at -0.1, so the release point lies between the two.
  EXPECT_TRUE(in.keyHeld("pad-stickleft")) << "a stick coming back a little stays pushed";
  p.until(0.32f);
  EXPECT_FALSE(in.keyHeld("pad-stickleft"));
  p.until(0.42f);
  EXPECT_TRUE(in.keyHeld("pad-stickup")) << "up is positive";
}

TEST(InputDevices, BadDeviceLinesNameTheLine) {
  struct Case {
    const char* text;
    const char* mustSay;
  };
  const Case cases[] = {
      {"0 keydown\n", "script line 1: 'keydown' takes NAME"},
      {"0 key a\n1 keyup a b\n", "script line 2: 'keyup' takes NAME"},
      {"0 pad z 1\n", "unknown pad button or axis 'z'"},
      {"0 pad a 0.5\n", "1 (down) or 0 (up)"},
      {"0 pad leftx 2\n", "from -1 to 1"},
      {"0 pad a\n", "'pad' takes BUTTON|AXIS VALUE"},
      {"0 pad a down\n", "VALUE must be a number"},
  };
  for (const Case& c : cases) {
    try {
      kg::parseScript(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const kg::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mustSay), std::string::npos) << e.what();
    }
  }
}

}  // namespace
