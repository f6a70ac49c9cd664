// The real executable in a window, the way a person plays it: a match started from the menus'
// operations, a throw, and pictures of the lane before and while the ball rolls.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/Picture.h"

namespace {

namespace fs = std::filesystem;

using kgtest::Picture;

// Plays a throw in the window of `mode` ("offscreen": SDL's own offscreen driver; "xvfb": an X
// server in memory) and checks the pictures and the sounds.
void throwInTheWindow(const std::string& mode) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-window-" + mode + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "play.txt") << "0.6 call setGameMode 0\n0.7 call setPlayerCount 1\n0.8 call onClickStartGameBtn\n"
                                     "2.5 tap Canvas/Help\n5.0 swipe 270 150 272 560 0.15\n";
  // X11 brings in libdbus, whose connection lives as long as the process: not ours to free.
  const std::string env = std::string("LSAN_OPTIONS=suppressions=") + KEGLARO_SOURCE_DIR + "/tests/lsan.supp SDL_AUDIODRIVER=dummy ";
  const std::string prefix = mode == "xvfb" ? env + "xvfb-run -a " : env + "SDL_VIDEODRIVER=offscreen ";
  const std::string cmd = prefix + KEGLARO_EXE + " --size 540x960 --scene 1 --seed 3 --data-dir " +
                          (dir / "data").string() + " --script " + (dir / "play.txt").string() +
                          " --screenshot 4.8:" + (dir / "before.png").string() + " --screenshot 6.5:" +
                          (dir / "rolling.png").string() + " --quit-after 12 --state-out " +
                          (dir / "state.json").string() + " > " + (dir / "log.txt").string() + " 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << std::ifstream(dir / "log.txt").rdbuf();

  Picture before, rolling;
  ASSERT_TRUE(before.load(dir / "before.png"));
  ASSERT_TRUE(rolling.load(dir / "rolling.png"));
  ASSERT_EQ(before.w, 540);
  ASSERT_EQ(before.h, 960);
  // The lane: lit wood down the middle of the lower half (the floor is drawn at random at the
  // first start: maple, walnut, ash or cherry, none of them blue or dark as the hall).
  const auto lane = before.mean(0.3f, 0.55f, 0.7f, 0.65f);
  EXPECT_GE(lane[0], lane[2]) << "the lane is not wood-coloured";
  EXPECT_GT(lane[0] + lane[1] + lane[2], 0.9f) << "the lane is not lit";
  // The pins: bright white at the end of the lane, around the vanishing point.
  EXPECT_GT(before.brightPixels(0.44f, 0.32f, 0.56f, 0.37f), 10) << "no pins at the end of the lane";
  // The ball: dark, waiting on the approach at the bottom centre.
  const auto ball = before.mean(0.45f, 0.72f, 0.55f, 0.8f);
  EXPECT_LT(ball[0] + ball[1] + ball[2], 0.9f) << "no ball on the approach";
  // A moment later the ball is down the lane and the camera has followed it.
  EXPECT_GT(rolling.differenceFrom(before), 0.1f);

  std::ifstream in(dir / "state.json");
  const auto state = nlohmann::json::parse(in);
  std::vector<std::string> sounds;
  for (const auto& e : state.at("events"))
    if (e.at("kind") == "sound") sounds.push_back(e.at("text"));
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Sounds/ballRolling"), sounds.end());
  EXPECT_NE(std::find_if(sounds.begin(), sounds.end(), [](const std::string& s) { return s.rfind("Sounds/strike", 0) == 0; }),
            sounds.end())
      << "the ball met the pins without a crash";
  fs::remove_all(dir);
}

TEST(WindowPlay, AThrowInTheOffscreenWindow) { throwInTheWindow("offscreen"); }
TEST(WindowPlay, AThrowUnderXvfb) { throwInTheWindow("xvfb"); }

}  // namespace
