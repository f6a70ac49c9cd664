// The Settings screen's aids played headless in the real game scene: each switch tapped is
// stored and comes back at the next start; reduced motion holds the menu camera and changes
// screens at once; the colour-blind palette draws the pins and the marks by shape; larger text
// grows every text and keeps it inside its box and the screen; and every player's name is shown
// in words when the turn comes to them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/Prefs.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Widgets.h"
#include "scoring/termScript.h"
#include "storage/PrefKeys.h"
#include "support/GameFixture.h"
#include "ui/accessibilityOptions.h"
#include "ui/uiWidgets.h"

namespace {

using keglaro::accessibilityOptions;
using keglaro::mainScript;

using Folder = kgtest::TempFolder;

// True once the screen animation has reached its target and no further screen is queued. The text
// "null" marks the empty queue.
bool atRest(kgtest::Game& game) {
  return mainScript::btnAnimValue == game.ms().btnAnimTarget && game.ms().screenToGoAfterMenuAnim == "null";
}

// Plays one input line and waits up to five seconds for the menu to settle. The first tenth of a
// second lets the input take effect: tested straight away, the old screen would still count as at
// rest.
void step(kgtest::Game& game, const std::string& line) {
  game.play("0 " + line + "\n");
  game.run(0.1f);
  EXPECT_TRUE(game.runUntil([&] { return atRest(game); }, 5.0f)) << "after '" << line << "'";
}

// Advances by exactly one frame, for checks on what a single frame changes; run() counts in
// seconds instead.
void frame(kgtest::Game& game) { game.app().frame(game.app().headlessFrameTime()); }

// Switches stored before the game starts, as a player who set them last time.
void storeSwitches(const Folder& dir, bool palette, bool motion, bool text) {
  // The file has to be the one the game opens in its data folder. The Prefs object ends with this
  // function, so it is gone before the game starts.
  kg::Prefs prefs((dir.path() / "prefs.db").string());
  keglaro::keys::write(prefs, keglaro::keys::colourBlindPalette, palette);
  keglaro::keys::write(prefs, keglaro::keys::reducedMotion, motion);
  keglaro::keys::write(prefs, keglaro::keys::largeText, text);
}

// ---- the switches ---------------------------------------------------------------------------

struct Switch {
  // The name of the switch's object under Canvas/Settings.
  const char* toggle;
  keglaro::keys::BoolKey key;
  // Points at a static member, so the same pointer serves for every game a test starts.
  bool* value;
};

const Switch kSwitches[] = {
    {"PaletteToggle", keglaro::keys::colourBlindPalette, &accessibilityOptions::colourBlindPalette},
    {"MotionToggle", keglaro::keys::reducedMotion, &accessibilityOptions::reducedMotion},
    {"LargeTextToggle", keglaro::keys::largeText, &accessibilityOptions::largeText},
};

TEST(Accessibility, EachSwitchTappedOnSettingsIsStoredAndComesBackAtTheNextStart) {
  // Three games share one folder: the first switches the aid on, the second finds it on and
  // switches it off, the third finds it off. Each switch gets a new folder, so it starts from an
  // empty store.
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.toggle);
    Folder dir;
    const std::string path = std::string("Canvas/Settings/") + s.toggle;
    {
      // The inner block ends this game before the next one opens the same folder.
      kgtest::Game game({.dataDir = dir.path()});
      game.run(1.0f);
      EXPECT_FALSE(*s.value) << "off until switched on";
      step(game, "tap Canvas/MainMenu/SettingsBtn");
      kg::Toggle& toggle = game.scene().find(path).requireComponent<kg::Toggle>();
      EXPECT_FALSE(toggle.isOn()) << "the switch shows the stored value";
      step(game, "tap " + path);
      EXPECT_TRUE(*s.value);
      EXPECT_TRUE(toggle.isOn());
      // Read while the game is still running, so a value written only on closing would fail here.
      EXPECT_TRUE(keglaro::keys::read(*game.scene().services().prefs, s.key)) << "stored at once";
    }
    {
      kgtest::Game game({.dataDir = dir.path()});
      game.run(1.0f);
      EXPECT_TRUE(*s.value) << "read at start";
      step(game, "tap Canvas/MainMenu/SettingsBtn");
      kg::Toggle& toggle = game.scene().find(path).requireComponent<kg::Toggle>();
      EXPECT_TRUE(toggle.isOn());
      step(game, "tap " + path);
      EXPECT_FALSE(*s.value);
      step(game, "key escape");
    }
    kgtest::Game game({.dataDir = dir.path()});
    game.run(0.2f);
    EXPECT_FALSE(*s.value) << "switched off is stored too";
  }
}

