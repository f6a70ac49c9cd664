// The screen shell: transition timing, queued actions, the back key on every screen, pausing,
// the Settings controls, the click sound and the hidden short-match counter. The controller
// sits on an inactive ball in a small scene of the fourteen screen containers; its references
// are set here, and the frames run the shell's own step and the timers as the loop does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/mainScript.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Toggle.h"
#include "storage/PrefKeys.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using keglaro::mainScript;

constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the tooltip widget: the shell closes tooltips through "hideTooltip".
class TooltipProbe : public kg::Component {
 public:
  void hideTooltip() { ++hidden; }
  int hidden = 0;
};

const char* kShellScene = R"({
  "objects": [
    { "name": "Canvas", "children": [
      { "name": "MainMenu" }, { "name": "ModeSelect" }, { "name": "EnterName" }, { "name": "About" },
      { "name": "BallSelect" }, { "name": "Stats" }, { "name": "InGame" }, { "name": "Pause" },
      { "name": "GameOver" }, { "name": "MessageBox" }, { "name": "Help" },
      { "name": "Settings", "children": [
        { "name": "SpinToggle1" }, { "name": "SpinToggle2" },
        { "name": "SpinTooltip1" }, { "name": "SpinTooltip2" } ] },
      { "name": "HighScores" }, { "name": "ChangeAlley" } ] },
    { "name": "music" }, { "name": "uiSounds" }, { "name": "ballRollingSoundObj" }
  ]
})";

// The scene, its services and the controller, with the shell set up as start-up leaves it.
// The sound service, the clip and the store outlive the scene, whose sources use them.
struct Shell {
  kg::EventLog events;
  kg::Resources resources{"", ""};
  kg::Audio audio{resources, &events};
  kg::AudioClip click{"Sounds/buttonClick", 0.1, 44100, 1};
  std::unique_ptr<kg::Prefs> prefs;
  kgtest::SceneFixture f;
  mainScript* m = nullptr;
  TooltipProbe* tooltips[2] = {};

  explicit Shell(const fs::path& store) {
    mainScript::resetStatics();
    keglaro::registerMainScript();
    kg::registerType<TooltipProbe>("screensTestTooltip").op("hideTooltip", &TooltipProbe::hideTooltip);
    prefs = std::make_unique<kg::Prefs>(store.string());
    f.services.prefs = prefs.get();
    f.services.audio = &audio;
    f.services.events = &events;
    kg::loadSceneText(kShellScene, "screens test scene", f.scene);

    kg::GameObject& ball = f.scene.createObject("ball");
    ball.setActive(false);  // the controller's own hooks need the whole game scene
    m = &ball.addComponent<mainScript>();
    m->musicAudioSource = &f.scene.find("music").addComponent<kg::AudioSource>();
    m->uiAudioSource = &f.scene.find("uiSounds").addComponent<kg::AudioSource>();
    m->ballRollingAudioSource = &f.scene.find("ballRollingSoundObj").addComponent<kg::AudioSource>();
    m->buttonClickSound = &click;
    m->spinToggleComponent1 = &f.scene.find("Canvas/Settings/SpinToggle1").addComponent<kg::Toggle>();
    m->spinToggleComponent2 = &f.scene.find("Canvas/Settings/SpinToggle2").addComponent<kg::Toggle>();
    tooltips[0] = &f.scene.find("Canvas/Settings/SpinTooltip1").addComponent<TooltipProbe>();
    tooltips[1] = &f.scene.find("Canvas/Settings/SpinTooltip2").addComponent<TooltipProbe>();
    m->setupMenuSystem();
  }

