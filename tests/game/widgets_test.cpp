// The interface widgets in a small scene: their formulas at a few values of the transition, the
// title, the banner offset and real time, and the two that show game values by field name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Widgets.h"
#include "support/GameFixture.h"
#include "support/SceneFixture.h"
#include "ui/uiWidgets.h"

namespace {

using keglaro::mainScript;

// The ball is inactive, yet the toggle and the two texts name its mainScript as their source, so
// their fields must be readable without the ball ever running. Each widget gets its own object
// with the few components it drives, and start values chosen to make the expected numbers easy to
// work out.
const char* kWidgetScene = R"({
  "objects": [
    { "name": "ball", "active": false, "components": [ { "type": "mainScript" } ] },
    { "name": "Canvas", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [1080, 1920] }, "children": [
      { "name": "Slides", "rect": { "anchoredPosition": [200, 300] },
        "components": [ { "type": "CanvasGroup" },
                        { "type": "uiAnimator", "animX": true, "animScaleX": true, "animScaleY": true, "animAlpha": true } ] },
      { "name": "Title", "rect": { "anchoredPosition": [0, -500] },
        "components": [ { "type": "uiAnimator", "isGameName": true, "animX": true } ] },
      { "name": "Banner", "rect": { "anchoredPosition": [0, 300] },
        "components": [ { "type": "uiAnimator", "animY": true, "affectedByBannerAd": true } ] },
      { "name": "Swing", "rect": { "anchoredPosition": [100, 0] }, "components": [ { "type": "uiPingPongAnim" } ] },
      { "name": "Blink", "rect": {}, "components": [ { "type": "CanvasGroup" }, { "type": "blinkingText" } ] },
      { "name": "Tip", "rect": {}, "components": [ { "type": "CanvasGroup" }, { "type": "tooltipScript", "animAlpha": true } ] },
      { "name": "Sound", "rect": {}, "components": [
          { "type": "Toggle", "isOn": true },
          { "type": "toggleOnEnabled", "targetGameObject": "ball", "targetScript": "mainScript", "targetVariable": "soundEnabled" } ],
        "children": [ { "name": "Background", "rect": {}, "components": [ { "type": "Image" } ] } ] },
      { "name": "Average", "rect": {}, "components": [ { "type": "Text" },
          { "type": "setTextFromVariable", "targetGameObject": "ball", "targetScript": "mainScript", "targetVariable": "averageScore" } ] },
      { "name": "Games", "rect": {}, "components": [ { "type": "Text" },
          { "type": "setTextFromVariable", "targetGameObject": "ball", "targetScript": "mainScript", "targetVariable": "totalGamesPlayed" } ] },
      { "name": "Rate", "rect": {}, "components": [ { "type": "Text" }, { "type": "fps" } ] }
    ] },
    { "name": "Spinner", "components": [ { "type": "rotateObject", "rotationDir": [0, 0, 10] } ] },
    { "name": "Shrinks", "components": [ { "type": "uiAnimForObjects", "animScaleX": true, "animScaleZ": true } ] },
    { "name": "Bob", "position": [1, 2, 3], "components": [ { "type": "pingPongAnimObjects", "y": true, "isFlipped": true } ] },
    { "name": "Sparks", "components": [ { "type": "ParticleSystem", "emissionRate": 50, "lifetime": 5 }, { "type": "particleOnPause" } ] }
  ]
})";

// Each test gets a new scene and clock from its own fixture object, but mainScript keeps its
// values in statics that outlive the test. They are therefore reset on both sides of every test.
class Widgets : public ::testing::Test {
 protected:
  // The types must be registered before the load, because the scene text names its components by
  // type string. The statics are reset before it too, so that no value of an earlier test is there
  // to be read while the scene comes up.
  void SetUp() override {
    keglaro::registerGameTypes();
    mainScript::resetStatics();
    kg::setLogLevel(kg::LogLevel::Warning);
    kg::loadSceneText(kWidgetScene, "widgets test scene", f.scene);
  }
  void TearDown() override { mainScript::resetStatics(); }