// ---- reduced motion ---------------------------------------------------------------------------

struct Pose {
  kg::Vec3 position, angles;
};

Pose cameraPose(kgtest::Game& game) {
  const kg::Transform& t = game.scene().find("camera").transform();
  return {t.position(), t.eulerAngles()};
}

TEST(Accessibility, ReducedMotionHoldsTheMenuCameraStillWhereTheDriftWouldMoveIt) {
  // The run with usual motion gives the other its meaning: it shows that the measurement does
  // notice the drift, so a result of zero is more than a blind check.
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "usual motion");
    Folder dir;
    storeSwitches(dir, false, reduced, false);
    kgtest::Game game({.dataDir = dir.path()});
    game.run(1.0f);
    const Pose start = cameraPose(game);
    float moved = 0;
    for (int n = 0; n < 240; ++n) {
      frame(game);
      const Pose now = cameraPose(game);
      // Keeps the greatest distance from the starting pose rather than the last one, so a drift
      // that swings back to its start is still caught. Position and angles go into the same
      // maximum.
      moved = std::max({moved, glm::length(now.position - start.position), glm::length(now.angles - start.angles)});
    }
    if (reduced) {
      // Compared exactly: a camera that is held must not move even by a rounding error.
      EXPECT_EQ(moved, 0.0f) << "the camera holds still over 240 frames";
      EXPECT_NEAR(start.position.y, 9.0f, 1e-3f) << "at the start-up view of the alley";
      EXPECT_NEAR(start.position.z, -48.0f, 1e-3f);
    } else {
      EXPECT_GT(moved, 0.5f) << "the menu camera drifts";
    }
  }
}

TEST(Accessibility, ReducedMotionChangesEveryScreenInOneFrameWithItsElementsInPlace) {
  Folder dir;
  storeSwitches(dir, false, true, false);
  kgtest::Game game({.dataDir = dir.path()});
  game.run(1.0f);
  ASSERT_EQ(mainScript::curScreen, "MainMenu");
  kg::GameObject& titleObj = game.scene().find("Canvas/Settings/Title");
  const auto& titleSlide = titleObj.requireComponent<keglaro::uiAnimator>();
  // First visits (widgets not started yet) and a return to a screen shown before.
  for (const char* target : {"Settings", "MainMenu", "About", "MainMenu", "Settings"}) {
    SCOPED_TRACE(target);
    game.call("switchScreen", target);
    // A single frame is all the change may take, which is why run() is not used between the call
    // and the checks.
    frame(game);
    EXPECT_EQ(mainScript::curScreen, target) << "changed in one frame";
    // An animation value of 0 means the screen is fully in; the wait for the scorecard in the last
    // test relies on a value near 0 in the same way.
    EXPECT_EQ(mainScript::btnAnimValue, 0.0f) << "and fully in";
    kg::GameObject& back = game.scene().find(std::string("Canvas/") + target).child(
        std::string(target) == "MainMenu" ? "PlayBtn" : "BackBtn");
    const kg::Rect r = back.requireRectTransform().screenRect();
    // Catches a button that is on the new screen but still scaled down to almost nothing.
    EXPECT_GT(r.width, 10.0f) << "its button is drawn at its size";
    EXPECT_GE(r.y, 0.0f);
    if (std::string(target) == "Settings") {
      EXPECT_EQ(titleObj.requireRectTransform().anchoredPosition.y, titleSlide.targetPosY) << "the title in its place";
    }
  }
  // Two more frames are allowed for the animation flag to drop after the last change.
  frame(game);
  frame(game);
  EXPECT_FALSE(mainScript::bAnimateGui) << "at rest after the change";
}