  // One frame as the loop runs it for the shell: the clock, the controller's first frame
  // step, then the timers that are due.
  void frame() {
    f.clock.beginFrame(kFrame);
    m->updateMenuSystem();
    f.scene.timers().advance(f.clock.time());
  }
  // Frames until the transition is at rest with nothing pending; returns how many ran.
  int settle() {
    int frames = 0;
    while (f.clock.time() <= 0.5f || mainScript::btnAnimValue != m->btnAnimTarget ||
           m->screenToGoAfterMenuAnim != "null" || !m->whatToDoAfterMenuAnim.empty()) {
      frame();
      if (++frames > 600) {
        ADD_FAILURE() << "the transition never came to rest";
        break;
      }
    }
    return frames;
  }
  // Frames until curScreen changes; returns how many ran.
  int untilSwap() {
    const std::string from = mainScript::curScreen;
    int frames = 0;
    while (mainScript::curScreen == from && m->screenToGoAfterMenuAnim != "null") {
      frame();
      if (++frames > 600) {
        ADD_FAILURE() << "no swap";
        break;
      }
    }
    return frames;
  }
  void goTo(const std::string& screen) {
    m->switchScreen(screen);
    settle();
    ASSERT_EQ(mainScript::curScreen, screen);
  }
  bool shown(const std::string& screen) const { return f.scene.find("Canvas/" + screen).activeSelf(); }
  std::vector<std::string> screensLogged() const {
    std::vector<std::string> out;
    for (const kg::LoggedEvent& e : events.ofKind("screen")) out.push_back(e.text);
    return out;
  }
  float timeScale() const { return f.clock.timeScale(); }
};

using Screens = kgtest::StoreTest;

TEST_F(Screens, StartUpShowsTheMainMenuWhoseElementsWaitHalfASecondThenComeIn) {
  Shell s(store());
  EXPECT_EQ(mainScript::curScreen, "MainMenu");
  EXPECT_EQ(s.m->prevScreen, "MainMenu");
  for (const std::string& name : s.m->screensNameStringsArray) EXPECT_EQ(s.shown(name), name == "MainMenu") << name;
  EXPECT_EQ(s.screensLogged(), std::vector<std::string>{"MainMenu"});
  // A second in the start-up scene: real time runs on, the game scene's time starts at 0.
  for (int frame = 0; frame < 60; ++frame) s.f.clock.beginFrame(kFrame);
  s.f.clock.resetSceneTime();

  s.frame();
  EXPECT_FLOAT_EQ(mainScript::deltaTimeCustom, s.f.clock.realtimeSinceStartup()) << "the first frame's interface time";
  for (int frame = 2; frame <= 30; ++frame) s.frame();  // 0.5 s of game time
  EXPECT_EQ(mainScript::btnAnimValue, 1.0f) << "still out at 0.5 s";

  // Coming in ends below 0.003, then the value is exactly 0: about 0.62 s at 60 frames a second.
  int frames = 0;
  float lastMoving = 1;
  while (mainScript::btnAnimValue != 0 && frames < 200) {
    s.frame();
    ++frames;
    if (mainScript::bAnimateGui) lastMoving = mainScript::btnAnimValue;
  }
  EXPECT_NEAR(frames * kFrame, 0.62f, 0.03f);
  EXPECT_LT(lastMoving, 0.003f);
  EXPECT_GT(lastMoving, 0.0f);
  EXPECT_FALSE(mainScript::bAnimateGui);
  EXPECT_LT(mainScript::gameNamePos, 0.01f) << "the title came in with the menu";
}

TEST_F(Screens, GoingOutEndsPast095ThenTheNewScreenComesInFromFullyOut) {
  Shell s(store());
  s.settle();
  s.m->switchScreen("About");
  int frames = 0;
  float highest = 0;
  while (mainScript::curScreen == "MainMenu" && frames < 200) {
    s.frame();
    ++frames;
    if (mainScript::curScreen == "MainMenu") highest = mainScript::btnAnimValue;
  }
  EXPECT_NEAR(frames * kFrame, 0.37f, 0.03f);
  EXPECT_GT(highest, 0.95f);
  EXPECT_LT(highest, 1.0f);
  EXPECT_EQ(mainScript::btnAnimValue, 1.0f) << "the swap frame sets the value to exactly 1";
  EXPECT_EQ(s.m->btnAnimTarget, 0.0f);
  EXPECT_TRUE(s.shown("About"));
  EXPECT_FALSE(s.shown("MainMenu"));
  EXPECT_EQ(s.screensLogged(), (std::vector<std::string>{"MainMenu", "About"}));

  // The same screen again: out, swapped with itself, in again.
  s.settle();
  s.m->switchScreen("About");
  s.settle();
  EXPECT_TRUE(s.shown("About"));
  EXPECT_EQ(s.screensLogged(), (std::vector<std::string>{"MainMenu", "About", "About"}));
}

