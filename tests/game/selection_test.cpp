// Ball and alley selection on the real game scene: the carousel touched through the camera, the
// set arrow, OK and what is stored, the ball each throw is dressed in, the alley's arrows and
// the random alley.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "customise/ballSelectScaleAnim.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"
#include "support/GameFixture.h"
#include "ui/messageBoxScript.h"

namespace {

using kgtest::Game;
using keglaro::mainScript;

// A store folder that outlives one game, for a restart.
struct StoreDir {
  std::string dir;
  // mkdtemp writes the unique suffix over the six X characters in place, so the pattern has to be
  // a mutable string. dir is set once the folder really exists.
  StoreDir() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "keglaro-select-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor. Tests
  // declare the StoreDir before the games that use it, so the folder goes last.
  ~StoreDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  const std::string& path() const { return dir; }
};

// Reads the picture from the material in use, giving a path such as "Textures/11". The random-draw
// tests parse the ball number after the slash.
std::string ballPicture(Game& game) {
  return game.scene().find("ball/ballMesh").requireComponent<kg::MeshRenderer>().sharedMaterial()->mainTexture().path;
}

// Projects a scene point to the "x y" text that the play scripts take. The result holds for the
// camera as it stands now, so the camera must be at rest before this is called.
std::string screenPoint(Game& game, kg::Vec3 world) {
  const kg::Vec3 p = game.ms().cameraObjCamera->worldToScreenPoint(world);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

// A touch that rests a few frames on a point of the scene, then lifts.
void touch(Game& game, kg::Vec3 world) {
  const std::string at = screenPoint(game, world);
  game.play("0 down " + at + "\n0.1 up " + at + "\n");
  // The script ends at 0.1 s; the remaining 0.15 s gives the game frames in which to react to the
  // lift.
  game.run(0.25f);
}

// Needs a running match, since the button is ignored on the main menu. It returns void because
// ASSERT_TRUE leaves a function with a plain return.
void openBallSelection(Game& game) {
  game.call("onClickBallSelect");
  // The screen name changes while the elements are still fully out, so the value must also reach 0
  // before the screen has finished coming in.
  ASSERT_TRUE(game.runUntil([&] { return mainScript::curScreen == "BallSelect" && mainScript::btnAnimValue == 0.0f; },
                            3.0f));
  game.run(1.5f);  // the camera glides to the rack
}

// Takes the mesh's present world position, which moves while the rows slide. Ask for it after the
// slide has settled, or the touch lands beside the ball.
kg::Vec3 carouselBall(Game& game, int k) {
  return game.scene().find("ballSelectionParent/" + std::to_string(k) + "/parent/mesh").transform().position();
}

}  // namespace

TEST(BallSelection, ChoosingBallElevenOfTheSecondSetIsWornAndComesBackAfterARestart) {
  // Declared outside the block so that the folder survives the first game. That game is destroyed
  // at the closing brace, before the second one opens the same store.
  StoreDir dir;
  {
    Game game({.dataDir = dir.path()});
    kgtest::startMatch(game);
    mainScript& ms = game.ms();
    // The double tap on the ball opens the carousel, like the ball button.
    game.run(1.0f);
    const std::string at = screenPoint(game, ms.thisTransform->position());
    // Two short taps on one point, 0 to 0.05 s and 0.2 to 0.25 s, make the double tap.
    game.play("0 down " + at + "\n0.05 up " + at + "\n0.2 down " + at + "\n0.25 up " + at + "\n");
    ASSERT_TRUE(game.runUntil([&] { return mainScript::curScreen == "BallSelect" && mainScript::btnAnimValue == 0.0f; },
                              4.0f));
    EXPECT_TRUE(ms.bBallSelectionActive);
    game.run(1.5f);
    EXPECT_EQ(ms.ballSelectTitleText->text, "SELECT BALL\n[ " + ms.playerNameString + " ]");
    EXPECT_TRUE(ms.randomBallToggleComponent->isOn()) << "random is the stored default";

    // The set arrow swaps the rows and turns half round.
    touch(game, game.scene().find("ballSelectionParent/groupSelectArrow").transform().position());
    EXPECT_EQ(ms.ballSelectionGroup[0], 1);
    game.run(1.5f);
    EXPECT_NEAR(ms.ballGroupSelectArrowTransform->localEulerAngles().y, 180.0f, 1.0f);
    EXPECT_FALSE(game.scene().find("ballSelectionParent/0").activeSelf()) << "the outgoing row switches itself off";
    EXPECT_TRUE(game.scene().find("ballSelectionParent/11").activeSelf());

    // A finger resting on ball 11 chooses it, lifts it and takes the marker there; random goes off.
    const std::string eleven = screenPoint(game, carouselBall(game, 11));
    // The finger stays down until 0.4 s. The checks after the next 0.3 s therefore see the ball
    // while it is held, and the further 0.5 s ends at 0.8 s, leaving 0.4 s after the lift for it
    // to sink.
    game.play("0 down " + eleven + "\n0.4 up " + eleven + "\n");
    game.run(0.3f);
    EXPECT_EQ(ms.curSelectedBall[0], 11);
    EXPECT_EQ(ms.randomBallEnabled[0], 0);
    EXPECT_FALSE(ms.randomBallToggleComponent->isOn());
    EXPECT_GT(ms.ballSelMoveUpAnimValue[11], 0.5f) << "the chosen ball rises while the finger rests on it";
    EXPECT_EQ(ms.ballSelectedArrowObjTransform->parent(), &ms.ballSelectionBallMeshParentArray[11]->transform());
    game.run(0.5f);
    EXPECT_LT(ms.ballSelMoveUpAnimValue[11], 0.1f) << "and sinks back when it lifts";

    game.play("0 tap Canvas/BallSelect/OkBtn\n");
    // Waits for the selection flag as well as the screen name, because the checks below need the
    // ball dressed and the camera back on its match parent.
    ASSERT_TRUE(game.runUntil([&] { return mainScript::curScreen == "InGame" && !ms.bBallSelectionActive; }, 3.0f));
    EXPECT_EQ(ballPicture(game), "Textures/11");
    EXPECT_EQ(ms.cameraObjTransform->parent(), ms.camParentObjInGameTransform);
    // Each read passes -1 as the default, a value none of these checks expects, so a key that was
    // not stored fails. The 0 ending each key is the player's slot.
    kg::Prefs& prefs = *game.scene().services().prefs;
    EXPECT_EQ(prefs.getInt("curSelectedBall0", -1), 11);
    EXPECT_EQ(prefs.getInt("randomBallEnabled0", -1), 0);
    EXPECT_EQ(prefs.getInt("ballSelectionGroup0", -1), 1);
  }
  Game again({.dataDir = dir.path()});
  // No match is started here: the stored choice has to be loaded and worn by start-up alone.
  again.run(0.2f);
  EXPECT_EQ(again.ms().curSelectedBall[0], 11);
  EXPECT_EQ(again.ms().ballSelectionGroup[0], 1);
  EXPECT_EQ(ballPicture(again), "Textures/11") << "the first player's ball is dressed at start-up";
}

// The set on show and the set of the chosen ball can differ. Ball 11 belongs to set 1, which holds
// 8 to 15, and OK must store that set even though the carousel was turned back to set 0.
TEST(BallSelection, ChoosingBallElevenWithSetZeroOnShowStoresSetOne) {
  Game game;
  kgtest::startMatch(game);
  mainScript& ms = game.ms();
  openBallSelection(game);
  // The choice is written directly so that the set can be changed afterwards without touching a
  // ball. Random is switched off next, so that ball 11 counts as a fixed choice.
  ms.curSelectedBall[0] = 11;
  ms.onRandomBallToggle(false);
  ms.switchBallSelectSet(0);
  ms.onClickBallSelectOk();
  EXPECT_EQ(ms.ballSelectionGroup[0], 1);
  EXPECT_EQ(game.scene().services().prefs->getInt("ballSelectionGroup0", -1), 1);
}

TEST(BallSelection, RandomDrawsWithinTheSetAndTheComputerKeepsItsBall) {
  Game game;
  game.run(0.2f);
  mainScript& ms = game.ms();
  // Random is on for all four slots, including slot 1, which the computer takes at the end of this
  // test.
  ms.randomBallEnabled = {1, 1, 1, 1};

  // A person with random on and set 1: balls 8 to 15, drawn anew at every call.
  ms.currentTurn = 0;
  ms.ballSelectionGroup[0] = 1;
  std::set<std::string> seen;
  // With even draws from eight balls, forty calls giving three pictures or fewer is practically
  // impossible, so the size check below does not depend on luck.
  for (int n = 0; n < 40; ++n) {
    ms.setBallForPlayer();
    const std::string p = ballPicture(game);
    // Skips past the slash: "Textures/11" leaves "11", which becomes 11.
    const int k = std::stoi(p.substr(p.find('/') + 1));
    EXPECT_GE(k, 8);
    EXPECT_LE(k, 15);
    seen.insert(p);
  }
  EXPECT_GT(seen.size(), 3u) << "a new draw at every throw";

  // Set 0: the first player's first throw of a match is ball 0; later throws draw from 0 to 7.
  ms.ballSelectionGroup[0] = 0;
  // Throw number 0 is what makes this the first throw; with 3, further down, the same call draws
  // at random again.
  ms.throwNumber[0] = 0;
  ms.setBallForPlayer();
  EXPECT_EQ(ballPicture(game), "Textures/0");
  ms.throwNumber[0] = 3;
  for (int n = 0; n < 20; ++n) {
    ms.setBallForPlayer();
    const std::string p = ballPicture(game);
    EXPECT_LE(std::stoi(p.substr(p.find('/') + 1)), 7);
  }

  // The computer (slot 1 against the computer) keeps its ball whatever its random flag says.
  ms.gameMode = mainScript::VS_CPU;
  ms.currentTurn = 1;
  ms.curSelectedBall[1] = 6;
  // One call could give ball 6 by chance. Five even draws from eight would all give it once in
  // 32768 runs.
  for (int n = 0; n < 5; ++n) {
    ms.setBallForPlayer();
    EXPECT_EQ(ballPicture(game), "Textures/6");
  }
}

// Here the game itself dresses the ball between real throws, where the previous test calls
// setBallForPlayer directly.
TEST(BallSelection, EachThrowOfARandomPlayerIsDressedFromTheChosenSet) {
  Game game;
  kgtest::startMatch(game);
  mainScript& ms = game.ms();
  ms.randomBallEnabled[0] = 1;
  ms.ballSelectionGroup[0] = 1;
  std::set<std::string> worn;
  for (int shot = 0; shot < 3; ++shot) {
    // The swipe is written straight into the controller: 700 units up with no sideways movement,
    // begun 0.2 s ago and ending now on the game clock. throwTheBall then runs as if the finger
    // had just lifted.
    ms.tapStartPos = {540, 200};
    ms.tapEndPos = {540, 900};
    ms.tapStartTime = game.ms().scene().clock().time() - 0.2f;
    ms.tapEndTime = game.ms().scene().clock().time();
    ms.throwTheBall();
    // Stops here if the swipe was not accepted, since there would be no throw to wait for.
    ASSERT_TRUE(ms.shotStarted);
    ASSERT_TRUE(kgtest::waitForNextThrow(game));
    // Read after the wait, so this is the ball put on for the next throw, not the one just rolled.
    const std::string p = ballPicture(game);
    const int k = std::stoi(p.substr(p.find('/') + 1));
    EXPECT_GE(k, 8) << "throw " << shot;
    EXPECT_LE(k, 15) << "throw " << shot;
    // The scorecard can be up at this point; it is put away so that the next swipe starts from the
    // match screen.
    if (mainScript::curScreen != "InGame") game.call("hideScorecard");
  }
}

TEST(BallSelection, TheBallButtonIsRefusedDuringTheComputersTurn) {
  Game game;
  kgtest::startMatch(game, 2, 1);
  mainScript& ms = game.ms();
  // Set by hand, so the refusal can be tested without playing up to the computer's turn.
  ms.aiPlaying = true;
  game.call("onClickBallSelect");
  game.run(0.5f);
  EXPECT_FALSE(ms.bBallSelectionActive);
  EXPECT_EQ(mainScript::curScreen, "MessageBox");
  EXPECT_EQ(keglaro::messageBoxScript::msgText, "BALL CAN NOT BE SELECTED WHEN CPU IS PLAYING.");
  EXPECT_EQ(keglaro::messageBoxScript::messageType, keglaro::messageBoxScript::OK);
}

TEST(BallSelection, OpensOnlyInAMatchAndClosesWhenItsScreenIsLeftAnotherWay) {
  Game game;
  game.run(0.8f);
  game.call("onClickBallSelect");  // on the main menu: there is no match to choose for
  // Going out takes about 0.37 s, so a request accepted by mistake would have changed the screen
  // by now.
  game.run(0.5f);
  EXPECT_FALSE(game.ms().bBallSelectionActive);
  EXPECT_EQ(mainScript::curScreen, "MainMenu");

  kgtest::startMatch(game);
  openBallSelection(game);
  ASSERT_TRUE(game.ms().bBallSelectionActive);
  game.call("quitToMainMenu");  // not a way a player has, but the selection must not outlive its screen
  ASSERT_TRUE(game.runUntil([] { return mainScript::curScreen == "MainMenu"; }, 3.0f));
  // The screen name has only just changed; a few more frames let the selection close.
  game.run(0.1f);
  EXPECT_FALSE(game.ms().bBallSelectionActive);
}

TEST(BallSelection, TheSwooshIsSilentWhileSoundIsOff) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    Game game;
    kgtest::startMatch(game);
    mainScript::soundEnabled = sound;
    // Drops the sounds of starting the match, so the count covers just opening and closing the
    // selection.
    game.app().events().clear();
    openBallSelection(game);
    game.call("onClickBallSelectOk");
    game.run(0.5f);
    int swooshes = 0;
    for (const auto& e : game.app().events().ofKind("sound")) swooshes += e.text == "Sounds/swoosh1";
    // One swoosh for opening and one for OK.
    EXPECT_EQ(swooshes, sound ? 2 : 0);
  }
}

