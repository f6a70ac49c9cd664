// The game with the keyboard alone and with a gamepad alone: the focus ring through the menus,
// and a match slid, thrown, steered and paused with keys, as scripts press them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/KeyboardPlay.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "support/GameFixture.h"

namespace {

using kgtest::Game;
using keglaro::mainScript;

kg::EventSystem& events(Game& g) { return *kg::EventSystem::current(g.scene()); }
std::string selectedPath(Game& g) {
  const kg::GameObject* o = events(g).selectedObject();
  return o ? o->path() : "";
}

// Starts a one-player match with nothing but `go` (Enter, or the pad's A) on the help screen.
void startMatchWith(Game& g, const std::string& go) {
  g.run(0.6f);
  g.call("setGameMode", "0");
  g.call("setPlayerCount", "1");
  g.call("startGame");
  ASSERT_TRUE(g.runUntil([] { return mainScript::curScreen == "Help"; }, 3.0f));
  g.run(0.3f);
  g.play(go);
  ASSERT_TRUE(g.runUntil(
      [&] {
        return mainScript::curScreen == "InGame" && g.ms().pinsUpDownAnimValue == 0.0f && mainScript::btnAnimValue == 0.0f;
      },
      5.0f))
      << "the help screen did not go away; on " << mainScript::curScreen;
}

TEST(KeyboardMenus, TheFocusRingWalksTheMainMenuAndEnterPressesTheFocusedButton) {
  Game g;
  ASSERT_TRUE(g.runUntil([] { return mainScript::curScreen == "MainMenu" && mainScript::btnAnimValue == 0.0f; }, 5.0f));
  EXPECT_FALSE(events(g).focusVisible());
  const std::vector<kg::Selectable*> reachable = events(g).reachableControls();
  ASSERT_GE(reachable.size(), 4u) << "the main menu's buttons";
  // The menu's buttons, and the house banner under them while it shows.
  for (kg::Selectable* s : reachable) {
    const std::string path = s->gameObject().path();
    EXPECT_TRUE(path.rfind("Canvas/MainMenu/", 0) == 0 || path.rfind("Canvas/BannerAdPlace/", 0) == 0)
        << path << " is not on the menu";
  }

  // The first key shows the ring on the first control; Tab walks them all and comes round.
  g.play("0 key down\n");
  g.run(0.1f);
  EXPECT_TRUE(events(g).focusVisible());
  const std::string first = selectedPath(g);
  EXPECT_EQ(first, reachable.front()->gameObject().path());
  const kg::GameObject* ring = g.scene().tryFind("Canvas/FocusRing");
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->activeInHierarchy());
  const kg::Rect ringRect = ring->requireRectTransform().screenRect();
  const kg::Rect focused = events(g).selectedObject()->requireRectTransform().screenRect();
  EXPECT_LT(ringRect.x, focused.x);
  EXPECT_GT(ringRect.x + ringRect.width, focused.x + focused.width) << "the ring goes round the control";
  std::vector<std::string> seen{first};
  for (std::size_t n = 0; n < reachable.size(); ++n) {
    g.play("0 key tab\n");
    g.run(0.05f);
    seen.push_back(selectedPath(g));
  }
  EXPECT_EQ(seen.back(), first) << "Tab comes round to the first control";
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), reachable.size());

  // Down from the top goes to a control below it.
  const float topY = events(g).selectedObject()->requireRectTransform().screenRect().center().y;
  g.play("0 key down\n");
  g.run(0.05f);
  EXPECT_LT(events(g).selectedObject()->requireRectTransform().screenRect().center().y, topY);

  // Tab to PLAY and press it with Enter: the mode choice comes up; Escape goes back.
  for (int n = 0; n < 20 && selectedPath(g) != "Canvas/MainMenu/PlayBtn"; ++n) {
    g.play("0 key tab\n");
    g.run(0.05f);
  }
  ASSERT_EQ(selectedPath(g), "Canvas/MainMenu/PlayBtn");
  g.play("0 key return\n");
  EXPECT_TRUE(g.runUntil([] { return mainScript::curScreen == "ModeSelect"; }, 3.0f));
  g.run(1.0f);
  g.play("0 key escape\n");
  EXPECT_TRUE(g.runUntil([] { return mainScript::curScreen == "MainMenu"; }, 3.0f));

  // A press of the pointer puts the ring away.
  g.play("0 key tab\n0.2 down 5 5\n0.25 up 5 5\n");
  g.run(0.1f);
  EXPECT_TRUE(events(g).focusVisible());
  g.run(0.3f);
  EXPECT_FALSE(events(g).focusVisible());
  EXPECT_FALSE(g.scene().find("Canvas/FocusRing").activeSelf());
}

