// The attacks once made on the executable, each now refused with a message and a failing exit
// code instead of a crash, a run without limit or a silent success.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The shell runs the command with stderr joined to stdout, so `out` holds the messages from both.
// `rc` becomes the exit code, or 128 plus the signal number if the process was killed: a
// segmentation fault, signal 11, gives 139, which matches no row of the table.
std::string run(const std::string& command, int& rc) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  char buf[512];
  while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
  // pclose waits for the command to end, so it comes after the loop has read the pipe to its end.
  const int status = pipe ? ::pclose(pipe) : -1;
  rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return out;
}

// One command line and the way it has to fail. DIR is replaced in both `options` and `mustSay`.
struct Attack {
  const char* name;
  std::string options;  // after the data folder; DIR stands for the test's folder
  bool window;          // in the offscreen window rather than headless
  int rc;               // the exit code expected
  // Looked for anywhere in the joined output, so a distinctive part of the message is enough.
  const char* mustSay;
};

TEST(Attacks, EachRowOfTheTableFailsWithAMessage) {
  // The process id keeps test runs at the same time apart. Clearing the folder first matters
  // because mkfifo fails on a name that already exists.
  const fs::path dir = fs::temp_directory_path() / ("keglaro-attacks-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  // Nobody ever writes to this pipe, so a plain blocking open for reading would wait forever, and
  // the test with it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "badkey.txt") << "0.2 key escape\n0.3 key nosuchkey\n";
  // A plain file used as a parent folder makes DIR/afile/x.png impossible to create.
  std::ofstream(dir / "afile") << "not a folder";
  const Attack attacks[] = {
      {"a script without end", "--headless --script /dev/zero --quit-after 1", false, 1,
       "cannot read script /dev/zero: it is not a regular file"},
      {"a script that is a pipe", "--headless --script DIR/fifo --quit-after 1", false, 1, "it is not a regular file"},
      {"a script that is a folder", "--headless --script DIR/folder --quit-after 1", false, 1, "it is a directory"},
      {"an unknown key", "--headless --script DIR/badkey.txt --quit-after 1", false, 1,
       "script line 2: unknown key 'nosuchkey'"},
      {"a screenshot without a window", "--headless --screenshot 0.5:DIR/x.png --quit-after 1", false, 64,
       "--screenshot needs the window"},
      {"a screenshot that cannot be written", "--screenshot 0.3:DIR/afile/x.png --quit-after 0.6", true, 1,
       "screenshot not written: cannot write"},
      {"a screenshot due after quitting", "--screenshot 5:DIR/late.png --quit-after 0.5", true, 1,
       "screenshot DIR/late.png at 5.000000 s not taken"},
  };
  // Each search starts again from the front of the text, so the folder's own path must not contain
  // DIR.
  auto expand = [&](std::string text) {
    for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir.string());
    return text;
  };
  for (const Attack& a : attacks) {
    SCOPED_TRACE(a.name);
    // Assignments in front of the command reach that one process and leave the test's own
    // environment alone.
    const std::string env = std::string("LSAN_OPTIONS=suppressions=") + KEGLARO_SOURCE_DIR +
                            "/tests/lsan.supp SDL_AUDIODRIVER=dummy " + (a.window ? "SDL_VIDEODRIVER=offscreen " : "");
    int rc = 0;
    const std::string out =
        run(env + KEGLARO_EXE + " --size 270x480 --data-dir " + (dir / "data").string() + " " + expand(a.options), rc);
    EXPECT_EQ(rc, a.rc) << out;
    EXPECT_NE(out.find(expand(a.mustSay)), std::string::npos) << out;
  }
  fs::remove_all(dir);
}

}  // namespace
