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

}  // namespace