struct Device {
  const char* name;
  const char* go;         // leaves the help screen
  const char* leftDown;   // starts sliding left
  const char* leftUp;
  const char* throwDown;  // starts the throw
  const char* throwUp;
  const char* rightDown;  // steers right
  const char* rightUp;
  const char* pause;      // pauses and resumes
};

const Device kDevices[] = {
    {"keyboard", "0 key return\n", "keydown left", "keyup left", "keydown space", "keyup space", "keydown right",
     "keyup right", "key p"},
    {"gamepad", "0 pad a 1\n0.05 pad a 0\n", "pad leftx -1", "pad leftx 0", "pad a 1", "pad a 0", "pad dpright 1",
     "pad dpright 0", "pad start 1\n0.05 pad start 0"},
};

TEST(KeyboardPlay, AMatchIsSlidThrownSteeredAndPausedWithOneDeviceAlone) {
  for (const Device& d : kDevices) {
    SCOPED_TRACE(d.name);
    Game g;
    startMatchWith(g, d.go);
    mainScript& m = g.ms();
    const float x0 = m.thisTransform->position().x;
    g.play(std::string("0 ") + d.leftDown + "\n0.3 " + d.leftUp + "\n");
    g.run(0.4f);
    const float slid = m.thisTransform->position().x - x0;
    EXPECT_NEAR(slid, -keglaro::KeyboardPlay::kSlideSpeed * 0.3f, 0.15f) << "slid left for 0.3 s";
    EXPECT_FALSE(m.shotStarted);

    // Held 0.6 s and let go: the ball goes; held right after the release, it drifts right.
    g.play(std::string("0 ") + d.throwDown + "\n0.6 " + d.throwUp + "\n0.7 " + d.rightDown + "\n1.2 " + d.rightUp + "\n");
    g.run(0.65f);
    EXPECT_TRUE(m.shotStarted) << "let go after 0.6 s, the ball is thrown";
    EXPECT_GE(m.shootForce, mainScript::minForce);
    EXPECT_LE(m.shootForce, mainScript::maxForce);
    EXPECT_GT(m.thisRigidbody->velocity().z, 20.0f);
    g.run(0.6f);
    EXPECT_GT(m.thisRigidbody->velocity().x, 2.0f) << "steered right after the release";

    // Pause and resume.
    g.play(std::string("0 ") + d.pause + "\n");
    EXPECT_TRUE(g.runUntil([&] { return mainScript::curScreen == "Pause" && m.bGamePaused; }, 2.0f));
    g.run(0.8f);
    g.play(std::string("0 ") + d.pause + "\n");
    EXPECT_TRUE(g.runUntil([&] { return mainScript::curScreen == "InGame" && !m.bGamePaused; }, 3.0f));
    EXPECT_TRUE(g.runUntil([&] { return m.totalFallenPins > 0 || m.ballReachedEnd; }, 10.0f)) << "the ball reached the pins";
  }
}

// Moves the ring with `down`/`up` presses until it is on `path`; false when it never gets there.
bool focusOn(Game& g, const std::string& path, const std::string& down, const std::string& up) {
  for (const std::string* key : {&down, &up}) {
    for (int n = 0; n < 12 && selectedPath(g) != path; ++n) {
      g.play("0 " + *key + "\n");
      g.run(0.1f);
    }
  }
  return selectedPath(g) == path;
}