TEST(Accessibility, ReducedMotionStillsTheHelpScreensSwingAndBlinkAndTheBannerStandsWithoutBounce) {
  Folder dir;
  storeSwitches(dir, false, true, false);
  kgtest::Game game({.dataDir = dir.path()});
  game.run(0.6f);
  game.call("setGameMode", "0");
  game.call("setPlayerCount", "1");
  game.call("startGame");
  ASSERT_TRUE(game.runUntil([] { return mainScript::curScreen == "Help"; }, 1.0f));
  kg::GameObject& finger = game.scene().find("Canvas/Help/Swipe/Picture/Finger");
  kg::CanvasGroup& hint = game.scene().find("Canvas/Help/TapToStart").requireComponent<kg::CanvasGroup>();
  // The finger's place on arrival is the reference; the 90 frames that follow must repeat it
  // exactly, with the hint fully opaque throughout.
  const float x = finger.requireRectTransform().anchoredPosition.x;
  for (int n = 0; n < 90; ++n) {
    frame(game);
    EXPECT_EQ(finger.requireRectTransform().anchoredPosition.x, x);
    EXPECT_EQ(hint.alpha, 1.0f);
  }
  // The strike banner at its size at once, for as long as a bounced one, then gone at once.
  game.play("0.05 tap Canvas/Help\n");
  game.run(1.0f);
  // The term has to be chosen before showTerm is called.
  keglaro::termScript::termToShow = 0;
  game.ms().termsScriptComp->showTerm();
  kg::Transform& banner = game.ms().termDisplayObj->transform();
  frame(game);
  // Full size after one frame means that the banner did not grow into place.
  EXPECT_EQ(banner.localScale().x, 1.0f);
  game.run(1.5f);
  EXPECT_EQ(banner.localScale().x, 1.0f) << "held";
  EXPECT_TRUE(game.ms().termDisplayObj->activeSelf());
  // The banner is still up about 1.5 seconds after it came and must be gone by about 2.3, so its
  // end has to fall between the two.
  game.run(0.8f);
  EXPECT_FALSE(game.ms().termDisplayObj->activeSelf()) << "gone after about two seconds";
  // The result panel comes without its confetti.
  kgtest::finishMatchWith(game, {145});
  game.run(0.5f);
  ASSERT_EQ(mainScript::curScreen, "GameOver");
  EXPECT_FALSE(game.ms().gameOverParticleParent->activeSelf());
}

// ---- the colour-blind palette -----------------------------------------------------------------

TEST(Accessibility, ThePaletteDrawsStandingPinsAsDiscsFallenOnesAsRingsAndMarksOnTheirOwnBoxes) {
  Folder dir;
  kgtest::Game game({.dataDir = dir.path()});
  kgtest::startMatch(game);
  mainScript& ms = game.ms();
  kg::Scene& s = game.scene();
  auto pin = [&](int n) -> kg::Image& {
    return s.find("Canvas/InGame/ScorecardParent/PinsDisplay/Front" + std::to_string(n)).requireComponent<kg::Image>();
  };
  auto spot = [&](int n) -> kg::GameObject& {
    return s.find("Canvas/InGame/ScorecardParent/PinsDisplay/Spot" + std::to_string(n));
  };
  // Kept from before the palette goes on, so the end of the test can ask for the very same icon.
  const std::string pinIcon = pin(0).sprite;
  EXPECT_FALSE(spot(0).activeSelf()) << "the usual look: pin icons, no rings";

  auto& options = s.find("accessibility").requireComponent<accessibilityOptions>();
  options.setColourBlindPalette(true);
  frame(game);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(pin(n).sprite, "Textures/UI/buttonRound") << "a filled disc";
    EXPECT_EQ(pin(n).color, accessibilityOptions::kSkyBlue);
    EXPECT_TRUE(spot(n).activeSelf());
    EXPECT_EQ(spot(n).requireComponent<kg::Image>().sprite, "Textures/UI/ring") << "a hollow ring under it";
  }
  // A pin down: its disc goes and its ring stays.
  ms.fallTriggerOnExit(4);
  EXPECT_FALSE(pin(4).gameObject().activeSelf());
  EXPECT_TRUE(spot(4).activeInHierarchy());

  // The marks of a sheet: strike, spare, miss and a count.
  ms.eachShotScoreString[0] = std::vector<std::string>(21);
  // A sheet has 21 boxes: two for each of the first nine frames and three for the tenth. Frame f,
  // counted from 0, starts at box 2f, so the strike is in frame 0, the 7 and its spare fill boxes
  // 2 and 3, and the miss is the second ball of frame 2.
  for (const auto& [box, mark] : std::vector<std::pair<int, std::string>>{{0, "X"}, {2, "7"}, {3, "/"}, {5, "-"}})
    ms.eachShotScoreString[0][static_cast<std::size_t>(box)] = mark;
  ms.showScorecard();
  frame(game);
  auto mark = [&](int n) -> kg::Text& {
    return s.find("Canvas/InGame/ScorecardParent/Scorecard/Score" + std::to_string(n)).requireComponent<kg::Text>();
  };
  auto box = [&](int n) -> kg::Image& {
    return s.find("Canvas/InGame/ScorecardParent/Scorecard/Box" + std::to_string(n)).requireComponent<kg::Image>();
  };
  // Box 2 holds a plain count, so its colours serve as the ordinary look. They are taken with the
  // palette on and compared again after it is off, when the strike's box must match them.
  const kg::Vec4 plainBox = box(2).color, plainMark = mark(2).color;
  EXPECT_EQ(box(0).color, accessibilityOptions::kBlue) << "a strike on a dark blue box";
  EXPECT_EQ(mark(0).color, kg::Vec4(1, 1, 1, 1));
  EXPECT_EQ(box(3).color, accessibilityOptions::kOrange) << "a spare on an orange box";
  EXPECT_NE(mark(3).color, mark(0).color) << "and a dark stroke";
  EXPECT_EQ(box(5).color, plainBox);
  EXPECT_NE(plainBox, box(0).color);

  // Off again: the usual look exactly.
  options.setColourBlindPalette(false);
  // The usual look is looked for one frame after the switch, as the palette was above.
  frame(game);
  EXPECT_EQ(pin(0).sprite, pinIcon);
  EXPECT_EQ(pin(0).color, kg::Vec4(1, 1, 1, 1));
  EXPECT_FALSE(spot(0).activeSelf());
  EXPECT_EQ(box(0).color, plainBox);
  EXPECT_EQ(mark(0).color, plainMark);
}

