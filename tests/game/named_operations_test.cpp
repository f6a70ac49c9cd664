// Every operation reachable by name (buttons, timers, scripts) called on every screen and at
// several moments of a match, with valid and invalid arguments: nothing may crash or trip the
// sanitizers, and an operation called where it cannot run refuses with one warning.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/GameFixture.h"

namespace {

using keglaro::mainScript;

// Arguments of each kind: valid ones first, then ones no button would ever send.
std::vector<kg::Value> argumentsFor(kg::ValueKind kind) {
  switch (kind) {
    case kg::ValueKind::None: return {kg::Value{}};
    case kg::ValueKind::Int: return {0, 1, 3, -1, 4, 99, std::numeric_limits<int>::min()};
    case kg::ValueKind::Float:
      return {0.5f, 1.0f, -1.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    case kg::ValueKind::Bool: return {true, false};
    case kg::ValueKind::Text:
      return {std::string("InGame"), std::string("resumeGameFunction"), std::string(""), std::string("nosuchthing"),
              std::string(300, 'x')};
  }
  return {};
}

// Operations that start a new match or leave the match: called after all the others, so that
// those meet the moment the test reached.
bool startsOrLeaves(const std::string& op) {
  for (const char* name : {"startGame", "onClickStartGameBtn", "onClickPlayAgainBtn", "callbackRestart",
                           "quitToMainMenu", "callbackQuit"})
    if (op == name) return true;
  return false;
}

// Calls every operation of the controller with every argument, a few frames apart so timers
// they schedule run too, then lets the game run on for a while.
void callEveryOperation(kgtest::Game& game) {
  const kg::TypeInfo& type = *game.ms().typeInfo();
  for (const bool last : {false, true}) {
    for (const auto& [name, op] : type.operations) {
      if (startsOrLeaves(name) != last) continue;
      for (const kg::Value& arg : argumentsFor(op.argument)) {
        SCOPED_TRACE(name + " " + kg::toText(arg) + " on " + mainScript::curScreen);
        type.invoke(game.ms(), name, arg);
        game.run(0.05f);
      }
    }
  }
  game.run(3.0f);
}

// Every operation of every other component in the scene (buttons, toggles, sliders, fields,
// sounds, animators, particles), once with each argument.
void callEveryComponentOperation(kgtest::Game& game) {
  std::vector<kg::Component*> targets;
  for (kg::GameObject* root : game.scene().roots())
    for (kg::Component* c : root->getComponentsInChildren<kg::Component>(true))
      if (c->typeInfo() && c->typeInfo()->name != "mainScript" && !c->typeInfo()->operations.empty())
        targets.push_back(c);
  ASSERT_FALSE(targets.empty());
  for (kg::Component* c : targets) {
    for (const auto& [name, op] : c->typeInfo()->operations) {
      for (const kg::Value& arg : argumentsFor(op.argument)) {
        SCOPED_TRACE(c->gameObject().path() + " " + name + " " + kg::toText(arg));
        c->typeInfo()->invoke(*c, name, arg);
      }
    }
    game.run(1.0f / 60.0f);
  }
  game.run(2.0f);
}

void goToScreen(kgtest::Game& game, const std::string& screen) {
  game.call("switchScreen", screen);
  ASSERT_TRUE(game.runUntil([&] { return mainScript::curScreen == screen && mainScript::btnAnimValue == 0.0f; }, 3.0f))
      << screen;
}

bool throwOnce(kgtest::Game& game) {
  game.play("0 swipe 540 300 560 1000 0.15\n");
  return game.runUntil([&] { return game.ms().shotStarted; }, 2.0f);
}

// The moments of a match at which every operation is called.
struct Moment {
  const char* name;
  std::function<void(kgtest::Game&)> reach;
};

const std::vector<Moment>& moments() {
  static const std::vector<Moment> all = {
      {"start-up, before any match", [](kgtest::Game& g) { g.run(0.7f); }},
      {"help screen of a new match",
       [](kgtest::Game& g) {
         g.run(0.6f);
         g.call("startGame");
         g.runUntil([] { return mainScript::curScreen == "Help"; }, 3.0f);
       }},
      {"ready to throw", [](kgtest::Game& g) { kgtest::startMatch(g); }},
      {"ball rolling",
       [](kgtest::Game& g) {
         kgtest::startMatch(g);
         ASSERT_TRUE(throwOnce(g));
         g.run(0.4f);
       }},
      {"pin cycle under way",
       [](kgtest::Game& g) {
         kgtest::startMatch(g);
         ASSERT_TRUE(throwOnce(g));
         ASSERT_TRUE(g.runUntil([&] { return g.ms().ballReachedEnd; }, 8.0f));
         g.run(2.8f);
       }},
      {"paused", [](kgtest::Game& g) {
         kgtest::startMatch(g, 2);
         g.call("pauseGameFunction");
         g.run(0.5f);
       }},
      {"against the computer, second frame",
       [](kgtest::Game& g) {
         kgtest::startMatch(g, 1, 1);
         ASSERT_TRUE(throwOnce(g));
         ASSERT_TRUE(kgtest::waitForNextThrow(g));
       }},
      {"match complete",
       [](kgtest::Game& g) {
         kgtest::startMatch(g, 1);
         g.ms().CHEAT_ENABLED = true;  // one frame ends the match
         for (int ball = 0; ball < 3 && !g.ms().bGameComplete; ++ball) {
           ASSERT_TRUE(throwOnce(g));
           ASSERT_TRUE(kgtest::waitForNextThrow(g));
         }
         ASSERT_TRUE(g.ms().bGameComplete);
       }},
      {"main menu after a complete match",
       [](kgtest::Game& g) {
         kgtest::startMatch(g, 1);
         g.ms().playerNames[0] = "Torvu";  // every ball a strike: the sheet fills up
         g.app().clock().setTimeScale(3.0f);  // the same match in fewer frames
         while (!g.ms().bGameComplete) {
           ASSERT_TRUE(throwOnce(g));
           ASSERT_TRUE(kgtest::waitForNextThrow(g));
         }
         g.app().clock().setTimeScale(1.0f);
         EXPECT_EQ(g.ms().throwNumForString[0], 21);
         g.call("quitToMainMenu");
         g.runUntil([] { return mainScript::curScreen == "MainMenu"; }, 3.0f);
       }},
  };
  return all;
}

class EveryOperation : public testing::TestWithParam<std::size_t> {};

TEST_P(EveryOperation, RunsOrRefusesWithoutCrashing) {
  const Moment& moment = moments()[GetParam()];
  SCOPED_TRACE(moment.name);
  kgtest::Game game;
  moment.reach(game);
  if (HasFatalFailure()) return;
  callEveryOperation(game);
  callEveryComponentOperation(game);
  // Whatever was called, the game still runs a match to its first throw.
  game.call("quitToMainMenu");
  game.run(1.0f);
  kgtest::startMatch(game);
  EXPECT_EQ(mainScript::curScreen, "InGame");
  EXPECT_TRUE(throwOnce(game));
}

INSTANTIATE_TEST_SUITE_P(Moments, EveryOperation, testing::Range<std::size_t>(0, 9),
                         [](const testing::TestParamInfo<std::size_t>& p) { return std::to_string(p.param); });

class OnEveryScreen : public testing::TestWithParam<std::size_t> {};

TEST_P(OnEveryScreen, EveryOperationRunsOrRefusesWithoutCrashing) {
  kgtest::Game game;
  game.run(0.7f);
  const std::string screen = game.ms().screensNameStringsArray.at(GetParam());
  SCOPED_TRACE(screen);
  goToScreen(game, screen);
  if (HasFatalFailure()) return;
  callEveryOperation(game);
}

INSTANTIATE_TEST_SUITE_P(Screens, OnEveryScreen, testing::Range<std::size_t>(0, 14),
                         [](const testing::TestParamInfo<std::size_t>& p) { return std::to_string(p.param); });

// An operation of the pin cycle called where no match is played is refused with one warning
// naming it, and nothing of the menu changes.
TEST(EveryOperation, MatchOperationsOnTheMainMenuRefuseWithOneWarning) {
  kgtest::Game game;
  game.run(0.7f);
  for (const char* op : {"calculateFrameScores", "resetPins", "resetBall", "moveRemainingPinsDownInvoke",
                         "moveRemainingPinsUpInvoke", "throwTheBall"}) {
    SCOPED_TRACE(op);
    testing::internal::CaptureStderr();
    game.call(op);
    game.run(0.2f);
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t warnings = 0;
    for (std::size_t at = err.find("warning"); at != std::string::npos; at = err.find("warning", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 1u) << err;
    EXPECT_NE(err.find(op), std::string::npos) << err;
    EXPECT_EQ(mainScript::curScreen, "MainMenu");
    EXPECT_FALSE(game.ms().shotStarted);
  }
}

}  // namespace