  // Takes a path below Canvas, whereas on() and reshow() take the path from the root.
  kg::RectTransform& rect(const std::string& path) { return f.scene.find("Canvas/" + path).requireRectTransform(); }
  template <class T>
  T& on(const std::string& path) {
    return f.scene.find(path).requireComponent<T>();
  }
  // The transition at value v, moving or at rest, for one frame.
  void at(float v, bool moving = true) {
    // The statics are set before the frame because the widgets read them while it runs.
    // Expectations after at() therefore see the result of these very values.
    mainScript::btnAnimValue = v;
    mainScript::bAnimateGui = moving;
    f.frame();
  }
  // The widgets that read a field do so when they become active, so an object already showing has
  // to be switched off first to make it read again.
  void reshow(const std::string& path) {
    f.scene.find(path).setActive(false);
    f.scene.find(path).setActive(true);
  }

  kgtest::SceneFixture f;
};

TEST_F(Widgets, TheTransitionMovesShrinksAndFadesElementsOnlyWhileItRuns) {
  // Switched on fully out: at the anchor point, no size, transparent.
  EXPECT_FLOAT_EQ(rect("Slides").anchoredPosition.x, 0.0f);
  // No frame has run yet: the element must already be out of sight when the scene comes up, or it
  // would flash at full size in the first picture.
  EXPECT_FLOAT_EQ(rect("Slides").localScale().x, 0.0f);
  // Position follows start * (1 - 1.1 v), so at v = 0.5 it is 200 * 0.45 = 90 and at v = 1 it is
  // 200 * -0.1 = -20, a little past the anchor. Scale and alpha follow 1 - v without the 1.1. The
  // last case leaves the element at v = 0.25 for the check at rest below.
  struct Case {
    float v;
    float x;
  } cases[] = {{0.0f, 200.0f}, {0.5f, 90.0f}, {1.0f, -20.0f}, {0.25f, 145.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    at(c.v);
    EXPECT_NEAR(rect("Slides").anchoredPosition.x, c.x, 1e-4f);
    EXPECT_NEAR(rect("Slides").localScale().x, 1 - c.v, 1e-6f);
    EXPECT_NEAR(rect("Slides").localScale().y, 1 - c.v, 1e-6f);
    EXPECT_NEAR(on<kg::CanvasGroup>("Canvas/Slides").alpha, 1 - c.v, 1e-6f);
    EXPECT_FLOAT_EQ(rect("Slides").anchoredPosition.y, 300.0f);  // only the flagged axis moves
  }
  // Had 0.8 been applied, x would be 200 * 0.12 = 24 and the scale 0.2. Both still show the 0.25
  // of the last moving frame.
  at(0.8f, false);  // at rest: left where it was
  EXPECT_NEAR(rect("Slides").anchoredPosition.x, 145.0f, 1e-4f);
  EXPECT_NEAR(rect("Slides").localScale().x, 0.75f, 1e-6f);
}

// With isGameName set, the same formula runs on y and takes gameNamePos in place of btnAnimValue:
// at 0.5 that is -500 * 0.45 = -225, whether the transition stands at 0 or at 1.
TEST_F(Widgets, TheTitleFollowsTheTitlePositionNotTheTransition) {
  mainScript::gameNamePos = 0.5f;
  at(0.0f);
  EXPECT_NEAR(rect("Title").anchoredPosition.y, -500.0f * (1 - 1.1f * 0.5f), 1e-3f);
  at(1.0f);
  EXPECT_NEAR(rect("Title").anchoredPosition.y, -225.0f, 1e-3f);
  EXPECT_FLOAT_EQ(rect("Title").anchoredPosition.x, 0.0f);  // the title moves up and down only
  mainScript::gameNamePos = 1.0f;
  at(0.0f);
  EXPECT_NEAR(rect("Title").anchoredPosition.y, 50.0f, 1e-3f);  // just above its anchor: out of sight
}

// The offset is added to the start position, 300 + 100 = 400, and applies with the transition at
// rest, when uiAnimator otherwise leaves an element alone. Back at 0 the element returns to 300,
// so offsets must not pile up from frame to frame.
TEST_F(Widgets, AnElementMarkedForTheBannerStandsHigherWhileTheMenusShowABanner) {
  mainScript::adDisplacement = 100;
  at(0.0f, false);
  EXPECT_FLOAT_EQ(rect("Banner").anchoredPosition.y, 400.0f);
  mainScript::adDisplacement = 0;
  at(0.0f, false);
  EXPECT_FLOAT_EQ(rect("Banner").anchoredPosition.y, 300.0f);
}

// Unlike uiAnimator, uiAnimForObjects applies the value with bAnimateGui false as well: 1 - 0.3 =
// 0.7 on the two flagged axes, while y keeps its scale of 1.
TEST_F(Widgets, ObjectsScaleWithTheTransitionAlsoAtRest) {
  at(0.3f, false);
  const kg::Vec3 s = f.scene.find("Shrinks").transform().localScale();
  EXPECT_NEAR(s.x, 0.7f, 1e-6f);
  EXPECT_FLOAT_EQ(s.y, 1.0f);
  EXPECT_NEAR(s.z, 0.7f, 1e-6f);
}

TEST_F(Widgets, SwingsArePingPongsAboutTheStartOnRealTime) {
  // Real time r; with the defaults p = ping-pong(30 r, 10) − 5.
  struct Case {
    // At r = 2/6 the ping-pong has reached 10, so p = 5, x = 95 and y = 7. At r = 4/6 it is back
    // at 0, so p = -5, x = 105 and y = -3. The other rows are the crossings through the start
    // point.
    float r;
    float x;  // uiPingPongAnim from 100: x = 100 − p
    float y;  // pingPongAnimObjects, flipped, from 2: y = 2 + p
  } cases[] = {{1.0f / 6.0f, 100.0f, 2.0f}, {2.0f / 6.0f, 95.0f, 7.0f}, {3.0f / 6.0f, 100.0f, 2.0f},
               {4.0f / 6.0f, 105.0f, -3.0f}, {5.0f / 6.0f, 100.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    // The step is the gap from the present real time to r, which lands the frame on r itself. The
    // cases must stay in rising order, or the step would be negative.
    f.frame(c.r - f.clock.realtimeSinceStartup());
    EXPECT_NEAR(rect("Swing").anchoredPosition.x, c.x, 1e-3f);
    const kg::Vec3 p = f.scene.find("Bob").transform().localPosition();
    EXPECT_NEAR(p.y, c.y, 1e-3f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
  }
}

TEST_F(Widgets, BlinkingNeverGoesBelowHalfOpacity) {
  // Both start outside the range of an opacity, so the first frame replaces them.
  float lo = 2, hi = -1;
  // 90 frames are 1.5 s, or three whole blinks at two a second. A frame need not fall on the very
  // turning point, hence the 0.02 of slack at either end below.
  for (int frame = 0; frame < 90; ++frame) {
    f.frame(1.0f / 60.0f);
    const float a = on<kg::CanvasGroup>("Canvas/Blink").alpha;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_GE(lo, 0.5f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, 0.52f);  // and it does blink, twice a second
  EXPECT_GT(hi, 0.98f);
}

TEST_F(Widgets, ARotatingObjectStopsTurningWhilePausedButKeepsPulsing) {
  kg::Transform& t = f.scene.find("Spinner").transform();
  for (int frame = 0; frame < 30; ++frame) f.frame(1.0f / 60.0f);
  const float turned = t.localEulerAngles().z;
  EXPECT_NEAR(turned, 10 * 7 * 0.5f, 1e-2f);  // 7 times rotationDir a game second
  // With the time scale at 0 the clock's game time stands still while real time goes on. The turn
  // follows the first and the pulse the second.
  f.clock.setTimeScale(0);
  const float scale = t.localScale().x;
  for (int frame = 0; frame < 30; ++frame) f.frame(1.0f / 60.0f);
  EXPECT_NEAR(t.localEulerAngles().z, turned, 1e-3f);
  EXPECT_NE(t.localScale().x, scale);
  // 200 more frames, over 3 s of real time, watch the limits of the pulse: the lower one on x, the
  // upper one on y. It leaves z at 1.
  for (int frame = 0; frame < 200; ++frame) {
    f.frame(1.0f / 60.0f);
    EXPECT_GE(t.localScale().x, 0.8f - 1e-5f);
    EXPECT_LE(t.localScale().y, 1.2f + 1e-5f);
  }
  EXPECT_FLOAT_EQ(t.localScale().z, 1.0f);
}

TEST_F(Widgets, ATooltipTogglesOpenAndClosedAlsoMidWayOnRealTime) {
  auto& tip = on<keglaro::tooltipScript>("Canvas/Tip");
  f.frame();
  EXPECT_FLOAT_EQ(rect("Tip").localScale().x, 0.0f);
  f.clock.setTimeScale(0);  // it runs while paused
  tip.toggleTooltip();
  for (int frame = 0; frame < 3; ++frame) f.frame();
  // Guards for the next step: were the tooltip already fully open or still shut here, the second
  // toggle would not be a mid-way one.
  ASSERT_GT(tip.animValue, 0.2f);
  ASSERT_LT(tip.animValue, 0.9f);
  // The toggle has to turn round an opening that is still under way, not let it finish first. The
  // target changes at once; animValue follows over the next frames.
  tip.toggleTooltip();  // mid-way: closes
  EXPECT_EQ(tip.animTarget, 0.0f);
  for (int frame = 0; frame < 60; ++frame) f.frame();
  EXPECT_LT(tip.animValue, 1e-3f);
  tip.showTooltip();
  for (int frame = 0; frame < 60; ++frame) f.frame();
  EXPECT_NEAR(tip.animValue, 1.0f, 1e-3f);
  // One value drives both size and opacity, so the two cannot drift apart.
  EXPECT_NEAR(rect("Tip").localScale().y, tip.animValue, 1e-6f);
  EXPECT_NEAR(on<kg::CanvasGroup>("Canvas/Tip").alpha, tip.animValue, 1e-6f);
  tip.hideTooltip();
  EXPECT_EQ(tip.animTarget, 0.0f);
}

// The Background image is the "off" picture: it is enabled exactly when the toggle is off.
// toggleOnEnabled finds soundEnabled by name through the ball.
TEST_F(Widgets, AToggleShowsTheSharedSettingEachTimeItIsShown) {
  auto& toggle = on<kg::Toggle>("Canvas/Sound");
  auto& background = on<kg::Image>("Canvas/Sound/Background");
  mainScript::soundEnabled = true;
  reshow("Canvas/Sound");
  EXPECT_TRUE(toggle.isOn());
  EXPECT_FALSE(background.enabled());
  mainScript::soundEnabled = false;
  EXPECT_TRUE(toggle.isOn());  // nothing is read until it is shown again
  reshow("Canvas/Sound");
  EXPECT_FALSE(toggle.isOn());
  EXPECT_TRUE(background.enabled());
  // No reshow here: the change of the toggle alone must update the background.
  toggle.setIsOn(true);  // the background follows every change
  EXPECT_FALSE(background.enabled());
}

// One field is a string and the other a number, so reading by name has to turn both into text.
// Like the toggle, a text keeps what it showed until it is shown again.
TEST_F(Widgets, TextsShowTheCurrentValueOfANamedFieldEachTimeTheyAreShown) {
  mainScript::averageScore = "123";
  mainScript::totalGamesPlayed = 7;
  reshow("Canvas/Average");
  reshow("Canvas/Games");
  EXPECT_EQ(on<kg::Text>("Canvas/Average").text, "123");
  EXPECT_EQ(on<kg::Text>("Canvas/Games").text, "7");
  mainScript::averageScore = "0";  // a reset of the statistics
  EXPECT_EQ(on<kg::Text>("Canvas/Average").text, "123");
  reshow("Canvas/Average");
  EXPECT_EQ(on<kg::Text>("Canvas/Average").text, "0");
}

TEST_F(Widgets, AMisnamedFieldFailsNamingIt) {
  // The three names are object, script and field. Each source in this test has one of them wrong
  // and the others right, so each step of the lookup fails by itself. The component passed to
  // read() is the same throughout.
  keglaro::FieldSource source{"ball", "mainScript", "noSuchField"};
  try {
    (void)source.read(on<keglaro::setTextFromVariable>("Canvas/Average"));
    FAIL() << "no error";
  } catch (const kg::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("noSuchField"), std::string::npos) << e.what();
  }
  source = {"ball", "noSuchScript", "averageScore"};
  EXPECT_THROW((void)source.read(on<keglaro::setTextFromVariable>("Canvas/Average")), kg::SceneError);
  source = {"noSuchObject", "mainScript", "averageScore"};
  EXPECT_THROW((void)source.read(on<keglaro::setTextFromVariable>("Canvas/Average")), kg::SceneError);
}

TEST_F(Widgets, TheFrameRateIsTheMeanRateOverHalfASecondAndAPauseAddsNothing) {
  // 30 frames of 1/60 s make the half second; the 31st makes sure it is over even if the sum
  // rounds to just below 0.5. The two leading blanks are part of the expected text.
  for (int frame = 0; frame < 31; ++frame) f.frame(1.0f / 60.0f);
  EXPECT_EQ(on<kg::Text>("Canvas/Rate").text, "  60.00");
  f.clock.setTimeScale(0);
  // Two real seconds at another rate, with no game time passing: the text must keep the last mean,
  // without counting these frames.
  for (int frame = 0; frame < 60; ++frame) f.frame(1.0f / 30.0f);
  EXPECT_EQ(on<kg::Text>("Canvas/Rate").text, "  60.00");
  f.clock.setTimeScale(1);
  // 31 frames of 1/30 s last just over a second, enough to finish a half second that holds none of
  // the earlier 1/60 s frames. A shorter run could show a mix of both rates.
  for (int frame = 0; frame < 31; ++frame) f.frame(1.0f / 30.0f);  // one whole half second at 30
  EXPECT_EQ(on<kg::Text>("Canvas/Rate").text, "  30.00");
}

TEST_F(Widgets, ParticlesKeepPlayingWhileTheGameIsPaused) {
  auto& sparks = on<kg::ParticleSystem>("Sparks");
  f.clock.setTimeScale(0);
  // The first frame gives the count to compare with. Particles live 5 s, so none of them dies
  // during the one second that follows and the count can only grow.
  f.frame();
  const std::size_t before = sparks.particleCount();
  for (int frame = 0; frame < 60; ++frame) f.frame(1.0f / 60.0f);
  EXPECT_GT(sparks.particleCount(), before + 30);  // 50 a second, for a real second
}

// In the real game: a frame where the main menu comes in half-way.
TEST(WidgetsInTheGame, HalfWayThroughTheMenuTransitionTheElementsAreAtHalfScale) {
  kgtest::Game game;
  // The value falls towards 0 as the menu comes in, so this stops on the first frame below 0.5.
  // The assertion after it makes sure that frame is still mid-way, with the elements between 0.5
  // and 0.7 of their size.
  ASSERT_TRUE(game.runUntil([] { return mainScript::btnAnimValue < 0.5f; }, 3.0f));
  const float v = mainScript::btnAnimValue;
  ASSERT_GT(v, 0.3f);
  for (const char* path : {"Canvas/MainMenu/PlayBtn", "Canvas/MainMenu/StatsBtn", "Canvas/MainMenu/AboutBtn"}) {
    SCOPED_TRACE(path);
    EXPECT_FLOAT_EQ(game.scene().find(path).transform().localScale().x, 1 - v);
    EXPECT_FLOAT_EQ(game.scene().find(path).transform().localScale().y, 1 - v);
  }
  // The title comes in on its own value.
  const kg::RectTransform& title = game.scene().find("Canvas/MainMenu/GameName").requireRectTransform();
  // The menu's title stands at -530 when gameNamePos is 0; the formula is the one tested on the
  // small scene.
  EXPECT_NEAR(title.anchoredPosition.y, -530.0f * (1 - 1.1f * mainScript::gameNamePos), 1e-2f);
  ASSERT_TRUE(game.runUntil([] { return mainScript::btnAnimValue == 0.0f; }, 3.0f));
  game.run(0.5f);
  // uiAnimator stops writing once the transition rests, so the tolerance leaves room for a last
  // moving frame that ended slightly short of full size.
  EXPECT_NEAR(game.scene().find("Canvas/MainMenu/PlayBtn").transform().localScale().x, 1.0f, 0.005f);
}

}  // namespace