TEST_F(Screens, ASecondRequestDuringTheOutAnimationWinsAndPrevScreenIsTheScreenLeft) {
  Shell s(store());
  s.settle();
  s.m->switchScreen("About");
  for (int frame = 0; frame < 8; ++frame) s.frame();
  ASSERT_EQ(mainScript::curScreen, "MainMenu");
  s.m->switchScreen("Stats");
  s.settle();
  EXPECT_EQ(mainScript::curScreen, "Stats");
  EXPECT_EQ(s.m->prevScreen, "MainMenu");
  EXPECT_EQ(s.screensLogged(), (std::vector<std::string>{"MainMenu", "Stats"}));
}

TEST_F(Screens, ARequestWhileFullyOutStartsFromFullyInAndUnknownNamesAreRefused) {
  Shell s(store());
  // Before the first animation the elements are out (1): a request starts the out from 0.
  s.m->switchScreen("HighScores");
  EXPECT_EQ(mainScript::btnAnimValue, 0.0f);
  EXPECT_EQ(s.m->btnAnimTarget, 1.0f);

  s.m->switchScreen("NoSuchScreen");
  s.m->doThisAfterAnim("noSuchOperation");
  s.m->doThisAfterAnim("switchScreen");  // takes an argument
  EXPECT_EQ(s.m->screenToGoAfterMenuAnim, "HighScores");
  EXPECT_TRUE(s.m->whatToDoAfterMenuAnim.empty());
  s.settle();
  EXPECT_EQ(mainScript::curScreen, "HighScores");
}

TEST_F(Screens, PauseStopsGameTimeWhileTheTransitionMovesOnRealTime) {
  Shell s(store());
  s.settle();
  s.goTo("InGame");
  s.m->ballRollingAudioSource->setVolume(0.8f);

  s.m->backButtonFunctions();
  EXPECT_TRUE(s.m->bGamePaused);
  EXPECT_EQ(s.timeScale(), 0.0f);
  EXPECT_EQ(s.m->ballRollingAudioSource->volume(), 0.0f);
  const float gameTime = s.f.clock.time();
  const int frames = s.untilSwap();
  EXPECT_EQ(mainScript::curScreen, "Pause");
  EXPECT_EQ(s.f.clock.time(), gameTime) << "game time stood still";
  EXPECT_NEAR(frames * kFrame, 0.37f, 0.03f) << "the transition kept its real-time pace";
  s.settle();

  // Back on Pause: still paused until the Pause elements are out; the resume runs at the swap,
  // after the shell's step, when curScreen is already "InGame".
  s.m->backButtonFunctions();
  while (mainScript::curScreen == "Pause") {
    ASSERT_TRUE(s.m->bGamePaused);
    s.f.clock.beginFrame(kFrame);
    s.m->updateMenuSystem();
    if (mainScript::curScreen == "InGame") {
      EXPECT_TRUE(s.m->bGamePaused) << "the queued resume runs after the step that swapped";
      EXPECT_EQ(s.timeScale(), 0.0f);
    }
    s.f.scene.timers().advance(s.f.clock.time());
  }
  EXPECT_FALSE(s.m->bGamePaused);
  EXPECT_EQ(s.timeScale(), 1.0f);
  EXPECT_TRUE(s.shown("InGame"));
}

TEST_F(Screens, HelpFromAPausedMatchResumesAtTheSwap) {
  Shell s(store());
  s.settle();
  s.goTo("InGame");
  s.m->pauseGameFunction();
  s.settle();
  s.m->onClickHelp();
  s.untilSwap();
  EXPECT_EQ(mainScript::curScreen, "Help");
  EXPECT_FALSE(s.m->bGamePaused);
  EXPECT_EQ(s.timeScale(), 1.0f);
}

