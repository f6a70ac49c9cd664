// The interface played headless in the real game scene: every screen reached and left by taps
// and the back key, every control bound to an operation that exists, the message box's questions
// and notices, pausing by name, and the rate prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/app/Desktop.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "services/newGamePromo.h"
#include "storage/PrefKeys.h"
#include "support/GameFixture.h"
#include <stdlib.h>

#include <filesystem>
#include "ui/messageBoxScript.h"
#include "ui/rateGameMsgScript.h"
#include "ui/uiWidgets.h"

namespace {

using keglaro::mainScript;
using keglaro::messageBoxScript;

using Folder = kgtest::TempFolder;

// Three things have to be settled: the animation value has reached its target, no next screen is
// waiting (the text "null" stands for none), and no operation is queued to run after the
// animation. The value is compared exactly, so a value merely close to its target still counts as
// moving.
bool atRest(kgtest::Game& game) {
  mainScript& m = game.ms();
  return mainScript::btnAnimValue == m.btnAnimTarget && m.screenToGoAfterMenuAnim == "null" &&
         m.whatToDoAfterMenuAnim.empty();
}

// One script line played now, then frames until the screens are at rest again.
void step(kgtest::Game& game, const std::string& line) {
  // The leading 0 is the line's time, so it is due at once. The 0.1 s of frames must come before
  // the wait: straight after play the screens are still at rest from the step before, and runUntil
  // could return before the tap had any effect.
  game.play("0 " + line + "\n");
  game.run(0.1f);
  EXPECT_TRUE(game.runUntil([&] { return atRest(game); }, 5.0f)) << "after '" << line << "'";
}

// Stops at the first failure, because the remaining lines would tap on a screen that is not there.
// HasFailure looks at the whole test so far, so after an earlier failure a later call plays only
// its first line.
void steps(kgtest::Game& game, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    step(game, line);
    if (::testing::Test::HasFailure()) return;
  }
}

// A screen path: the lines that lead there from the main menu, the screen they show, and the
// lines that lead back to the main menu. Rows for the other screens join the table as their
// screens are built.
struct ScreenPath {
  // rowName turns this into the test's name, so two rows must still differ once spaces and
  // punctuation are dropped.
  const char* name;
  std::vector<std::string> there;
  // Compared with mainScript::curScreen after the last line of `there`.
  const char* shows;
  std::vector<std::string> back;
};

// The final tap dismisses the help that appears after StartBtn, as the row "help at the first
// match" shows. This list has to stay above kScreenPaths, which is built from it when the program
// starts: objects in one file are initialised in the order they are written.
const std::vector<std::string> kToInGame = {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/SingleBtn",
                                            "tap Canvas/EnterName/StartBtn", "tap Canvas/Help"};