// ---- the Settings screen's room -------------------------------------------------------------------

TEST(Accessibility, EverySettingsControlStaysInTheWindowAndClearOfTheOthers) {
  // Two upright windows of different proportions and a wide one.
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Folder dir;
    kgtest::Game game({.width = w, .height = h, .dataDir = dir.path()});
    game.run(1.0f);
    step(game, "tap Canvas/MainMenu/SettingsBtn");
    kg::GameObject& screen = game.scene().find("Canvas/Settings");
    std::vector<kg::Selectable*> controls = screen.getComponentsInChildren<kg::Selectable>(false);
    // A lower limit, so the loop below cannot pass by finding hardly any controls.
    ASSERT_GE(controls.size(), 11u);
    std::vector<kg::Rect> rows;
    for (kg::Selectable* c : controls) {
      SCOPED_TRACE(c->gameObject().path());
      const kg::Rect r = c->gameObject().requireRectTransform().screenRect();
      EXPECT_GE(r.x, 0.0f);
      EXPECT_GE(r.y, 0.0f);
      EXPECT_LE(r.x + r.width, static_cast<float>(w));
      EXPECT_LE(r.y + r.height, static_cast<float>(h));
      // Only direct children of the screen count as rows. A control nested inside another would
      // lie over its parent and fail the overlap test. That test compares vertical extents alone,
      // with half a pixel of slack: a row ending at 150 passes against one starting at 149.6.
      if (c->gameObject().transform().parent() == &screen.transform()) rows.push_back(r);
    }
    // The rows, the slider and BACK do not overlap one another.
    for (std::size_t a = 0; a < rows.size(); ++a)
      for (std::size_t b = a + 1; b < rows.size(); ++b)
        EXPECT_TRUE(rows[a].y + rows[a].height <= rows[b].y + 0.5f || rows[b].y + rows[b].height <= rows[a].y + 0.5f)
            << "controls " << a << " and " << b << " overlap";
    // Each switch answers a tap at its centre.
    step(game, "tap Canvas/Settings/LargeTextToggle");
    // A tap at the centre that changes the option shows that no other element lies on top of the
    // switch at this window size.
    EXPECT_TRUE(accessibilityOptions::largeText);
  }
}

// ---- larger text ------------------------------------------------------------------------------

// The toolkit's own layout estimate of a text at another size and character width.
float estimatedHeight(kg::Text& t, float size) {
  // The text is altered only for the measurement; both values are put back before returning, so
  // what is drawn keeps its size.
  const float keepSize = t.fontSize, keepEm = t.charWidthEm;
  t.fontSize = size;
  // Assuming characters at least this wide errs towards more wrapped lines, and so towards a
  // taller estimate.
  t.charWidthEm = std::max(keepEm, 0.72f);
  const float h = t.preferredHeight();
  t.fontSize = keepSize;
  t.charWidthEm = keepEm;
  return h;
}

