/*
 * Exercises the command line, the script language and the application loop, from plain parsing up
 * to the built program. The parser tests pass literal text and compare either the result or a
 * fragment of the exception's message. The AppTest cases write a small scene to a temporary
 * directory, build a headless application on it and advance its clock with runFor; the Probe
 * component in that scene records what input and calls reached it. Whatever a case wants to happen
 * has to be loaded or scheduled before the runFor that covers its time. The last test runs the
 * executable itself and judges it by exit code, output and state file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "platform/app/Application.h"
#include "platform/app/CommandLine.h"
#include "platform/app/ScriptRunner.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/Registry.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running side by side apart: tempDir("exe") in
// process 41 gives keglaro-test-exe-41. Leftovers under the same name are deleted first, so the
// directory starts empty. Removing it afterwards is the caller's job.
fs::path tempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("keglaro-test-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(CommandLine, ParsesEveryOption) {
  // Screenshots need the window, so --headless is parsed on its own below.
  const char* argv[] = {"keglaro", "--size", "1080x1920", "--data-dir", "/tmp/d", "--seed", "9",
                        "--scene", "1", "--script", "s.txt", "--quit-after", "2.5", "--state-out", "o.json",
                        "--screenshot", "1.5:a.png", "--screenshot", "3:b.png", "--fullscreen", "--fps", "144",
                        "--render-scale", "0.7"};
  // The array has no null pointer at its end, so the count passed here, which includes the program
  // name, is the parser's only bound.
  const kg::AppOptions o = kg::parseCommandLine(static_cast<int>(std::size(argv)), argv);
  EXPECT_FALSE(o.headless);
  const char* headless[] = {"keglaro", "--headless"};
  EXPECT_TRUE(kg::parseCommandLine(2, headless).headless);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1920);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.scene, "1");
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_FLOAT_EQ(o.quitAfter, 2.5f);
  EXPECT_EQ(o.stateOut, "o.json");
  // An ASSERT, because the lines below index into the vector. A repeated --screenshot adds an
  // entry instead of replacing the earlier one, and the order given is kept.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_FLOAT_EQ(o.screenshots[0].seconds, 1.5f);
  EXPECT_EQ(o.screenshots[1].file, "b.png");
  EXPECT_EQ(o.fps, 144);
  EXPECT_FLOAT_EQ(o.renderScale, 0.7f);
  // Zero lies outside the 0.5 to 1 that --render-scale accepts, so it cannot be mistaken for a
  // scale the user gave.
  EXPECT_EQ(kg::parseCommandLine(2, headless).renderScale, 0.0f) << "adaptive unless given";
}

TEST(CommandLine, RejectsBadOptionsWithAClearMessage) {
  struct Case { std::vector<const char*> args; const char* mustSay; };
  // Each case holds the arguments after the program name and a fragment the message must contain.
  // The scales 0.3 and 2 miss the accepted range on either side, --scene stands last with no value
  // to take, and the final case has two valid options that are refused only in combination.
  const Case cases[] = {
      {{"--size", "big"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "--size needs"},
      {{"--quit-after", "-1"}, "--quit-after needs a number of seconds"},
      {{"--seed", "x"}, "--seed needs a whole number"},
      {{"--screenshot", "3"}, "--screenshot needs SECONDS:FILE"},
      {{"--scene"}, "--scene needs a value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--fps", "0"}, "--fps needs a whole number of frames a second"},
      {{"--fps", "60.5"}, "--fps needs a whole number"},
      {{"--render-scale", "0.3"}, "--render-scale needs a scale from 0.5 to 1"},
      {{"--render-scale", "2"}, "--render-scale needs a scale from 0.5 to 1"},
      {{"--headless", "--screenshot", "1:a.png"}, "--screenshot needs the window"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"keglaro"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    try {
      kg::parseCommandLine(static_cast<int>(argv.size()), argv.data());
      // Reached only if nothing was thrown. ADD_FAILURE records the failure without leaving the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.args.front();
    } catch (const kg::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mustSay), std::string::npos) << e.what();
    }
  }
}

TEST(Script, ParsesEventsAndSortsThemByTime) {
  const auto events = kg::parseScript(
      "# a comment\n"
      "\n"
      "1.0 swipe 540 300 560 1200 0.25\n"
      "0.5 tap Canvas/MainMenu/PlayBtn\n"
      "2 key Escape\n"
      "3 text Torvu the Great\n"
      "4 call setPlayerCount 2\n"
      "5 down 1 2\n");
  // Eight lines give six events, since the comment and the blank line produce none.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].kind, kg::ScriptEvent::Kind::Tap);
  EXPECT_EQ(events[1].kind, kg::ScriptEvent::Kind::Swipe);
  EXPECT_FLOAT_EQ(events[1].duration, 0.25f);
  // Events come sorted by time but keep the number of their source line: the swipe at 1.0 moves
  // behind the tap at 0.5, yet still says 3 because the comment and blank line are counted.
  EXPECT_EQ(events[1].line, 3);
  EXPECT_EQ(events[2].text, "escape");
  EXPECT_EQ(events[3].text, "Torvu the Great");
  EXPECT_EQ(events[4].argument, "2");
}

TEST(Script, BadLinesAreReportedWithTheirNumber) {
  struct Case { const char* text; const char* mustSay; };
  const Case cases[] = {
      {"1 down 1 2\n2 jump 3\n", "script line 2: unknown event 'jump'"},
      {"x down 1 2\n", "script line 1: the time must be a number"},
      {"1 swipe 1 2 3\n", "script line 1: 'swipe' takes X1 Y1 X2 Y2 DURATION"},
      {"\n\n1 down a 2\n", "script line 3: X must be a number"},
      {"1 call\n", "script line 1: 'call' takes OPERATION"},
      {"-1 up 0 0\n", "script line 1: the time must not be negative"},
      {"1\n", "script line 1: expected 'SECONDS EVENT ARGUMENTS'"},
      {"1 key escape\n2 key nosuchkey\n", "script line 2: unknown key 'nosuchkey'"},
      {"1 key\n", "script line 1: 'key' takes NAME"},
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

TEST(Script, KeyNamesAreTheWindowsNames) {
  // A hyphen joins the words of a name, as in left-shift, but a lone "-" is a key too.
  for (const char* name : {"escape", "return", "backspace", "left-shift", "keypad-enter", "a", "-", "f1", "space"})
    EXPECT_TRUE(kg::isKeyName(name)) << name;
  // The whole name has to match: escape2 begins with a valid name and is still refused.
  for (const char* name : {"", "nosuchkey", "left shift-", "escape2"}) EXPECT_FALSE(kg::isKeyName(name)) << name;
}

TEST(Script, ALongBadLineIsCutInTheMessage) {
  // The unknown word is 100000 bytes long. The message must stay under 200 bytes, yet still show
  // how the word begins and how long it was.
  const std::string line = "1 " + std::string(100000, 'w') + "\n";
  try {
    kg::parseScript(line);
    ADD_FAILURE() << "accepted";
  } catch (const kg::ScriptError& e) {
    const std::string what = e.what();
    EXPECT_LT(what.size(), 200u) << what;
    EXPECT_NE(what.find("script line 1: unknown event 'wwww"), std::string::npos) << what;
    EXPECT_NE(what.find("(100000 bytes)"), std::string::npos) << what;
  }
}

// Only a regular file of at most a few megabytes is read as a script.
TEST(Script, OnlyARegularFileOfBoundedSizeIsRead) {
  const fs::path dir = tempDir("script-files");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next line reads it.
  std::ofstream(dir / "ok.txt") << "1 down 1 2\n";
  EXPECT_EQ(kg::readScriptFile((dir / "ok.txt").string()), "1 down 1 2\n");
  // One byte over the limit, the smallest size that has to be refused.
  std::ofstream(dir / "big.txt") << std::string(kg::kMaxScriptBytes + 1, '#');
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here, so
  // a reader that did not look at the file type would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case { std::string path; const char* mustSay; };
  const Case cases[] = {
      {(dir / "missing.txt").string(), "No such file"},
      {dir.string(), "it is a directory"},
      {"/dev/zero", "it is not a regular file"},
      {(dir / "fifo").string(), "it is not a regular file"},
      {(dir / "big.txt").string(), "it is larger than 4 MiB"},
  };
  for (const Case& c : cases) {
    try {
      kg::readScriptFile(c.path);
      ADD_FAILURE() << "read " << c.path;
    } catch (const kg::ScriptError& e) {
      // The path is part of the expected text, so the message must say which file failed as well
      // as why.
      EXPECT_NE(std::string(e.what()).find("cannot read script " + c.path + ": " + c.mustSay), std::string::npos)
          << e.what();
    }
  }
  fs::remove_all(dir);
}

// A controller stand-in that sees the input the way the game will.
struct Probe : kg::Component {
  int calls = 0, presses = 0, releases = 0, backs = 0, arg = 0;
  kg::Vec2 lastPress{0.0f}, lastRelease{0.0f};
  std::string typed;
  std::vector<kg::Vec2> moves;
  // Samples the input once a frame and adds to the totals, so a test can run many frames and read
  // the sums at the end.
  void onFrame() override {
    const kg::Input& in = *scene().services().input;
    if (in.pointerPressed()) ++presses, lastPress = in.pointerPosition();
    // The frame of the press itself is left out; moves holds only the later frames in which the
    // pointer stays down.
    if (in.pointerHeld() && !in.pointerPressed()) moves.push_back(in.pointerPosition());
    if (in.pointerReleased()) ++releases, lastRelease = in.pointerPosition();
    if (in.backReleased()) ++backs;
    typed += in.typedText();
  }
  void ping() { ++calls; }
  void setArg(int n) { arg = n; }
};

class AppTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any scene is loaded, because the scene file below names the type "Probe".
    // The strings given to op are the names that scripts and timers use.
    kg::registerType<Probe>("Probe").op("ping", &Probe::ping).op("setArg", &Probe::setArg);
    dir = tempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "t.json") << R"({"objects": [
        {"name": "controller", "components": [ {"type": "Probe"} ]},
        {"name": "Canvas", "rect": {"anchor": [0, 0], "pivot": [0, 0], "sizeDelta": [1080, 1920]}, "children": [
          {"name": "Btn", "rect": {"anchor": [0.5, 0.25], "sizeDelta": [200, 100]}} ]} ]})";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Builds a headless application with a fixed 1080 x 1920 screen and scene "t" loaded. Its data
  // directory lies inside the test's own, so TearDown removes whatever a run saves.
  std::unique_ptr<kg::Application> makeApp() {
    kg::AppOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.dataDir = (dir / "data").string();
    auto app = std::make_unique<kg::Application>(o, kg::AppPaths{(dir / "assets").string(), (dir / "scenes").string()});
    app->loadScene("t");
    kg::Scene& s = app->scene();
    // Makes the canvas exactly as large as the screen at scale 1, so anchor fractions turn
    // directly into the pixel positions the tests expect.
    s.find("Canvas").rectTransform()->setRootRect({0, 0, 1080, 1920}, 1.0f);
    // The Probe is looked up anew for each call, through a reference to the scene taken after
    // loadScene. That scene has to outlive the callback.
    app->callTarget = [&s] { return s.find("controller").getComponent<Probe>(); };
    return app;
  }
  fs::path dir;
};

TEST_F(AppTest, ScriptDrivesPointerKeysTextAndCalls) {
  auto app = makeApp();
  app->loadScriptText(
      "0.1 tap Canvas/Btn\n"
      "0.5 swipe 100 200 100 800 0.5\n"
      "1.5 key escape\n"
      "1.6 text Torvu\n"
      "1.7 call ping\n"
      "1.8 call setArg 5\n");
  app->runFor(2.0f);
  const Probe& p = *app->scene().find("controller").getComponent<Probe>();
  // One press from the tap and one from the swipe. The swipe comes later, so lastPress and
  // lastRelease hold its two ends.
  EXPECT_EQ(p.presses, 2);
  EXPECT_EQ(p.releases, 2);
  EXPECT_EQ(p.lastPress, kg::Vec2(100, 200));
  EXPECT_EQ(p.lastRelease, kg::Vec2(100, 800));
  // The tap pressed the centre of the button: x 540, y 480.
  EXPECT_EQ(p.backs, 1);
  EXPECT_EQ(p.typed, "Torvu");
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(p.arg, 5);
  // About thirty frames of swipe moves, rising steadily.
  ASSERT_GT(p.moves.size(), 25u);
  // This also shows that the tap leaves no move behind: one at y 480 ahead of the swipe's start at
  // 200 would break the rising order.
  for (std::size_t i = 1; i < p.moves.size(); ++i) EXPECT_GE(p.moves[i].y, p.moves[i - 1].y);
}

// A controller that has not started yet (its scene still loading) is handed no operation: the
// calls wait, in their order, and arrive once it has.
TEST_F(AppTest, CallsWaitForTheirTargetToStart) {
  auto app = makeApp();
  kg::GameObject& controller = app->scene().find("controller");
  controller.setActive(false);
  app->loadScriptText("0.1 call setArg 5\n0.2 call ping\n0.3 call setArg 7\n");
  // All three call times pass while the target is inactive, so the calls must be held back,
  // neither dropped nor delivered.
  app->runFor(1.0f);
  const Probe& p = *controller.getComponent<Probe>();
  EXPECT_FALSE(p.hasStarted());
  EXPECT_EQ(p.calls, 0);
  EXPECT_EQ(p.arg, 0);
  controller.setActive(true);
  app->runFor(0.5f);
  EXPECT_EQ(p.calls, 1);
  // Delivered in reverse, setArg 5 would come last and leave 5.
  EXPECT_EQ(p.arg, 7) << "the calls arrive in their order";
}

TEST_F(AppTest, TapPressesTheCentreOfTheElement) {
  auto app = makeApp();
  app->loadScriptText("0.1 tap Canvas/Btn\n");
  app->runFor(0.5f);
  const Probe& p = *app->scene().find("controller").getComponent<Probe>();
  EXPECT_EQ(p.lastPress, kg::Vec2(540, 480));
}

TEST_F(AppTest, AnUnknownOperationOrElementStopsTheRunAndNamesTheLine) {
  struct Case { const char* script; const char* mustSay; };
  const Case cases[] = {{"0.1 call ping\n0.2 call fly\n", "script line 2: unknown operation 'fly'"},
                        {"0.1 tap Canvas/Nope\n", "script line 1: no element at 'Canvas/Nope'"},
                        {"0.1 call setArg many\n", "script line 1: operation 'setArg'"}};
  for (const Case& c : cases) {
    auto app = makeApp();
    // Loading stays outside the try block because it must succeed: operations, their arguments and
    // elements are only checked when the event comes due.
    app->loadScriptText(c.script);
    try {
      app->runFor(1.0f);
      ADD_FAILURE() << "ran " << c.script;
    } catch (const kg::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mustSay), std::string::npos) << e.what();
    }
  }
}

TEST_F(AppTest, StateHoldsTheClockAndTheTimersThatFired) {
  auto app = makeApp();
  Probe& p = *app->scene().find("controller").getComponent<Probe>();
  app->runFor(0.1f);
  // The clock stands at 0.1 here, so a delay of 0.5 makes the timer due at 0.6, well before the
  // run ends at 1.1.
  p.invoke("ping", 0.5f);
  app->runFor(1.0f);
  const auto state = nlohmann::json::parse(app->stateJson());
  EXPECT_EQ(state.at("scene"), "t");
  EXPECT_NEAR(state.at("clock").at("time").get<float>(), 1.1f, 1e-3f);
  bool fired = false;
  for (const auto& e : state.at("events"))
    if (e.at("kind") == "timer" && e.at("text") == "ping") fired = std::abs(e.at("time").get<float>() - 0.6f) < 0.02f;
  EXPECT_TRUE(fired) << state.dump(1);
}

// Runs the program through the shell and returns its output, with stderr merged in so that error
// messages can be checked too. The args go to the shell as they are. rc receives the exit code, or
// -1 if no pipe could be opened.
std::string runExe(const std::string& args, int& rc) {
  const std::string cmd = std::string(KEGLARO_EXE) + " " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
  rc = pipe ? WEXITSTATUS(::pclose(pipe)) : -1;
  return out;
}

TEST(Executable, HeadlessRunWritesValidStateAndScriptErrorsNameTheLine) {
  const fs::path dir = tempDir("exe");
  int rc = 0;
  const std::string state = (dir / "s.json").string();
  runExe("--headless --quit-after 30 --state-out " + state + " --data-dir " + (dir / "data").string(), rc);
  EXPECT_EQ(rc, 0);
  std::ifstream in(state);
  ASSERT_TRUE(in.good());
  const auto j = nlohmann::json::parse(in);
  // Thirty seconds at 60 steps a second make exactly 1800 frames, however long the run really
  // took.
  EXPECT_EQ(j.at("clock").at("frameCount"), 1800);

  std::ofstream(dir / "bad.txt") << "0.5 down 1 1\n0.6 wobble\n";
  const std::string out = runExe("--headless --quit-after 2 --data-dir " + (dir / "data").string() + " --script " +
                                     (dir / "bad.txt").string(), rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("script line 2: unknown event 'wobble'"), std::string::npos) << out;

  EXPECT_EQ(runExe("--version", rc), std::string("KEGLARO ") + KEGLARO_VERSION + "\n");
  EXPECT_NE(runExe("--nope", rc).find("unknown option '--nope'"), std::string::npos);
  EXPECT_NE(rc, 0);
  fs::remove_all(dir);
}

}  // namespace