// The first list is taken by value, so kToInGame itself is not lengthened when a row adds its own
// taps to it.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Used in two ways: ScreenWalk plays each row in a game of its own, while ScreenShapes plays the
// rows one after another in a single game. A new row's `back` must therefore end on the main menu,
// or the rows after it start from the wrong screen.
const std::vector<ScreenPath> kScreenPaths = {
    {"mode select, back key", {"tap Canvas/MainMenu/PlayBtn"}, "ModeSelect", {"key escape"}},
    {"mode select, back button", {"tap Canvas/MainMenu/PlayBtn"}, "ModeSelect", {"tap Canvas/ModeSelect/BackBtn"}},
    {"names of one player", {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/SingleBtn"}, "EnterName",
     {"key escape"}},
    {"names against the computer", {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/VsCpuBtn"}, "EnterName",
     {"tap Canvas/EnterName/BackBtn"}},
    {"names of three players", {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/Players3Btn"}, "EnterName",
     {"tap Canvas/EnterName/BackBtn", "key escape"}},
    {"names of two and four players", {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/Players2Btn",
                                       "key escape", "tap Canvas/ModeSelect/Players4Btn"},
     "EnterName", {"key escape", "key escape"}},
    {"about", {"tap Canvas/MainMenu/AboutBtn"}, "About", {"tap Canvas/About/BackBtn"}},
    {"about's link buttons lead nowhere",
     {"tap Canvas/MainMenu/AboutBtn", "tap Canvas/About/FacebookBtn", "tap Canvas/About/TwitterBtn",
      "tap Canvas/About/YouTubeBtn", "tap Canvas/About/GameCenterBtn", "tap Canvas/About/NoAdsBtn",
      "tap Canvas/About/WebsiteBtn"},
     "About", {"key escape"}},
    {"settings", {"tap Canvas/MainMenu/SettingsBtn"}, "Settings", {"tap Canvas/Settings/BackBtn"}},
    {"close question, cancelled", {"key escape"}, "MessageBox", {"tap Canvas/MessageBox/BG/Buttons/Btn1"}},
    {"close question, back key", {"key escape"}, "MessageBox", {"key escape"}},
    {"help at the first match", {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/SingleBtn",
                                 "tap Canvas/EnterName/StartBtn"}, "Help",
     {"tap Canvas/Help", "key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"the match", kToInGame, "InGame",
     {"tap Canvas/InGame/PauseBtn", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"pause", join(kToInGame, {"key escape"}), "Pause",
     {"key escape", "key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"settings from pause", join(kToInGame, {"tap Canvas/InGame/PauseBtn", "tap Canvas/Pause/SettingsBtn"}),
     "Settings", {"key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"help from pause", join(kToInGame, {"tap Canvas/InGame/PauseBtn", "tap Canvas/Pause/HelpBtn"}), "Help",
     {"tap Canvas/Help", "key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"restart question from pause", join(kToInGame, {"key escape", "tap Canvas/Pause/RestartBtn"}), "MessageBox",
     {"tap Canvas/MessageBox/BG/Buttons/Btn1", "key escape", "key escape", "tap Canvas/Pause/QuitBtn",
      "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"quit question, cancelled", join(kToInGame, {"key escape", "tap Canvas/Pause/QuitBtn"}), "MessageBox",
     {"key escape", "key escape", "key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
    {"statistics", {"tap Canvas/MainMenu/StatsBtn"}, "Stats", {"tap Canvas/Stats/BackBtn"}},
    {"statistics' history panel", {"tap Canvas/MainMenu/StatsBtn", "tap Canvas/Stats/HistoryBtn",
                                   "tap Canvas/Stats/History/Panel/ExportBtn", "tap Canvas/Stats/History/Panel/CloseBtn"},
     "Stats", {"key escape"}},
    {"reset question, cancelled", {"tap Canvas/MainMenu/StatsBtn", "tap Canvas/Stats/ResetBtn"}, "MessageBox",
     {"tap Canvas/MessageBox/BG/Buttons/Btn1", "key escape"}},
    {"high scores", {"tap Canvas/MainMenu/HighScoresBtn"}, "HighScores", {"tap Canvas/HighScores/BackBtn"}},
    {"high scores, back key", {"tap Canvas/MainMenu/HighScoresBtn"}, "HighScores", {"key escape"}},
    {"alley", {"tap Canvas/MainMenu/ChangeAlleyBtn"}, "ChangeAlley", {"tap Canvas/ChangeAlley/OkBtn"}},
    {"ball", join(kToInGame, {"call onClickBallSelect"}), "BallSelect",
     {"tap Canvas/BallSelect/OkBtn", "key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"}},
};

// Each row from a fresh start of the game, so a row that fails leaves the others alone.
class ScreenWalk : public ::testing::TestWithParam<ScreenPath> {};

TEST_P(ScreenWalk, ReachedByTapsAndTheBackKeyAndLeadsBackToTheMainMenu) {
  const ScreenPath& row = GetParam();
  kgtest::Game game;
  // Gives the start-up time to bring in the main menu, from which the rows' first taps are
  // counted.
  game.run(1.5f);
  ASSERT_EQ(mainScript::curScreen, "MainMenu");
  steps(game, row.there);
  EXPECT_EQ(mainScript::curScreen, row.shows);
  steps(game, row.back);
  EXPECT_EQ(mainScript::curScreen, "MainMenu");
  // Being on the main menu is not enough. Many rows pass through Pause, which stops the clock, and
  // some open the closing question, so the way back must also have restored the clock, cleared the
  // pause flag and asked for no quit.
  EXPECT_EQ(game.app().clock().timeScale(), 1.0f);
  EXPECT_FALSE(game.ms().bGamePaused);
  EXPECT_FALSE(game.app().quitRequested());
}

// Test names may hold only letters, digits and underscores. Other characters are dropped and the
// next letter is made a capital, so "mode select, back key" becomes ModeSelectBackKey and "about's
// link buttons lead nowhere" becomes AboutSLinkButtonsLeadNowhere.
std::string rowName(const ::testing::TestParamInfo<ScreenPath>& info) {
  std::string out;
  bool upper = true;
  for (const char c : std::string(info.param.name)) {
    // The cast is needed because isalnum and toupper are undefined for negative values, which a
    // plain char can hold.
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenWalk, ::testing::ValuesIn(kScreenPaths), rowName);

// Every screen of the walk, at rest, on phones taller than the layout, the layout's own shape,
// landscape and square windows: nothing drawn is cut by the screen's edge. An element wholly off
// the screen is parked there on purpose (the hidden scorecard, the turn display waiting at the
// side); one that is partly on it is a control or a picture the player sees cut in half.
struct Shape {
  int width, height;
};

class ScreenShapes : public ::testing::TestWithParam<Shape> {};

// The interface is drawn clipped to the canvas's own rectangle (the layout centred on a window
// wider than it), and to the screen.
std::vector<std::string> cutByTheEdge(kgtest::Game& game, int width, int height) {
  const kg::Rect root = game.scene().find("Canvas").requireRectTransform().screenRect();
  // The visible area is the overlap of the window and the canvas, with y growing upwards. For a
  // canvas at x 437 and 405 wide in a window of 1280, left is 437 and right is min(1280, 842) =
  // 842, so a button at x 900 counts as off the screen although the window reaches that far.
  const float left = std::max(0.0f, root.x), bottom = std::max(0.0f, root.y);
  const float right = std::min(float(width), root.x + root.width), top = std::min(float(height), root.y + root.height);
  std::vector<std::string> cut;
  // In pixels: an overshoot of up to one and a half pixels is put down to rounding and not
  // reported.
  const float tolerance = 1.5f;
  // Only the current screen's own elements are looked at, so the caller must have brought the
  // screens to rest first; in mid-animation they could be crossing the edge.
  kg::GameObject& screen = game.scene().find("Canvas/" + mainScript::curScreen);
  for (kg::Graphic* g : screen.getComponentsInChildren<kg::Graphic>(false)) {
    // What the player cannot see cannot look cut: a disabled graphic is passed over, and so is one
    // whose own alpha, or the alpha in force at its object, is 0.01 or less.
    if (!g->enabled() || g->color.w <= 0.01f || kg::effectiveAlpha(g->gameObject()) <= 0.01f) continue;
    // An empty text draws nothing, yet its rectangle may still cross the edge.
    if (auto* t = dynamic_cast<kg::Text*>(g); t && t->text.empty()) continue;
    const kg::Rect r = g->gameObject().requireRectTransform().screenRect();
    // Both sides must fill the visible area. A bar as wide as the screen but lower than it is
    // still checked.
    if (r.width >= right - left - tolerance && r.height >= top - bottom - tolerance) continue;  // a backdrop
    // With a visible width of 0 to 540, an element from 530 to 550 touches the area but ends
    // beyond 541.5, so it is cut. One from 530 to 541 passes within the tolerance, and one
    // starting at 540 does not touch the area at all and counts as parked.
    const bool touches = r.x < right && r.y < top && r.x + r.width > left && r.y + r.height > bottom;
    const bool inside = r.x >= left - tolerance && r.y >= bottom - tolerance && r.x + r.width <= right + tolerance &&
                        r.y + r.height <= top + tolerance;
    if (touches && !inside) {
      // The report gives the object's path with its position and size in whole pixels, fractions
      // dropped, so a failure can be traced to one element of the scene.
      cut.push_back(g->gameObject().path() + " at " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) +
                    " size " + std::to_string(int(r.width)) + "x" + std::to_string(int(r.height)));
    }
  }
  return cut;
}

// One game walks through the whole table, so state left by one row is carried into the next. The
// screen checks are assertions that end the test, since a walk that has lost its way would measure
// the wrong screens from then on.
TEST_P(ScreenShapes, NothingOnAnyScreenIsCutByTheEdge) {
  const Shape shape = GetParam();
  kgtest::GameOptions options;
  options.width = shape.width;
  options.height = shape.height;
  kgtest::Game game(options);
  game.run(1.5f);
  ASSERT_EQ(mainScript::curScreen, "MainMenu");
  // Comparing with an empty list, where testing for emptiness would also do, makes a failure print
  // the elements that are cut.
  EXPECT_EQ(cutByTheEdge(game, shape.width, shape.height), std::vector<std::string>{}) << "MainMenu";
  for (const ScreenPath& row : kScreenPaths) {
    SCOPED_TRACE(row.name);
    steps(game, row.there);
    ASSERT_EQ(mainScript::curScreen, row.shows);
    EXPECT_EQ(cutByTheEdge(game, shape.width, shape.height), std::vector<std::string>{}) << row.shows;
    steps(game, row.back);
    ASSERT_EQ(mainScript::curScreen, "MainMenu");
  }
  // The result panel of each kind of match, its statistics, and back to the main menu.
  struct Ending {
    int mode, players;
    // One total per player, in the players' order, handed to finishMatchWith.
    std::vector<int> totals;
  };
  // The three endings are a single player, a match against the computer and four players. The four
  // totals include 300, the highest score possible, so the widest figures are measured too.
  for (const Ending& e : {Ending{mainScript::NORMAL, 1, {145}}, Ending{mainScript::VS_CPU, 2, {120, 150}},
                          Ending{mainScript::NORMAL, 4, {150, 120, 90, 300}}}) {
    SCOPED_TRACE("a match of " + std::to_string(e.players));
    kgtest::startMatch(game, e.players, e.mode);
    kgtest::finishMatchWith(game, e.totals);
    game.run(3.0f);  // the buttons come after the panel
    ASSERT_EQ(mainScript::curScreen, "GameOver");
    EXPECT_EQ(cutByTheEdge(game, shape.width, shape.height), std::vector<std::string>{}) << "GameOver";
    steps(game, {"tap Canvas/GameOver/ButtonsPlace/Buttons/StatsBtn"});
    ASSERT_EQ(mainScript::curScreen, "Stats");
    EXPECT_EQ(cutByTheEdge(game, shape.width, shape.height), std::vector<std::string>{}) << "Stats after a match";
    // Statistics opened from the result panel take two back keys to reach the main menu; opened
    // from the main menu they take one.
    steps(game, {"key escape", "key escape"});
    ASSERT_EQ(mainScript::curScreen, "MainMenu");
  }
}

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenShapes,
                         ::testing::Values(Shape{1080, 2340}, Shape{540, 960}, Shape{1536, 2048}, Shape{1280, 720},
                                           Shape{1024, 1024}),
                         shapeName);

TEST(Interface, EveryControlOfEveryScreenIsBoundToAnOperationThatExists) {
  kgtest::Game game;
  game.run(0.2f);
  kg::GameObject& canvas = game.scene().find("Canvas");
  const auto buttons = canvas.getComponentsInChildren<kg::Button>(true);
  // Guards the loop below: if the search found no buttons, the loop would check nothing and the
  // test would still pass.
  ASSERT_GT(buttons.size(), 40u);
  for (kg::Button* b : buttons) {
    SCOPED_TRACE(b->gameObject().path());
    // Bound in the scene, or listened to by the code that owns it (the house ads).
    EXPECT_TRUE(!b->onClick.bindings.empty() || b->hasListeners()) << "a button that does nothing";
    EXPECT_TRUE(b->onClick.resolved());
    // A binding holds the names of a component and an operation as text. Renaming the operation in
    // the code would still compile and leave the button dead, so both names are looked up in the
    // type registry.
    for (const kg::Binding& binding : b->onClick.bindings) {
      const kg::TypeInfo* type = kg::TypeRegistry::instance().find(binding.component);
      ASSERT_NE(type, nullptr) << binding.component;
      EXPECT_NE(type->findOperation(binding.operation), nullptr) << binding.operation;
    }
  }
  for (kg::Toggle* t : canvas.getComponentsInChildren<kg::Toggle>(true)) EXPECT_TRUE(t->onValueChanged.resolved());
  for (kg::Slider* s : canvas.getComponentsInChildren<kg::Slider>(true)) EXPECT_TRUE(s->onValueChanged.resolved());
}

// ---- the message box ------------------------------------------------------------------------

struct Question {
  // The name of the operation that raises the question. It is run through a script line, `call
  // askQuitGame` for instance.
  const char* ask;
  const char* text;
  // The name of the operation that YES runs, stored as text in msgConfirmCallback2 while the box
  // is open.
  const char* yes;
};

const Question kQuestions[] = {
    {"askResetStats", "ARE YOU SURE YOU WANT TO RESET THE STATS?", "callbackResetStats"},
    {"askRestartGame", "ARE YOU SURE YOU WANT TO RESTART THE GAME? GAME PROGRESS WILL BE LOST.", "callbackRestart"},
    {"askQuitGame", "ARE YOU SURE YOU WANT TO QUIT THE GAME?", "callbackQuit"},
};

// Takes the parents into account: a button that is switched on inside a hidden box does not count
// as active.
bool active(kgtest::Game& game, const std::string& path) { return game.scene().find(path).activeInHierarchy(); }
std::string shownText(kgtest::Game& game, const std::string& path) {
  return game.scene().find(path).requireComponent<kg::Text>().text;
}

// The questions and notices share one box, so the test raises them in turn in a single game. That
// way buttons or texts left over from the question before would be noticed.
TEST(Interface, TheQuestionsAndNoticesShowTheirExactTextsAndButtons) {
  kgtest::Game game;
  game.run(1.0f);
  const std::string buttons = "Canvas/MessageBox/BG/Buttons/";
  for (const Question& q : kQuestions) {
    SCOPED_TRACE(q.ask);
    step(game, std::string("call ") + q.ask);
    ASSERT_EQ(mainScript::curScreen, "MessageBox");
    EXPECT_EQ(shownText(game, "Canvas/MessageBox/BG/Message"), q.text);
    EXPECT_EQ(messageBoxScript::msgConfirmCallback1, "");
    EXPECT_EQ(messageBoxScript::msgConfirmCallback2, q.yes);
    EXPECT_TRUE(active(game, buttons + "Btn1"));
    EXPECT_TRUE(active(game, buttons + "Btn2"));
    EXPECT_FALSE(active(game, buttons + "OkBtn"));
    EXPECT_EQ(shownText(game, buttons + "Btn1/Text"), "CANCEL");
    EXPECT_EQ(shownText(game, buttons + "Btn2/Text"), "YES");
    step(game, "tap " + buttons + "Btn1");
    EXPECT_EQ(mainScript::curScreen, "MainMenu");  // CANCEL runs nothing and returns
  }
  // The closing question comes from the back key on the main menu.
  step(game, "key escape");
  EXPECT_EQ(shownText(game, "Canvas/MessageBox/BG/Message"), "ARE YOU SURE YOU WANT TO CLOSE THE GAME?");
  EXPECT_EQ(messageBoxScript::msgConfirmCallback2, "callbackCloseGame");
  step(game, "key escape");

  // A notice after a question shows only its OK button, though the question's YES is still stored.
  for (const char* notice : {"PLEASE ENTER THE PLAYER NAMES.", "CHEAT ENABLED!"}) {
    SCOPED_TRACE(notice);
    // showMessage is called directly and not as a script line, so the waiting that step would do
    // is repeated here: a few frames first, then until the screens are at rest.
    game.ms().showMessage(notice);
    game.run(0.1f);
    ASSERT_TRUE(game.runUntil([&] { return atRest(game); }, 5.0f));
    EXPECT_EQ(shownText(game, "Canvas/MessageBox/BG/Message"), notice);
    EXPECT_FALSE(active(game, buttons + "Btn1"));
    EXPECT_FALSE(active(game, buttons + "Btn2"));
    EXPECT_TRUE(active(game, buttons + "OkBtn"));
    // The old answer is still stored while the notice is up, so OK must not run it.
    EXPECT_EQ(messageBoxScript::msgConfirmCallback2, "callbackCloseGame");
    step(game, "tap " + buttons + "OkBtn");
    EXPECT_EQ(mainScript::curScreen, "MainMenu");
  }
  // Had one of the OK taps run the stored callbackCloseGame, the request to quit would show here.
  EXPECT_FALSE(game.app().quitRequested());
}

TEST(Interface, AnEmptyNameIsSeenAsANoticeAndTheTenthHiddenTapAsAnother) {
  kgtest::Game game;
  game.run(1.0f);
  steps(game, {"tap Canvas/MainMenu/PlayBtn", "tap Canvas/ModeSelect/Players2Btn"});
  // Index 1 is the second player. The stored name and the text in its input field are both
  // emptied, so the start button meets an empty name whichever of the two it reads.
  game.ms().playerNames[1] = "";
  game.ms().enterNamePlayerTexts[1]->setText("");
  step(game, "tap Canvas/EnterName/StartBtn");
  EXPECT_EQ(mainScript::curScreen, "MessageBox");
  EXPECT_EQ(shownText(game, "Canvas/MessageBox/BG/Message"), "PLEASE ENTER THE PLAYER NAMES.");
  step(game, "tap Canvas/MessageBox/BG/Buttons/OkBtn");
  EXPECT_EQ(mainScript::curScreen, "EnterName");
  // One back key leads from the names to the mode selection, the second to the main menu, where
  // the hidden button is.
  steps(game, {"key escape", "key escape"});
  // Each tap gets frames of its own, 0.1 s, so that ten separate taps are counted. The wait for
  // the screens to come to rest follows once, after the tenth.
  for (int tap = 0; tap < 10; ++tap) game.play("0 tap Canvas/MainMenu/CheatBtn\n"), game.run(0.1f);
  game.runUntil([&] { return atRest(game); }, 5.0f);
  EXPECT_EQ(mainScript::curScreen, "MessageBox");
  EXPECT_EQ(shownText(game, "Canvas/MessageBox/BG/Message"), "CHEAT ENABLED!");
}

TEST(Interface, TheBoxGrowsToALongMessageFromTheEndOfItsFirstFrame) {
  kgtest::Game game;
  game.run(1.0f);
  // Reads the height afresh at each call, so the same lambda measures the short box and later the
  // long one.
  auto boxHeight = [&] { return game.scene().find("Canvas/MessageBox/BG").requireRectTransform().sizeDelta.y; };
  game.ms().messageBoxOk("OK.", "");
  // runUntil returns on the frame in which the box becomes the current screen. The short box then
  // gets 0.05 s more to settle, while the long one below is measured without any extra frames,
  // since its height at that very moment is what is being tested.
  game.runUntil([] { return mainScript::curScreen == "MessageBox"; }, 3.0f);
  game.run(0.05f);
  const float shortBox = boxHeight();
  step(game, "key escape");
  const std::string long_ = "A MESSAGE LONG ENOUGH TO WRAP ONTO SEVERAL LINES OF THE BOX, AND THEN SOME MORE WORDS "
                            "SO THAT IT TAKES AT LEAST FOUR OR FIVE LINES.";
  game.ms().messageBoxOk(long_, "");
  game.runUntil([] { return mainScript::curScreen == "MessageBox"; }, 3.0f);
  // The frame of the swap has ended: the box has its full height.
  kg::Text& message = game.scene().find("Canvas/MessageBox/BG/Message").requireComponent<kg::Text>();
  EXPECT_EQ(message.text, long_);
  // Makes sure the message really wraps; on a single line the height check below would prove
  // little.
  EXPECT_GE(message.lineCount(), 4);
  // The short message fills one line, 1.2 times the font size, so the box must grow by the long
  // text's height less that line. With a font size of 40 and a preferred height of 240 that is 240
  // - 48 = 192.
  EXPECT_NEAR(boxHeight() - shortBox, message.preferredHeight() - message.fontSize * 1.2f, 0.01f);
  // The text's own rectangle has to grow along with the box, or the last lines would spill out of
  // it.
  EXPECT_GE(game.scene().find("Canvas/MessageBox/BG/Message").requireRectTransform().sizeDelta.y,
            message.preferredHeight());
}

TEST(Interface, AnUnknownAnswerNameIsRefusedWhenTheBoxOpens) {
  kgtest::Game game;
  game.run(1.0f);
  // Answers are stored as names and run later, so a wrong name has to be caught here, when the box
  // is asked for, and not when the player taps the button.
  game.ms().messageBoxCancelYes("?", "", "noSuchOperation", {"CANCEL", "YES"});
  game.ms().messageBoxOk("?", "setGameMode");  // takes an argument: no answer can pass one
  game.run(1.0f);
  // Neither request got as far as showing the box, and the check after this one confirms that the
  // unknown name was not stored either.
  EXPECT_EQ(mainScript::curScreen, "MainMenu");
  EXPECT_NE(messageBoxScript::msgConfirmCallback2, "noSuchOperation");
}

TEST(Interface, YesOnTheClosingQuestionEndsTheApplication) {
  kgtest::Game game;
  game.run(1.0f);
  steps(game, {"key escape"});
  // Played directly and not through step, whose wait for the screens to come to rest need not be
  // met once the game is closing.
  game.play("0 tap Canvas/MessageBox/BG/Buttons/Btn2\n");
  game.run(1.0f);
  // The request is seen in both places: at the desktop service and in the application's own answer
  // to whether it should end.
  EXPECT_TRUE(game.app().desktop().quitRequested());
  EXPECT_TRUE(game.app().quitRequested());
}

TEST(Interface, RestartAndQuitOnPauseAskFirstAndCancelLeavesTheMatchAsItWas) {
  kgtest::Game game;
  kgtest::startMatch(game);
  step(game, "swipe 540 300 560 1300 0.25");
  // The swipe lasts 0.25 s and step may return after little more than 0.1 s, so these frames also
  // let the swipe finish.
  game.run(0.5f);  // the ball rolls
  step(game, "key escape");
  ASSERT_EQ(mainScript::curScreen, "Pause");
  // Taken while paused, as the measure for the checks after both questions have been cancelled.
  const kg::Vec3 ball = game.ms().thisTransform->position();
  const int frame = game.ms().curFrame;

  step(game, "tap Canvas/Pause/RestartBtn");
  EXPECT_EQ(mainScript::curScreen, "MessageBox");
  step(game, "tap Canvas/MessageBox/BG/Buttons/Btn1");
  EXPECT_EQ(mainScript::curScreen, "Pause");
  step(game, "tap Canvas/Pause/QuitBtn");
  EXPECT_EQ(mainScript::curScreen, "MessageBox");
  step(game, "key escape");
  EXPECT_EQ(mainScript::curScreen, "Pause");
  EXPECT_TRUE(game.ms().bGamePaused);
  EXPECT_EQ(game.app().clock().timeScale(), 0.0f);
  // Compared exactly, without a tolerance: with the clock at a scale of 0 the ball may not move at
  // all while the questions come and go.
  EXPECT_EQ(game.ms().thisTransform->position(), ball);
  EXPECT_EQ(game.ms().curFrame, frame);
  EXPECT_TRUE(game.ms().shotStarted);

  // YES on restart: a new match, running.
  steps(game, {"tap Canvas/Pause/RestartBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"});
  // The match was paused when the question was asked, so the restart also has to clear the pause
  // flag, set the clock going and forget the shot that was under way.
  EXPECT_EQ(mainScript::curScreen, "InGame");
  EXPECT_FALSE(game.ms().bGamePaused);
  EXPECT_EQ(game.app().clock().timeScale(), 1.0f);
  EXPECT_FALSE(game.ms().shotStarted);
  // YES on quit: the main menu, not the screen that asked.
  steps(game, {"key escape", "tap Canvas/Pause/QuitBtn", "tap Canvas/MessageBox/BG/Buttons/Btn2"});
  EXPECT_EQ(mainScript::curScreen, "MainMenu");
  EXPECT_EQ(game.app().clock().timeScale(), 1.0f);
}

// Pausing and resuming by name keep the screen and the clock together.
TEST(Interface, ResumingByNameNeverLeavesThePauseScreenOverARunningMatch) {
  kgtest::Game game;
  kgtest::startMatch(game);
  // Holds when the clock runs exactly while the match is not paused, and the Pause screen is not
  // up over a running clock. A stopped clock with the flag set passes on any screen, Settings
  // included; a scale of 1 with Pause on display fails.
  auto consistent = [&] {
    const bool running = game.app().clock().timeScale() == 1.0f;
    return running == !game.ms().bGamePaused && !(running && mainScript::curScreen == "Pause");
  };
  // Pause, then resume a frame later while the Pause screen is still on its way in.
  step(game, "call pauseGameFunction");
  // 0.02 s is slightly longer than one frame of 1/60 s, so the two calls fall in different frames.
  game.play("0 call pauseGameFunction\n0.02 call resumeGameFunction\n");
  // Two seconds, checked frame by frame: a single frame in which screen and clock disagree fails
  // the test, even if they agree again at the end.
  for (int f = 0; f < 120; ++f) {
    game.run(1.0f / 60.0f);
    ASSERT_TRUE(consistent()) << "frame " << f << " on " << mainScript::curScreen;
  }
  EXPECT_EQ(mainScript::curScreen, "InGame");
  EXPECT_FALSE(game.ms().bGamePaused);

  // Resume by name with Pause on display: back to the match.
  step(game, "call pauseGameFunction");
  ASSERT_EQ(mainScript::curScreen, "Pause");
  step(game, "call resumeGameFunction");
  EXPECT_EQ(mainScript::curScreen, "InGame");
  EXPECT_EQ(game.app().clock().timeScale(), 1.0f);

  // From Settings over a paused match it is refused: the match stays paused behind it.
  steps(game, {"call pauseGameFunction", "tap Canvas/Pause/SettingsBtn", "call resumeGameFunction"});
  EXPECT_EQ(mainScript::curScreen, "Settings");
  EXPECT_TRUE(game.ms().bGamePaused);
  EXPECT_EQ(game.app().clock().timeScale(), 0.0f);
  // The first back key returns from Settings to Pause, the second resumes the match.
  steps(game, {"key escape", "key escape"});
  EXPECT_EQ(mainScript::curScreen, "InGame");
  EXPECT_TRUE(consistent());
}

TEST(Interface, TheBackKeyClosesAnOpenPromotionPanelFirst) {
  kgtest::Game game;
  game.run(1.0f);
  // The panel open: the flag set, and the component on its object (a stand-in where the scene
  // has no panel yet).
  if (!game.scene().tryFind("Canvas/MoreGames")) {
    kg::GameObject& panel = game.scene().createObject("MoreGames", &game.scene().find("Canvas"), true);
    panel.addComponent<keglaro::newGamePromo>();
  }
  // The flag is static and is set directly, so the test does not depend on what would make the
  // panel open by itself.
  keglaro::newGamePromo::promoActive = true;
  // The same key pressed twice tells the two cases apart: the first press is used up by the panel,
  // the second reaches the main menu and raises the closing question.
  step(game, "key escape");
  EXPECT_FALSE(keglaro::newGamePromo::promoActive);
  EXPECT_EQ(mainScript::curScreen, "MainMenu");  // no closing question
  step(game, "key escape");
  EXPECT_EQ(mainScript::curScreen, "MessageBox");
}

// ---- Settings ---------------------------------------------------------------------------------

TEST(Interface, TheSoundToggleShowsTheStoredValueAndItsOffBackgroundOnlyWhileOff) {
  Folder dir;
  {
    // Writes the setting into the store before the game exists. The braces close this store again,
    // so the game opens it with the value already saved.
    kg::Prefs prefs((dir.path() / "prefs.db").string());
    prefs.setInt(keglaro::keys::soundEnabled, 0);
  }
  kgtest::Game game({.dataDir = dir.path().string()});
  game.run(1.0f);
  // Shows that the stored 0 was read at start-up. Without this the checks of the toggle could pass
  // or fail for another reason.
  ASSERT_FALSE(mainScript::soundEnabled);
  step(game, "tap Canvas/MainMenu/SettingsBtn");
  kg::Toggle& toggle = game.scene().find("Canvas/Settings/SoundToggle").requireComponent<kg::Toggle>();
  kg::Graphic& off = game.scene().find("Canvas/Settings/SoundToggle/Background").requireComponent<kg::Image>();
  kg::Graphic& on = game.scene().find("Canvas/Settings/SoundToggle/Checkmark").requireComponent<kg::Image>();
  EXPECT_FALSE(toggle.isOn());
  // Exactly one of the two pictures is enabled at a time: the background while sound is off, the
  // checkmark while it is on.
  EXPECT_TRUE(off.enabled());
  EXPECT_FALSE(on.enabled());
  step(game, "tap Canvas/Settings/SoundToggle");
  EXPECT_TRUE(mainScript::soundEnabled);
  EXPECT_FALSE(off.enabled());
  EXPECT_TRUE(on.enabled());
  step(game, "key escape");  // saved on leaving
  // Setting the static flag does not go through the toggle, so the toggle can only learn of it
  // when the screen is entered again.
  mainScript::soundEnabled = false;  // changed elsewhere: the toggle follows when the screen comes in
  step(game, "tap Canvas/MainMenu/SettingsBtn");
  EXPECT_FALSE(toggle.isOn());
  EXPECT_TRUE(off.enabled());
}

TEST(Interface, SpinTooltipsOpenAndCloseAndAreHiddenOnLeavingSettings) {
  kgtest::Game game;
  game.run(1.0f);
  step(game, "tap Canvas/MainMenu/SettingsBtn");
  // Returns a pointer because a lambda's deduced return type drops references, and returning the
  // component itself would mean a copy of it.
  auto tip = [&](int n) {
    return &game.scene().find("Canvas/Settings/SpinTooltip" + std::to_string(n))
                .requireComponent<keglaro::tooltipScript>();
  };
  step(game, "tap Canvas/Settings/SpinToggle1/InfoBtn");
  game.run(0.5f);
  // The value runs from 0 for closed to 1 for open, and the tooltip's scale follows it, as the
  // next check shows.
  EXPECT_NEAR(tip(1)->animValue, 1.0f, 1e-3f);
  EXPECT_NEAR(game.scene().find("Canvas/Settings/SpinTooltip1").transform().localScale().x, 1.0f, 1e-3f);
  step(game, "tap Canvas/Settings/SpinToggle2/InfoBtn");  // one at a time
  game.run(0.5f);
  EXPECT_NEAR(tip(1)->animValue, 0.0f, 1e-3f);
  EXPECT_NEAR(tip(2)->animValue, 1.0f, 1e-3f);
  step(game, "tap Canvas/Settings/BackBtn");
  // The target is checked and not the value: leaving Settings has to order the closing, while the
  // value may still be on its way down.
  EXPECT_EQ(tip(2)->animTarget, 0.0f);
  step(game, "tap Canvas/MainMenu/SettingsBtn");
  game.run(0.5f);
  EXPECT_LT(tip(2)->animValue, 0.01f);
}

// ---- the rate prompt ----------------------------------------------------------------------------

struct RateRun {
  // One start of the game on a given data folder. Making another RateRun on the same folder counts
  // as the next start, because the start counter and the mark left by agreeing are kept there.
  kgtest::Game game;
  explicit RateRun(const std::string& dir) : game({.dataDir = dir}) { game.run(1.0f); }
  keglaro::rateGameMsgScript& prompt() {
    return game.scene().find("Canvas/RateGameMsg").requireComponent<keglaro::rateGameMsgScript>();
  }
  bool shown() { return game.scene().find("Canvas/RateGameMsg/BG").activeSelf(); }
  // Returning from a match to the main menu is what brings up the prompt. The 0.6 s leave time for
  // its opening animation, so a caller can look at the finished state.
  void backToMenu() {
    game.call("quitToMainMenu");
    game.run(0.6f);
  }
};

TEST(Interface, TheRatePromptComesFromTheThirdStartOnceARunUntilThePlayerAgrees) {
  Folder dir;
  for (int start = 1; start <= 2; ++start) {
    // Each run ends with its block, which closes the game before the next one opens the same
    // folder. The blocks depend on their order: together they are starts one to six.
    RateRun run(dir.path().string());
    run.backToMenu();
    EXPECT_FALSE(run.shown()) << "start " << start;
  }
  {  // the third start: declined
    RateRun run(dir.path().string());
    ASSERT_EQ(mainScript::startupCounter, 3);
    // Reaching the main menu at start-up does not bring the prompt up even on the third start; it
    // waits for a return to the menu.
    EXPECT_FALSE(run.shown());
    run.backToMenu();
    ASSERT_TRUE(run.shown());
    EXPECT_EQ(shownText(run.game, "Canvas/RateGameMsg/BG/Box/Message"),
              "LOVE KEGLARO?\nPLEASE RATE IT IN THE APP STORE!");
    EXPECT_NEAR(run.prompt().animValue, 1.0f, 0.01f);
    step(run.game, "key escape");  // the back key declines too, before it asks to close the game
    run.game.run(0.5f);
    EXPECT_FALSE(run.shown());
    EXPECT_EQ(mainScript::curScreen, "MainMenu");
    // A second return in the same run, after the player has declined.
    run.backToMenu();
    EXPECT_FALSE(run.shown());  // once a run
  }
  {  // the fourth: shown again, declined by its button
    RateRun run(dir.path().string());
    run.backToMenu();
    ASSERT_TRUE(run.shown());
    step(run.game, "tap Canvas/RateGameMsg/BG/Box/LaterBtn");
    run.game.run(0.5f);
    EXPECT_FALSE(run.shown());
  }
  {  // the fifth: shown again, and agreed
    RateRun run(dir.path().string());
    run.backToMenu();
    ASSERT_TRUE(run.shown());
    step(run.game, "tap Canvas/RateGameMsg/BG/Box/RateBtn");
    run.game.run(0.5f);
    EXPECT_FALSE(run.shown());
    // Picks the address requests out of the application's event log. Exactly one is expected, so a
    // tap that opened the store twice would fail.
    const auto opened = run.game.app().events().ofKind("openUrl");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, "market://details?id=" KEGLARO_STORE_APP_ID);
    // The version is part of the key, so the player's agreement counts for this version only.
    // Declining is not remembered between runs, which is why the fourth and fifth starts ask
    // again.
    EXPECT_TRUE(run.game.app().prefs().hasKey("userRated" + mainScript::version));
  }
  {  // never again for this version
    RateRun run(dir.path().string());
    run.backToMenu();
    EXPECT_FALSE(run.shown());
  }
}

TEST(Interface, WhileOpeningThePromptIsNotSwitchedOffBelowTheClosingThreshold) {
  Folder dir;
  RateRun run(dir.path().string());
  // Called directly, so the prompt opens on a first start without the counting and the return to
  // the menu.
  run.prompt().showMessage();
  run.game.run(1.0f / 60.0f);
  // Shows that the frame looked at really is an early one with a low value. Without this check the
  // next one could pass on a prompt that had already opened.
  EXPECT_LT(run.prompt().animValue, 0.2f);
  EXPECT_TRUE(run.shown());
}

// ---- the open-address service -------------------------------------------------------------------

TEST(Interface, OnlyAddressesWithASchemeAndNoSpacesAreHandedToTheSystem) {
  // The refused rows each break a rule: no scheme, nothing after the colon, a space or line break
  // in the address, or a scheme that starts with a digit or a dash.
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"market://details?id=com.keglaro.bowling", true},
               {"https://example.org/a?b=c", true},
               {"details?id=x", false},
               {"", false},
               {"market:", false},
               {"https://a b", false},
               {"https://a\nb", false},
               {"1http://x", false},
               {"-x:y", false},
               {"ht tp://x", false}};
  // Declared before the desktop service, which is given a pointer to it, so the log is destroyed
  // after its user.
  kg::EventLog events;
  kg::Desktop desktop(&events);
  std::vector<std::string> handed;
  // Replaces the system's opener, so running the test starts no browser. It reports success each
  // time, which leaves the address check as the reason for any refusal.
  desktop.setOpener([&](const std::string& url) {
    handed.push_back(url);
    return true;
  });
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The check and the opening are tested side by side, so the two cannot come to disagree about
    // an address.
    EXPECT_EQ(kg::Desktop::isOpenableAddress(c.url), c.ok);
    EXPECT_EQ(desktop.openUrl(c.url), c.ok);
    expected += c.ok ? 1 : 0;
  }
  // Two of the ten addresses are acceptable, so two reach the opener, while the log holds ten
  // entries, the refused ones among them.
  EXPECT_EQ(static_cast<int>(handed.size()), expected);
  EXPECT_EQ(events.ofKind("openUrl").size(), std::size(cases));  // every request is logged
}

}  // namespace