// Every text on screen: inside the screen when it is on it at all, no taller than its box
// (or than it was at its own size), and counted when it grew.
struct TextCheck {
  // Totals for one screen, which the caller adds up over all the screens it visits.
  int shown = 0, grown = 0;
};

TextCheck checkTexts(kgtest::Game& game, const accessibilityOptions& options, const std::string& where) {
  TextCheck out;
  const auto& services = game.scene().services();
  const float w = static_cast<float>(services.screenWidth), h = static_cast<float>(services.screenHeight);
  for (kg::Text* t : game.scene().find("Canvas").getComponentsInChildren<kg::Text>(false)) {
    // Empty or fully transparent texts cannot be seen and would distort the count.
    if (t->text.empty() || kg::effectiveAlpha(t->gameObject()) <= 0.0f) continue;
    const kg::Rect r = t->gameObject().requireRectTransform().screenRect();
    if (r.width <= 0.5f || r.height <= 0.5f) continue;                              // scaled away
    if (r.x + r.width <= 0 || r.x >= w || r.y + r.height <= 0 || r.y >= h) continue;  // slid off by design
    SCOPED_TRACE(where + ": " + t->gameObject().path() + " \"" + t->text + "\"");
    ++out.shown;
    // The screen's edges are checked with one pixel of slack on each side.
    EXPECT_GE(r.x, -1.0f);
    EXPECT_GE(r.y, -1.0f);
    EXPECT_LE(r.x + r.width, w + 1.0f);
    EXPECT_LE(r.y + r.height, h + 1.0f);
    const float base = options.baseSizeOf(*t);
    EXPECT_GE(t->fontSize, base);
    // Growth of a tenth counts as larger: a text of size 20 has to reach 22. Smaller growth is
    // allowed but not counted.
    if (t->fontSize >= base * 1.1f) ++out.grown;
    // A box with a LayoutElement is taken to follow its text, so measuring the text against that
    // box would prove nothing.
    const bool followsText = t->gameObject().getComponent<kg::LayoutElement>() != nullptr;
    if (!followsText) {
      // A text that overflowed its box at its own size is not blamed for that. With a box of 30
      // and an original height of 36, the room is 36 and the enlarged text may reach 36.5.
      const float room = std::max(t->gameObject().requireRectTransform().rect().height, estimatedHeight(*t, base));
      EXPECT_LE(estimatedHeight(*t, t->fontSize), room + 0.5f) << "as tall as its box allows";
    }
  }
  return out;
}

// The parameter is the window's width and height.
class LargeText : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(LargeText, EveryTextOfEveryScreenGrowsWithinItsBoxAndTheScreen) {
  const auto [w, h] = GetParam();
  Folder dir;
  // Reduced motion is switched on along with larger text, so screens change at once and the short
  // waits below are enough.
  storeSwitches(dir, false, true, true);
  kgtest::Game game({.width = w, .height = h, .dataDir = dir.path()});
  game.run(1.0f);
  auto& options = game.scene().find("accessibility").requireComponent<accessibilityOptions>();
  // The size before enlargement, kept for the last check, where switching the option off must
  // restore it exactly.
  const float playBase = options.baseSizeOf(game.scene().find("Canvas/MainMenu/PlayBtn/Text").requireComponent<kg::Text>());
  EXPECT_GE(game.scene().find("Canvas/MainMenu/PlayBtn/Text").requireComponent<kg::Text>().fontSize, playBase * 1.2f);

  int shown = 0, grown = 0;
  auto check = [&](const std::string& where) {
    // Draws one more frame first, so the texts are measured after layout has seen the latest
    // change.
    frame(game);
    const TextCheck c = checkTexts(game, options, where);
    shown += c.shown;
    grown += c.grown;
  };
  for (const char* screen : {"MainMenu", "ModeSelect", "EnterName", "About", "Stats", "HighScores", "Settings"}) {
    game.call("switchScreen", screen);
    game.run(0.1f);
    check(screen);
  }
  // The match is started from the main menu, as a player would, and not from the Settings screen
  // the loop ended on.
  game.call("switchScreen", "MainMenu");
  game.run(0.1f);
  game.call("setGameMode", "0");
  game.call("setPlayerCount", "2");
  game.call("startGame");
  game.run(0.2f);
  check("Help");
  game.play("0.05 tap Canvas/Help\n");
  game.run(3.0f);
  check("InGame");
  game.ms().onClickScorecardArrow();
  game.run(0.2f);
  check("InGame with the scorecard");
  // The card is put away before pausing, so it is not open behind the pause screen.
  game.ms().hideScorecard();
  game.call("pauseGameFunction");
  game.run(0.2f);
  check("Pause");
  game.call("askQuitGame");
  game.run(0.3f);
  check("MessageBox");
  // Guards against a run that measured almost nothing. The second limit is relative: of 100 texts
  // shown, at least 51 must have grown.
  EXPECT_GT(shown, 60);
  EXPECT_GT(grown, shown / 2) << "most texts are larger";

