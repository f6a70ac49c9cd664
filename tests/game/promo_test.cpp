// The new-game promotion panel against a local promotion server (127.0.0.1 only, started by the
// test): a good reply shows the panel on the main menu with the game's time stopped and
// restored after; every broken answer shows nothing, says why in the log, and costs nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/prefs/Prefs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Graphic.h"
#include "services/newGamePromo.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

/// The promotion server of tests/support/promo_server.py, stopped at the end.
class PromoServer {
 public:
  // Waits for the script to print two integers on its output, its port and its process id, so the
  // constructor returns once the server has reported itself. If the pipe fails to open or fewer
  // than two numbers arrive, port_ is 0 and ok() is false.
  PromoServer() {
    const std::string cmd = std::string("exec python3 ") + KEGLARO_SOURCE_DIR + "/tests/support/promo_server.py " +
                            KEGLARO_BINARY_DIR + "/assets/Textures/Promo/newGame.png";
    pipe_ = ::popen(cmd.c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
  }
  ~PromoServer() {
    // The signal has to come before pclose(), which waits for the child to exit. The pid check
    // matters too: kill() with pid 0 would signal the test's own process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_) ::pclose(pipe_);
  }
  bool ok() const { return port_ > 0; }
  std::string base(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0;
  int pid_ = 0;
};

// Started on the first call and shared by every later test in the process; its destructor runs at
// program exit.
PromoServer& server() {
  static PromoServer s;
  return s;
}

/// A game started for the `starts`-th time, with the promotion server at `base`.
struct PromoGame {
  // The order counts: start counter, server address and time limit are all in place before the
  // game is built, so its start-up already meets them.
  explicit PromoGame(const std::string& base, int starts = 2) {
    dir = fs::temp_directory_path() / ("keglaro-promo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Stores one less than the start being played: the default 2 stores 1, a first start stores 0.
    // The temporary Prefs is destroyed at the end of this statement, before the game gets the same
    // directory.
    kg::Prefs((dir / "prefs.db").string()).setInt("startupCounter", starts - 1);
    ::setenv("KEGLARO_PROMO_URL", base.c_str(), 1);
    keglaro::newGamePromo::limits.totalTimeoutMs = 1000;
    game = std::make_unique<kgtest::Game>(kgtest::GameOptions{1080, 1920, 1, dir.string()});
    // Set after the game is built, so messages from its construction are not in log. The sink
    // holds this, so a PromoGame must stay where it was made.
    kg::setLogSink([this](kg::LogLevel, std::string_view m) {
      if (m.find("promotion") != std::string_view::npos) log += std::string(m) + "\n";
    });
  }
  ~PromoGame() {
    // Undoes the setup for the next test. The sink goes first because it writes into log, and the
    // game goes before its directory is deleted.
    kg::setLogSink({});
    ::unsetenv("KEGLARO_PROMO_URL");
    keglaro::newGamePromo::limits = {};
    game.reset();
    fs::remove_all(dir);
  }
  keglaro::newGamePromo& promo() {
    return game->scene().find("Canvas/MoreGames").requireComponent<keglaro::newGamePromo>();
  }
  /// Plays frames until the fetch has ended, waiting in real time for the server.
  bool waitForTheFetch(float realSeconds = 4.0f) {
    game->run(0.1f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(realSeconds);
    // The server answers in real time while headless frames advance game time at once, hence the 5
    // ms sleep per frame. The default deadline of 4 s outlasts the 1 s fetch limit, so a timed-out
    // fetch still ends within the wait.
    while (promo().fetching() && std::chrono::steady_clock::now() < end) {
      game->app().frame(kg::Application::kHeadlessFrameTime);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A few more frames let the game act on the result before the caller checks the screen.
    game->run(0.1f);
    return !promo().fetching();
  }
  float timeScale() { return game->app().clock().timeScale(); }

  fs::path dir;
  std::unique_ptr<kgtest::Game> game;
  std::string log;
};

TEST(Promo, AGoodReplyShowsThePanelOnTheMainMenuWithTimeStoppedAndRestoredAfter) {
  ASSERT_TRUE(server().ok()) << "the test server (python3 tests/support/promo_server.py) did not start";
  PromoGame p(server().base("good"));
  ASSERT_TRUE(p.waitForTheFetch());
  EXPECT_EQ(keglaro::mainScript::curScreen, "MainMenu");
  EXPECT_TRUE(keglaro::newGamePromo::promoActive);
  EXPECT_TRUE(p.game->scene().find("Canvas/MoreGames/BGBlack").activeInHierarchy());
  EXPECT_FALSE(p.game->scene().find("Canvas/MoreGames/GoToMoreGamesStore").activeSelf());
  EXPECT_NE(p.promo().pictureTexture(), 0);
  EXPECT_EQ(p.game->scene().find("Canvas/MoreGames/BGBlack/ImagePlace/Image").requireComponent<kg::RawImage>().textureHandle,
            p.promo().pictureTexture());
  EXPECT_EQ(p.promo().dataArray().size(), 3u);
  EXPECT_FLOAT_EQ(p.timeScale(), 0.0f);
  // The tap has to work while the time scale is still 0, or the panel could not be closed.
  p.game->play("0.1 tap Canvas/MoreGames/BGBlack/CloseBtn\n");
  p.game->run(0.3f);
  EXPECT_FALSE(keglaro::newGamePromo::promoActive);
  EXPECT_FALSE(p.game->scene().find("Canvas/MoreGames/BGBlack").activeSelf());
  EXPECT_FLOAT_EQ(p.timeScale(), 1.0f);
}

TEST(Promo, BrokenAnswersShowNothingAndSayWhy) {
  ASSERT_TRUE(server().ok()) << "the test server (python3 tests/support/promo_server.py) did not start";
  struct Case { const char* name; const char* mustSay; };
  // Each name is a path on the test server, paired with text the log must contain. Every case gets
  // a new game, so neither log nor state carries over.
  const Case cases[] = {
      {"blank", "nothing to promote"},
      {"missing", "HTTP status 404"},
      {"slow", "timed out"},
      {"big", "larger than"},
      {"file", "only http and https"},
      {"ftp", "only http and https"},
      {"damaged", "picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromoGame p(server().base(c.name));
    ASSERT_TRUE(p.waitForTheFetch());
    EXPECT_FALSE(keglaro::newGamePromo::promoActive);
    EXPECT_FALSE(p.game->scene().find("Canvas/MoreGames/BGBlack").activeSelf());
    EXPECT_FALSE(p.game->scene().find("Canvas/MoreGames/Loading").activeSelf());  // nothing on screen
    EXPECT_FLOAT_EQ(p.timeScale(), 1.0f);
    EXPECT_NE(p.log.find(c.mustSay), std::string::npos) << p.log;
    EXPECT_EQ(keglaro::mainScript::curScreen, "MainMenu");
  }
}

TEST(Promo, NeverOverAPausedMatchAndABlankReplyLeavesThePauseAlone) {
  ASSERT_TRUE(server().ok()) << "the test server (python3 tests/support/promo_server.py) did not start";
  for (const char* name : {"good-slow", "blank-slow"}) {
    SCOPED_TRACE(name);
    PromoGame p(server().base(name));
    kgtest::startMatch(*p.game);
    p.game->call("pauseGameFunction");
    p.game->run(0.5f);
    // Both conditions must hold before the wait, so that the reply meets a match that is already
    // paused. The 0 checked afterwards is then the pause's own.
    ASSERT_EQ(keglaro::mainScript::curScreen, "Pause");
    ASSERT_FLOAT_EQ(p.timeScale(), 0.0f);
    ASSERT_TRUE(p.waitForTheFetch());
    EXPECT_FALSE(keglaro::newGamePromo::promoActive);
    EXPECT_FALSE(p.game->scene().find("Canvas/MoreGames/BGBlack").activeSelf());
    EXPECT_FLOAT_EQ(p.timeScale(), 0.0f);  // still paused
    EXPECT_EQ(keglaro::mainScript::curScreen, "Pause");
  }
}

TEST(Promo, TheFirstStartFetchesNothing) {
  ASSERT_TRUE(server().ok()) << "the test server (python3 tests/support/promo_server.py) did not start";
  PromoGame p(server().base("good"), 1);
  p.game->run(1.0f);
  EXPECT_FALSE(p.promo().fetching());
  EXPECT_FALSE(keglaro::newGamePromo::promoActive);
  EXPECT_EQ(p.log.find("promotion:"), std::string::npos) << p.log;
}

}  // namespace

namespace {

// The reply parser on a few thousand random and mutated replies: blank ones promote nothing,
// others keep their fields as received, and the picture address is either a trimmed http(s)
// address without blanks inside or refused with a reason.
TEST(Promo, FuzzedRepliesAreReadSafely) {
  // A fixed seed repeats the same 4000 replies on each run, so a failure can be reproduced.
  std::mt19937 rng(77);
  const std::string seeds[] = {"http://127.0.0.1:1/pic/good.png,KEGLARO 2,store", " https://h/x.png ,a", "file:///x,y",
                               "", " \t\n", ",,,", "ftp://h/x", "http://h/a b.png"};
  const std::string alphabet = "htps:/.,x \t\r\n\x01\x7f\xff%?#@[]-_019AZaz";
  for (int n = 0; n < 4000; ++n) {
    std::string reply = seeds[rng() % std::size(seeds)];
    const int edits = static_cast<int>(rng() % 6);
    for (int k = 0; k < edits; ++k) {
      // The position may equal the length, which lets an insertion append; erasing and overwriting
      // skip that position.
      const std::size_t at = reply.empty() ? 0 : rng() % (reply.size() + 1);
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: reply.insert(reply.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 1: if (at < reply.size()) reply.erase(at, 1); break;
        default: if (at < reply.size()) reply[at] = c; break;
      }
    }
    std::vector<std::string> fields;
    std::string picture, error;
    const bool something = keglaro::newGamePromo::parseReply(reply, fields, picture, error);
    const bool blank = reply.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    ASSERT_EQ(something, !blank) << reply;
    if (!something) continue;
    // Joining the fields with commas must give back the reply exactly, so empty fields and outer
    // blanks have to survive: ",,," needs four empty fields.
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? "," : "") + fields[i];
    ASSERT_EQ(joined, reply);
    if (picture.empty()) {
      ASSERT_FALSE(error.empty()) << reply;
    } else {
      std::string scheme = picture.substr(0, 8);
      for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ASSERT_TRUE(scheme.rfind("http://", 0) == 0 || scheme == "https://") << picture;
      // Read as unsigned, byte 0xff is 255 and passes; as a negative char it would fail. Spaces
      // and control characters up to 0x20 are what must not appear.
      for (unsigned char c : picture) ASSERT_GT(c, 0x20) << picture;
    }
  }
}

}  // namespace
