// The desktop install: `cmake --install` to a prefix in a temporary folder, the prefix moved
// elsewhere, and the installed game started from another working folder plays a scripted match
// headless with the data it finds beside itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a missing log or desktop
// file shows up as a failed search in the calling test.
std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both output streams go to the log: `2>&1` has to follow the redirection to the file, or the
// error text would miss it. When cmd starts with a `cd`, the shell opens the log after it, so the
// path must be absolute. Without a normal exit the result is -1, which no exit status from 0 to
// 255 can equal.
int run(const std::string& cmd, const fs::path& log) {
  const std::string full = cmd + " > '" + log.string() + "' 2>&1";
  const int rc = std::system(full.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the six X's, so it needs a writable string, and the
    // pattern is the folder's path afterwards.
    std::string pattern = (fs::temp_directory_path() / "keglaro-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports a failure without throwing, so clean-up cannot turn a
    // finished test into a failed one.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The sanitizers' leak report must not blame the graphics and sound libraries of the game.
  std::string env() const {
    // Assignments written before a command hold for that command alone. The trailing space
    // separates them from the quoted program path the callers append.
    return std::string("LSAN_OPTIONS=suppressions=") + KEGLARO_SOURCE_DIR + "/tests/lsan.supp SDL_AUDIODRIVER=dummy ";
  }
  fs::path dir_;
};

TEST_F(Install, TheInstalledGameFindsItsDataBesideItselfAndPlaysAMatch) {
  const fs::path staged = dir_ / "staged";
  ASSERT_EQ(run(std::string("'") + KEGLARO_CMAKE + "' --install '" + KEGLARO_BINARY_DIR + "' --prefix '" +
                    staged.string() + "'",
                dir_ / "install.txt"),
            0)
      << readText(dir_ / "install.txt");

  // The standard layout under the prefix.
  for (const char* file : {"bin/keglaro", "share/keglaro/assets/manifest.txt", "share/keglaro/scenes/1.json",
                           "share/applications/com.keglaro.bowling.desktop",
                           "share/metainfo/com.keglaro.bowling.metainfo.xml",
                           "share/icons/hicolor/256x256/apps/com.keglaro.bowling.png",
                           "share/icons/hicolor/64x64/apps/com.keglaro.bowling.png"}) {
    EXPECT_TRUE(fs::is_regular_file(staged / file)) << file;
  }
  const std::string desktop = readText(staged / "share/applications/com.keglaro.bowling.desktop");
  // The line breaks on both sides make this a whole-line match: `Exec=keglaro --x` or
  // `TryExec=keglaro` would not satisfy it.
  EXPECT_NE(desktop.find("\nExec=keglaro\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=com.keglaro.bowling\n"), std::string::npos) << desktop;
  const std::string metainfo = readText(staged / "share/metainfo/com.keglaro.bowling.metainfo.xml");
  EXPECT_NE(metainfo.find("<release version=\"" KEGLARO_VERSION "\""), std::string::npos) << metainfo;

  // A package manager or the player may put the tree anywhere: nothing may point back into the
  // build tree or the first prefix.
  const fs::path prefix = dir_ / "moved" / "usr";
  // rename does not create parent folders. It also leaves nothing at the staged path, so a path
  // remembered from the install leads nowhere when the game starts.
  fs::create_directories(prefix.parent_path());
  fs::rename(staged, prefix);

  // The unnamed stream is destroyed at the end of this statement, which closes the file before the
  // game reads it. Each script line begins with its time in seconds, and the swipe at 5.0 leaves
  // nine seconds of the fourteen for the ball to reach the pins.
  std::ofstream(dir_ / "play.txt") << "0.6 call setGameMode 0\n0.7 call setPlayerCount 1\n0.8 call onClickStartGameBtn\n"
                                      "2.5 tap Canvas/Help\n5.0 swipe 270 150 272 560 0.15\n";
  const fs::path state = dir_ / "state.json";
  // Starting from the root folder means that data found relative to the working folder cannot make
  // the test pass. The swipe's coordinates lie within the 540x960 window asked for here.
  const std::string cmd = "cd / && " + env() + "'" + (prefix / "bin/keglaro").string() + "' --headless --scene 1 --size 540x960 --data-dir '" +
                          (dir_ / "data").string() + "' --script '" + (dir_ / "play.txt").string() +
                          "' --quit-after 14 --state-out '" + state.string() + "'";
  ASSERT_EQ(run(cmd, dir_ / "game.txt"), 0) << readText(dir_ / "game.txt");
  const std::string log = readText(dir_ / "game.txt");
  // canonical resolves links in the temporary folder's own path, so the log has to name the
  // resolved place.
  EXPECT_NE(log.find("assets from " + (fs::canonical(prefix) / "share/keglaro/assets").string()), std::string::npos)
      << log;

  std::ifstream in(state);
  const auto json = nlohmann::json::parse(in);
  std::vector<std::string> sounds;
  for (const auto& e : json.at("events"))
    if (e.at("kind") == "sound") sounds.push_back(e.at("text"));
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Sounds/ballRolling"), sounds.end()) << "the ball was not thrown";
  // `rfind(text, 0) == 0` is a prefix test, so a name such as Sounds/strike2 counts as well.
  EXPECT_NE(std::find_if(sounds.begin(), sounds.end(),
                         [](const std::string& s) { return s.rfind("Sounds/strike", 0) == 0; }),
            sounds.end())
      << "the ball never met the pins";
}

TEST_F(Install, AnExecutableWithoutItsDataSaysWhereItLooked) {
  const fs::path lonely = dir_ / "lonely" / "bin";
  fs::create_directories(lonely);
  fs::copy_file(KEGLARO_EXE, lonely / "keglaro");
  // The add option keeps the permissions the copy already has and only puts the owner's execute
  // bit on top.
  fs::permissions(lonely / "keglaro", fs::perms::owner_exec, fs::perm_options::add);
  const int rc = run("cd / && " + env() + "'" + (lonely / "keglaro").string() + "' --headless --quit-after 1",
                     dir_ / "log.txt");
  const std::string log = readText(dir_ / "log.txt");
  EXPECT_EQ(rc, 1) << log;
  EXPECT_NE(log.find("cannot find the game's assets and scenes"), std::string::npos) << log;
  // Only dir_ is resolved, because canonical throws for a path that does not exist and
  // share/keglaro was not created here.
  EXPECT_NE(log.find((fs::canonical(dir_) / "lonely/share/keglaro").string()), std::string::npos)
      << "the installed place is not named: " << log;
}

}  // namespace