  // Switched off, every text is back at its own size.
  options.setLargeText(false);
  EXPECT_EQ(game.scene().find("Canvas/MainMenu/PlayBtn/Text").requireComponent<kg::Text>().fontSize, playBase);
}

INSTANTIATE_TEST_SUITE_P(Screens, LargeText, ::testing::Values(std::pair{540, 960}, std::pair{1280, 720}),
                         [](const auto& row) {
                           // Test names in GoogleTest may hold only letters, digits and
                           // underscores, so the sizes are joined by an x, as in 540x960.
                           return std::to_string(row.param.first) + "x" + std::to_string(row.param.second);
                         });

// ---- names on every turn ----------------------------------------------------------------------

// The name in the turn display, once it has come in; empty while it is out of sight.
std::string nameOnScreen(kgtest::Game& game) {
  mainScript& ms = game.ms();
  const kg::Rect r = ms.curTurnDisplayRectTransform->screenRect();
  // Only the horizontal extent is tested; a display partly past the left or right edge counts as
  // out of sight.
  const bool inSight = r.x >= 0 && r.x + r.width <= static_cast<float>(game.scene().services().screenWidth);
  return inSight ? ms.curTurnDisplayText->text : std::string();
}

TEST(Accessibility, EveryPlayersNameIsShownInWordsWhenTheTurnComesToThem) {
  struct Case {
    int mode, players;
  };
  // One match between two people and one against the computer, which takes slot 1 in mode 1.
  for (const Case c : {Case{0, 2}, Case{1, 2}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.players) + " players");
    Folder dir;
    kgtest::Game game({.dataDir = dir.path()});
    kgtest::startMatch(game, c.players, c.mode);
    mainScript& ms = game.ms();
    int turnsSeen = 0;
    // With two players this stops after three turns, when play is back with the first one. Five
    // balls are enough: two turns use at most four, and the fifth opens the third turn.
    for (int ball = 0; ball < 2 * c.players + 1 && turnsSeen < c.players + 1; ++ball) {
      const bool computer = c.mode == 1 && ms.currentTurn == 1;
      // The computer's turn is announced as CPU, whatever name is held in its slot.
      const std::string due = computer ? "CPU" : ms.playerNames[static_cast<std::size_t>(ms.currentTurn)];
      ASSERT_TRUE(game.runUntil([&] { return nameOnScreen(game) == due; }, 3.0f))
          << "ball " << ball << ": shown '" << nameOnScreen(game) << "', due " << due;
      // Only the first ball of a frame counts as a new turn, though the name is checked before
      // every ball.
      if (ms.curShot == 0) ++turnsSeen;
      // A fast, almost straight swipe up the screen. The computer throws by itself, so no input is
      // sent on its turn.
      if (!computer) game.play("0 swipe 540 200 545 1100 0.15\n");
      ASSERT_TRUE(game.runUntil([&] { return ms.scorecardActive && ms.scorecardAnimValue < 0.02f; }, 15.0f));
      // The card goes away by itself before the computer's turn; a tap in the lower part puts it
      // away otherwise, as a player does.
      ASSERT_TRUE(game.runUntil([&] { return !ms.ballReachedEnd && !ms.isInvoking("resetBall"); }, 15.0f));
      game.run(0.5f);
      // The tap is sent only while the card is still up, with the release 0.05 seconds after the
      // press.
      if (ms.scorecardActive) game.play("0 down 540 300\n0.05 up 540 300\n");
      ASSERT_TRUE(kgtest::waitForNextThrow(game));
    }
    EXPECT_GE(turnsSeen, c.players) << "every player's turn came with the name";
  }
}

}  // namespace
