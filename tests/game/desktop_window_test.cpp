// The window remembers its shape: F11 switches full screen, and the next start opens the way the
// player left it, unless the command line says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/prefs/Prefs.h"
#include "storage/PrefKeys.h"
#include "support/Picture.h"

namespace {

namespace fs = std::filesystem;

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "keglaro-window-shape-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs the game in the offscreen window with `script` and `args`; the picture's size after 1 s.
  std::pair<int, int> run(const std::string& script, const std::string& args) {
    std::ofstream(dir_ / "play.txt") << script;
    const fs::path shot = dir_ / "shot.png";
    fs::remove(shot);
    const std::string cmd = std::string("LSAN_OPTIONS=suppressions=") + KEGLARO_SOURCE_DIR +
                            "/tests/lsan.supp SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + KEGLARO_EXE +
                            " --data-dir " + (dir_ / "data").string() + " --script " + (dir_ / "play.txt").string() +
                            " --screenshot 1.0:" + shot.string() + " --quit-after 1.1 " + args + " > " +
                            (dir_ / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::stringstream log;
    log << std::ifstream(dir_ / "log.txt").rdbuf();
    EXPECT_EQ(rc, 0) << log.str();
    kgtest::Picture p;
    if (!p.load(shot)) {
      ADD_FAILURE() << "no screenshot: " << log.str();
      return {0, 0};
    }
    return {p.w, p.h};
  }
  kg::Prefs prefs() const { return kg::Prefs((dir_ / "data" / "prefs.db").string()); }
  fs::path dir_;
};

TEST_F(DesktopWindow, F11IsRememberedAndTheCommandLineWins) {
  const auto switched = run("0.2 key f11\n", "--size 640x480");
  EXPECT_GT(switched.first, 640) << "F11 fills the screen";
  {
    const kg::Prefs p = prefs();
    EXPECT_TRUE(keglaro::keys::read(p, keglaro::keys::desktopFullscreen));
    EXPECT_EQ(keglaro::keys::read(p, keglaro::keys::desktopWindowWidth), 640) << "the size out of full screen";
    EXPECT_EQ(keglaro::keys::read(p, keglaro::keys::desktopWindowHeight), 480);
  }
  // Started again with nothing on the command line: full screen, the desktop's size.
  const auto full = run("", "");
  EXPECT_GT(full.first, 640);
  EXPECT_GT(full.second, 480);
  // F11 brings the window back at the size it had.
  EXPECT_EQ(full, switched);
  EXPECT_EQ(run("0.2 key f11\n", ""), std::make_pair(640, 480));
  EXPECT_FALSE(keglaro::keys::read(prefs(), keglaro::keys::desktopFullscreen));
  EXPECT_EQ(run("", ""), std::make_pair(640, 480)) << "the remembered window";
  EXPECT_EQ(run("", "--size 500x900"), std::make_pair(500, 900)) << "a size asked for wins";
  EXPECT_EQ(keglaro::keys::read(prefs(), keglaro::keys::desktopWindowWidth), 640) << "and is not remembered";
}

TEST_F(DesktopWindow, ALandscapeWindowDimsItsSidesWithTheCentredLayout) {
  // The main menu leaves the lane showing at the sides; the help screen's dim covers the whole
  // window, not only the layout's column in the middle.
  std::ofstream(dir_ / "play.txt") << "2.5 call switchScreen Help\n";
  const std::string cmd = std::string("LSAN_OPTIONS=suppressions=") + KEGLARO_SOURCE_DIR +
                          "/tests/lsan.supp SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + KEGLARO_EXE +
                          " --size 1280x720 --data-dir " + (dir_ / "data").string() + " --script " +
                          (dir_ / "play.txt").string() + " --screenshot 2.4:" + (dir_ / "menu.png").string() +
                          " --screenshot 4.5:" + (dir_ / "help.png").string() + " --quit-after 4.6 > " +
                          (dir_ / "log.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  kgtest::Picture menu, help;
  ASSERT_TRUE(menu.load(dir_ / "menu.png"));
  ASSERT_TRUE(help.load(dir_ / "help.png"));
  auto brightness = [](const kgtest::Picture& p, float x0, float x1) {
    const auto m = p.mean(x0, 0.0f, x1, 1.0f);
    return m[0] + m[1] + m[2];
  };
  // The layout's column: 1080 x 1920 units at 720 pixels high is 405 pixels wide, centred.
  const float left = (1280.0f - 405.0f) / 2.0f / 1280.0f;
  EXPECT_LT(brightness(help, 0.0f, left - 0.01f), 0.7f * brightness(menu, 0.0f, left - 0.01f)) << "the left side";
  EXPECT_LT(brightness(help, 1.0f - left + 0.01f, 1.0f), 0.7f * brightness(menu, 1.0f - left + 0.01f, 1.0f))
      << "the right side";
}

}  // namespace