TEST(KeyboardPlay, FromTheMainMenuToTheFirstBallWithTheGamepadAlone) {
  Game g;
  ASSERT_TRUE(g.runUntil([] { return mainScript::curScreen == "MainMenu" && mainScript::btnAnimValue == 0.0f; }, 5.0f));
  const std::string down = "pad dpdown 1\n0.05 pad dpdown 0", up = "pad dpup 1\n0.05 pad dpup 0";
  const std::string a = "0 pad a 1\n0.05 pad a 0\n";
  struct Step {
    const char* button;
    const char* next;
  };
  for (const Step& step : {Step{"Canvas/MainMenu/PlayBtn", "ModeSelect"}, Step{"Canvas/ModeSelect/SingleBtn", "EnterName"},
                           Step{"Canvas/EnterName/StartBtn", "Help"}}) {
    ASSERT_TRUE(focusOn(g, step.button, down, up)) << "the ring never reached " << step.button << "; it is on "
                                                   << selectedPath(g);
    g.play(a);
    ASSERT_TRUE(g.runUntil([&] { return mainScript::curScreen == step.next; }, 3.0f)) << step.button;
    g.runUntil([] { return mainScript::btnAnimValue == 0.0f; }, 3.0f);
    g.run(0.3f);
  }
  const std::string help = g.scene().find("Canvas/Help/Texts").requireComponent<kg::Text>().text;
  EXPECT_NE(help.find("HOLD A, LET GO TO THROW"), std::string::npos) << "the help names the gamepad's buttons: " << help;
  g.play(a);
  ASSERT_TRUE(g.runUntil(
      [&] { return mainScript::curScreen == "InGame" && g.ms().pinsUpDownAnimValue == 0.0f && mainScript::btnAnimValue == 0.0f; },
      5.0f));
  g.play("0 pad a 1\n0.6 pad a 0\n");
  g.run(0.7f);
  EXPECT_TRUE(g.ms().shotStarted);
}

TEST(KeyboardPlay, TheLongerTheThrowKeyIsHeldTheFasterTheBall) {
  struct Case {
    float held;
    float force;
  };
  // A short hold gives the slowest throw whatever the random part; a full one the fastest.
  for (const Case c : {Case{0.15f, static_cast<float>(mainScript::minForce)},
                       Case{1.3f, static_cast<float>(mainScript::maxForce)}}) {
    Game g;
    startMatchWith(g, "0 key space\n");
    g.play("0 keydown space\n" + std::to_string(c.held) + " keyup space\n");
    g.run(c.held + 0.1f);
    ASSERT_TRUE(g.ms().shotStarted) << c.held;
    EXPECT_FLOAT_EQ(g.ms().shootForce, c.force) << "held " << c.held << " s";
  }
}

TEST(KeyboardPlay, NoThrowWhileTheScorecardIsUpAndATouchThrowStillWorks) {
  Game g;
  g.run(0.6f);
  g.call("setGameMode", "0");
  g.call("setPlayerCount", "1");
  g.play("0 key space\n");  // the last device was the keyboard, then the finger taps the help away
  g.run(0.1f);
  g.call("startGame");
  ASSERT_TRUE(g.runUntil([] { return mainScript::curScreen == "Help"; }, 3.0f));
  g.run(0.2f);
  const kg::Text& help = g.scene().find("Canvas/Help/Texts").requireComponent<kg::Text>();
  EXPECT_NE(help.text.find("PRESS ENTER TO START"), std::string::npos) << help.text;
  g.play("0 down 540 900\n");
  g.run(0.05f);
  EXPECT_NE(help.text.find("TAP ANYWHERE TO START"), std::string::npos) << "the finger's own help: " << help.text;
  g.play("0 up 540 900\n");
  ASSERT_TRUE(g.runUntil(
      [&] { return mainScript::curScreen == "InGame" && g.ms().pinsUpDownAnimValue == 0.0f && mainScript::btnAnimValue == 0.0f; },
      5.0f));
  g.play("0 swipe 540 200 545 1100 0.15\n");
  g.run(0.3f);
  EXPECT_TRUE(g.ms().shotStarted) << "the finger throws as before";
  ASSERT_TRUE(g.runUntil(
      [&] { return g.ms().scorecardActive && g.ms().scorecardAnimValue < 0.02f && !g.ms().ballReachedEnd; }, 15.0f));
  g.run(0.5f);
  ASSERT_EQ(g.ms().scorecardAnimTarget, 0.0f) << "the scorecard waits for the player";
  const int throws = mainScript::totalThrowsVal;
  g.play("0 keydown space\n0.6 keyup space\n");
  g.run(0.1f);
  EXPECT_EQ(g.ms().scorecardAnimTarget, 1.0f) << "Space puts the scorecard away, as a tap does";
  g.run(0.6f);
  EXPECT_EQ(mainScript::totalThrowsVal, throws) << "and throws no ball";
}

}  // namespace