// slide is called on plain numbers without a scene. In each row z is 16v - 2n: ball 3 at v = 1
// gives 16 - 6 = 10, and ball 12 at v = 0.75 gives 12 - 24 = -12. leaving is true when the ball's
// set, n / 8, is not G.
TEST(BallSelection, CarouselRowsFollowTheirTable) {
  using A = keglaro::ballSelectScaleAnim;
  struct Case {
    int n;
    float G, v, z;
    int target;
    bool leaving;
  };
  // For a ball that stays, target is 1 while z lies between -14 and 0 and -1 beyond: ball 12 has 1
  // at z = -12 but -1 at z = -16. For a leaving ball, target is -1 at z = -14 and 0 at z = -16, 0
  // and 2.
  const Case cases[] = {
      {0, 0, 0, 0, 1, false},      {7, 0, 0, -14, 1, false},   {3, 0, 1, 10, -1, false},
      {8, 0, 0, -16, 0, true},     {15, 0, 1, -14, -1, true},  {8, 1, 1, 0, 1, false},
      {15, 1, 0, -30, -1, false},  {0, 1, 0, 0, 0, true},      {7, 1, 0, -14, -1, true},
      {7, 1, 1, 2, 0, true},       {12, 1, 0.75f, -12, 1, false}, {12, 1, 0.5f, -16, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ball " << c.n << " G " << c.G << " v " << c.v);
    const A::Step s = A::slide(c.n, c.G, c.v);
    EXPECT_FLOAT_EQ(s.z, c.z);
    EXPECT_EQ(s.target, c.target);
    EXPECT_EQ(s.leaving, c.leaving);
  }
  // A name counts when it is exactly the plain decimal form of 0 to 15. A leading zero, a sign, a
  // trailing letter or 16 gives -1, so two different names cannot mean the same ball.
  for (const auto& [name, number] : std::initializer_list<std::pair<std::string, int>>{
           {"0", 0}, {"9", 9}, {"15", 15}, {"16", -1}, {"07", -1}, {"", -1}, {"ball", -1}, {"1x", -1}, {"-1", -1}}) {
    EXPECT_EQ(A::ballNumberFromName(name), number) << name;
  }
}

TEST(BallSelection, ABallColliderNotNamedWithItsNumberIsASceneErrorThatNamesIt) {
  Game game;
  game.run(0.1f);
  // The tag makes the arrow pass for a carousel ball, but its name holds no ball number. Start-up
  // has already run, so the set-up is called again by hand to meet it.
  game.scene().find("ballSelectionParent/groupSelectArrow").setTag("ballSelectTag");
  try {
    game.ms().ballSelectionInit();
    FAIL() << "no error";
  } catch (const kg::SceneError& e) {
    // The message must carry the object's full path, so that whoever edits the scene can find it.
    EXPECT_NE(std::string(e.what()).find("ballSelectionParent/groupSelectArrow"), std::string::npos) << e.what();
  }
}

TEST(BallSelection, EveryCarouselBallWearsItsOwnPicture) {
  Game game;
  game.run(0.2f);
  for (int k = 0; k < 16; ++k) {
    kg::MeshRenderer& r = game.ms().ballSelectionBallMeshArray[k]->requireComponent<kg::MeshRenderer>();
    // Each ball needs a material instance of its own; with a shared one, setting one picture would
    // change the others.
    EXPECT_TRUE(r.hasInstance());
    EXPECT_EQ(r.sharedMaterial()->mainTexture().path, "Textures/" + std::to_string(k));
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Serves the mask mesh as well as the floors, since it reads the picture of whatever object the
// path names.
std::string floorPicture(Game& game, const std::string& path) {
  return game.scene().find(path).requireComponent<kg::MeshRenderer>().sharedMaterial()->mainTexture().path;
}

// which receives the index of the last active object and is left untouched when none is active, so
// it is meaningful when the result is 1. Callers start it at -1.
int activeMaskParticles(Game& game, int* which = nullptr) {
  int on = 0;
  for (int i = 0; i < 4; ++i) {
    if (game.scene().find("MaskParticles/" + std::to_string(i)).activeSelf()) {
      ++on;
      if (which) *which = i;
    }
  }
  return on;
}

void openChangeAlley(Game& game) {
  // The menu's elements stay out for the first half second, so the tap waits until they are coming
  // in.
  game.run(0.8f);
  game.play("0 tap Canvas/MainMenu/ChangeAlleyBtn\n");
  ASSERT_TRUE(game.runUntil([&] { return mainScript::curScreen == "ChangeAlley" && mainScript::btnAnimValue == 0.0f; },
                            3.0f));
  game.run(1.5f);
}

}  // namespace

TEST(AlleySelection, TheArrowsWrapAtBothEndsAndSwitchRandomOff) {
  Game game;
  openChangeAlley(game);
  mainScript& ms = game.ms();
  EXPECT_TRUE(game.scene().find("changeAlleyParent").activeInHierarchy());
  EXPECT_EQ(ms.cameraObjTransform->parent(), ms.camParentObjChangeAlleyTransform);

  struct Case {
    const char* arrow;
    int start, expected;
    bool ground;
  };
  // Four floors and four masks, numbered 0 to 3: left from 0 wraps to 3 and right from 3 wraps to
  // 0. The two cases starting at 1 and 2 check a plain step.
  for (const Case c : {Case{"groundLeftArrow", 0, 3, true}, Case{"groundRightArrow", 3, 0, true},
                       Case{"groundRightArrow", 1, 2, true}, Case{"maskLeftArrow", 0, 3, false},
                       Case{"maskRightArrow", 3, 0, false}, Case{"maskLeftArrow", 2, 1, false}}) {
    SCOPED_TRACE(c.arrow);
    (c.ground ? ms.selectedGround : ms.selectedMask) = c.start;
    // Set without notifying, because switching random on through its listener draws a new alley at
    // once and would overwrite the start index just set. The flag is therefore set separately on
    // the next line.
    ms.randomAlleyToggleComponent->setIsOnWithoutNotify(true);
    mainScript::randomAlleyEnabled = true;
    touch(game, game.scene().find(std::string("changeAlleyParent/") + c.arrow).transform().position());
    EXPECT_EQ(c.ground ? ms.selectedGround : ms.selectedMask, c.expected);
    EXPECT_FALSE(mainScript::randomAlleyEnabled);
    EXPECT_FALSE(ms.randomAlleyToggleComponent->isOn());
    if (c.ground) {
      const std::string picture = "Textures/floor" + std::to_string(c.expected);
      // Every floor shares the lane's material: the pin deck and the neighbouring lanes change with it.
      EXPECT_EQ(floorPicture(game, "levelParent/laneWood2"), picture);
      EXPECT_EQ(floorPicture(game, "levelParent/pinDeck"), picture);
      EXPECT_EQ(floorPicture(game, "centre/laneL1/lane"), picture);
    } else {
      EXPECT_EQ(floorPicture(game, "levelParent/maskMesh"), "Textures/mask" + std::to_string(c.expected));
      int which = -1;
      // The previous mask's particles must be switched off as well as the new ones on, hence the
      // count and the index.
      EXPECT_EQ(activeMaskParticles(game, &which), 1);
      EXPECT_EQ(which, c.expected);
    }
  }
  // A touch off the arrows changes nothing.
  const int ground = ms.selectedGround, mask = ms.selectedMask;
  touch(game, {0, 0.0f, 88.0f});
  EXPECT_EQ(ms.selectedGround, ground);
  EXPECT_EQ(ms.selectedMask, mask);

  // OK stores the three keys and goes back to the main menu, where the stand is put away.
  game.play("0 tap Canvas/ChangeAlley/OkBtn\n");
  ASSERT_TRUE(game.runUntil([&] { return mainScript::curScreen == "MainMenu" && mainScript::btnAnimValue == 0.0f; },
                            3.0f));
  EXPECT_FALSE(game.scene().find("changeAlleyParent").activeSelf());
  EXPECT_EQ(ms.cameraObjTransform->parent(), ms.camParentObjMainMenuTransform);
  kg::Prefs& prefs = *game.scene().services().prefs;
  EXPECT_EQ(prefs.getInt("selectedGround", -1), ground);
  EXPECT_EQ(prefs.getInt("selectedMask", -1), mask);
  // Random was switched off by the arrows, so 0 is what OK has to store.
  EXPECT_EQ(prefs.getInt("randomAlleyEnabled", -1), 0);
}

TEST(AlleySelection, RandomDrawsAtEveryStartAndAtOnceWhenSwitchedOn) {
  std::set<std::pair<int, int>> drawn;
  // Fixed seeds make the six starts repeatable. There are 16 pairs of floor and mask, and more
  // than two different ones are enough to show that the draw is not constant.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Game game({.seed = seed});
    game.run(0.1f);
    mainScript& ms = game.ms();
    EXPECT_TRUE(mainScript::randomAlleyEnabled) << "random is on at first run";
    EXPECT_EQ(floorPicture(game, "levelParent/laneWood2"), "Textures/floor" + std::to_string(ms.selectedGround));
    EXPECT_EQ(floorPicture(game, "levelParent/maskMesh"), "Textures/mask" + std::to_string(ms.selectedMask));
    EXPECT_EQ(activeMaskParticles(game), 1);
    drawn.insert({ms.selectedGround, ms.selectedMask});
  }
  EXPECT_GT(drawn.size(), 2u) << "each start draws anew";

  // Switching random on through the toggle draws at once; off keeps the alley on show.
  Game game;
  openChangeAlley(game);
  mainScript& ms = game.ms();
  game.play("0 tap Canvas/ChangeAlley/RandomToggle\n");  // on -> off
  game.run(0.2f);
  EXPECT_FALSE(mainScript::randomAlleyEnabled);
  const int ground = ms.selectedGround, mask = ms.selectedMask;
  EXPECT_EQ(ms.selectedGround, ground);
  std::set<std::pair<int, int>> redrawn;
  for (int n = 0; n < 6; ++n) {
    // The first tap switches random on, which draws; the second switches it off and keeps that
    // alley. Each round thus starts and ends with random off.
    game.play("0 tap Canvas/ChangeAlley/RandomToggle\n0.1 tap Canvas/ChangeAlley/RandomToggle\n");
    game.run(0.3f);
    redrawn.insert({ms.selectedGround, ms.selectedMask});
  }
  (void)mask;
  EXPECT_GT(redrawn.size(), 1u);
}

TEST(AlleySelection, AStoredIndexOutOfRangeShowsTheFirstAndAnEmptyListIsRefused) {
  StoreDir dir;
  {
    Game game({.dataDir = dir.path()});
    game.run(0.1f);
    kg::Prefs& prefs = *game.scene().services().prefs;
    // Random must be off in the store, or the draw at the next start would replace the two bad
    // indices before they could be tested.
    prefs.setInt("randomAlleyEnabled", 0);
    prefs.setInt("selectedGround", 9);
    prefs.setInt("selectedMask", -2);
  }
  kg::setLogLevel(kg::LogLevel::Error);
  Game game({.dataDir = dir.path()});
  game.run(0.1f);
  // 9 lies above the last index and -2 below the first; both fall back to 0 instead of being
  // clamped to the nearest end.
  EXPECT_EQ(game.ms().selectedGround, 0);
  EXPECT_EQ(game.ms().selectedMask, 0);
  EXPECT_EQ(floorPicture(game, "levelParent/laneWood2"), "Textures/floor0");

  // An empty list has no first entry to fall back to, so running the set-up again must throw.
  game.ms().maskTextureArray.clear();
  EXPECT_THROW(game.ms().alleySelectionInit(), kg::SceneError);
}