// What the back key does on each screen: where the shell goes, whether the title comes in.
TEST_F(Screens, BackKeyOnEachScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> path;           // screens visited before the back key
    std::function<void(mainScript&)> setUp;  // state before the back key
    const char* expected;                    // screen after the back key; "" = no request
    float title;                             // gameNameTargetPos after (1 = left alone)
    std::function<void(Shell&)> check;       // anything else
  };
  const auto none = [](mainScript&) {};
  const Case cases[] = {
      {"ModeSelect", {"ModeSelect"}, none, "MainMenu", 0, nullptr},
      {"EnterName pass-and-play 3", {"EnterName"}, [](mainScript& m) { m.playerCount = 3; }, "ModeSelect", 1, nullptr},
      {"EnterName vs CPU",
       {"EnterName"},
       [](mainScript& m) {
         m.gameMode = mainScript::VS_CPU;
         m.playerCount = 2;
       },
       "MainMenu",
       0,
       nullptr},
      {"EnterName one player", {"EnterName"}, none, "MainMenu", 0, nullptr},
      {"About", {"About"}, none, "MainMenu", 1, nullptr},
      {"HighScores", {"HighScores"}, none, "MainMenu", 1, nullptr},
      {"Stats after a match", {"Stats"}, [](mainScript& m) { m.bGameComplete = true; }, "GameOver", 1, nullptr},
      {"Stats from the menu", {"Stats"}, none, "MainMenu", 0, nullptr},
      {"Help", {"InGame", "Help"}, none, "InGame", 1, [](Shell& s) { EXPECT_FALSE(s.m->showHelpScreen); }},
      {"InGame pauses",
       {"InGame"},
       none,
       "Pause",
       1,
       [](Shell& s) {
         EXPECT_TRUE(s.m->bGamePaused);
         EXPECT_EQ(s.timeScale(), 0.0f);
       }},
      {"InGame during ball selection",
       {"InGame"},
       [](mainScript& m) { m.bBallSelectionActive = true; },
       "",
       1,
       [](Shell& s) { EXPECT_FALSE(s.m->bGamePaused); }},
      {"InGame after the match",
       {"InGame"},
       [](mainScript& m) { m.bGameComplete = true; },
       "",
       1,
       [](Shell& s) { EXPECT_FALSE(s.m->bGamePaused); }},
      {"BallSelect", {"InGame", "BallSelect"}, none, "", 1, nullptr},
      {"ChangeAlley", {"ChangeAlley"}, none, "", 1, nullptr},
      {"Settings from the menu",
       {"Settings"},
       [](mainScript& m) {
         mainScript::soundEnabled = false;
         mainScript::musicVol = 0.25f;
         m.spinAfterThrow = false;
       },
       "MainMenu",
       0,
       [](Shell& s) {
         EXPECT_FALSE(keglaro::keys::read(*s.prefs, keglaro::keys::soundEnabled));
         EXPECT_FLOAT_EQ(keglaro::keys::read(*s.prefs, keglaro::keys::musicVol), 0.25f);
         EXPECT_FALSE(keglaro::keys::read(*s.prefs, keglaro::keys::spinAfterThrow));
         EXPECT_EQ(s.tooltips[0]->hidden, 1);
         EXPECT_EQ(s.tooltips[1]->hidden, 1);
       }},
      {"Settings from Pause",
       {"InGame", "Pause", "Settings"},
       [](mainScript& m) { m.bGamePaused = true; },
       "Pause",
       1,
       [](Shell& s) { EXPECT_EQ(s.tooltips[0]->hidden, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s(store());
    s.settle();
    for (const std::string& screen : c.path) s.goTo(screen);
    c.setUp(*s.m);
    s.m->gameNameOut();  // so a title that is brought in shows

    s.m->backButtonFunctions();
    if (*c.expected == '\0') {
      EXPECT_EQ(s.m->screenToGoAfterMenuAnim, "null");
      EXPECT_EQ(s.m->btnAnimTarget, 0.0f);
      s.settle();
      EXPECT_EQ(mainScript::curScreen, c.path.back());
    } else {
      s.settle();
      EXPECT_EQ(mainScript::curScreen, c.expected);
      EXPECT_TRUE(s.shown(c.expected));
    }
    EXPECT_EQ(s.m->gameNameTargetPos, c.title);
    if (c.check) c.check(s);
  }
}

TEST_F(Screens, TheTitleStaysWhereItIsDuringTheMatch) {
  Shell s(store());
  s.settle();
  s.goTo("InGame");
  const float title = mainScript::gameNamePos;
  s.m->gameNameOut();
  for (int frame = 0; frame < 30; ++frame) s.frame();
  EXPECT_EQ(mainScript::gameNamePos, title);
  s.goTo("Pause");
  EXPECT_GT(mainScript::gameNamePos, 0.9f) << "off the match screen the title follows its target";
}

TEST_F(Screens, MusicSliderUsesSixTenthsWhilePausedAndTheFullVolumeOnTheMenus) {
  Shell s(store());
  s.m->onMusicSliderValueChange(0.5f);
  EXPECT_FLOAT_EQ(mainScript::musicVol, 0.5f);
  EXPECT_FLOAT_EQ(s.m->musicAudioSource->volume(), 0.5f);
  s.m->bGamePaused = true;
  s.m->onMusicSliderValueChange(0.8f);
  EXPECT_FLOAT_EQ(mainScript::musicVol, 0.8f);
  EXPECT_FLOAT_EQ(s.m->musicAudioSource->volume(), 0.8f * 0.6f);
}

TEST_F(Screens, SoundSettingGatesTheClickSound) {
  Shell s(store());
  s.m->onSoundEnabledToggle(false);
  s.m->playButtonClickSound();
  EXPECT_TRUE(s.events.ofKind("sound").empty());
  s.m->onSoundEnabledToggle(true);
  s.m->playButtonClickSound();
  const auto sounds = s.events.ofKind("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].text, "Sounds/buttonClick");
}

TEST_F(Screens, TheSpinTogglesAreTwoExclusiveOptions) {
  Shell s(store());
  kg::Toggle& first = *s.m->spinToggleComponent1;
  kg::Toggle& second = *s.m->spinToggleComponent2;
  // Bound as the Settings screen binds them: each reports its option to the controller.
  int calls = 0;
  first.addListener([&](bool on) {
    ++calls;
    if (on) s.m->setSpinToggleOption(true);
  });
  second.addListener([&](bool on) {
    ++calls;
    if (on) s.m->setSpinToggleOption(false);
  });

  s.m->setSpinToggleOption(false);
  EXPECT_FALSE(s.m->spinAfterThrow);
  EXPECT_FALSE(first.isOn());
  EXPECT_TRUE(second.isOn());
  EXPECT_EQ(calls, 0) << "mirroring the setting reports nothing";

  first.setIsOn(true);  // the player picks the first option
  EXPECT_TRUE(s.m->spinAfterThrow);
  EXPECT_TRUE(first.isOn());
  EXPECT_FALSE(second.isOn());
  EXPECT_EQ(calls, 1);
}

TEST_F(Screens, TheTenthHiddenTapSwitchesOnTheShortMatchAndLaterTapsDoNothing) {
  Shell s(store());
  for (int tap = 1; tap <= 9; ++tap) s.m->onClickCheatBtn();
  EXPECT_FALSE(s.m->CHEAT_ENABLED);
  s.m->onClickCheatBtn();
  EXPECT_TRUE(s.m->CHEAT_ENABLED);
  EXPECT_EQ(s.m->cheatTapCount, 10);
  s.m->onClickCheatBtn();
  s.m->onClickCheatBtn();
  EXPECT_EQ(s.m->cheatTapCount, 10);
  EXPECT_TRUE(s.m->CHEAT_ENABLED);
}

}  // namespace
