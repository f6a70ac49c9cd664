// The preference store: typed round trips, kinds, persistence, durability against a killed
// writer, recovery from damaged files, and failures that must not crash the game.
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

namespace kg {
namespace {

namespace fs = std::filesystem;

// Runs the preference store against real files in a fresh temporary folder for each fixture test.
// The usual path is to open a store, write, let the scope close it, change the file, its folder or
// its permissions, then reopen with stderr captured and check the values, the recoveredFromDamage
// and readOnly flags and the number of warnings. Closing before reopening matters, since a second
// store opened on a file still in use only reads it. Kills, full disks, dropped privileges and
// rival copies are played out in forked children, which answer through pipes and exit codes and
// leave with _exit so that no destructor or test teardown runs there.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and rewrites the one named file in place. A "-wal" file beside it is left alone, which
// the leftover log test depends on.
void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Counts matches that may overlap, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa". The tests use it on captured logs to require an exact number of
// warnings, so a repeated message fails as surely as a missing one.
int countOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Gives each test its own folder, so stores never meet between tests, and holds the log level at
// Warning while the test runs. Children forked inside a test inherit both.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the six X's at the end of the name and overwrites them in this buffer, so the
    // string holds the real folder name only after the call.
    std::string pattern = (fs::path(::testing::TempDir()) / "keglaro-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // With information lines held back, a captured log holds warnings and worse; one test requires
    // it to be completely empty.
    setLogLevel(LogLevel::Warning);
  }
  void TearDown() override {
    setLogLevel(LogLevel::Info);
    // The error_code form keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The store's folder does not exist yet: the store must create it.
  std::string storePath() const { return (dir_ / "data" / "prefs.db").string(); }

  // Lists what the store has moved aside, looking only at direct children of the data folder,
  // which must exist or the iterator throws. A log that went aside with its store has "-wal" in
  // its name and is skipped, so one damaged store counts as one file whether or not it had a log.
  std::vector<fs::path> damagedFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("prefs.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  fs::path dir_;
};

// One stored value of any kind, with the key it is stored under.
using Value = std::variant<int, float, std::string>;
// The kind held by the variant decides which setter and which getter the helpers below use.
struct Entry {
  std::string key;
  Value value;
};

// get_if gives null for a kind the variant does not hold, so exactly one of the three setters runs
// for an entry.
void store(Prefs& prefs, const Entry& entry) {
  if (const int* i = std::get_if<int>(&entry.value)) prefs.setInt(entry.key, *i);
  if (const float* f = std::get_if<float>(&entry.value)) prefs.setFloat(entry.key, *f);
  if (const auto* s = std::get_if<std::string>(&entry.value)) prefs.setString(entry.key, *s);
}

// Reads the key as its own kind (defaults chosen so no entry equals them) and checks the value,
// bit for bit for floats.
void expectStored(const Prefs& prefs, const Entry& entry) {
  // Adds the key to any failure message below, since the same checks run for a whole table of
  // entries.
  SCOPED_TRACE("key \"" + entry.key + "\"");
  EXPECT_TRUE(prefs.hasKey(entry.key));
  if (const int* i = std::get_if<int>(&entry.value)) {
    EXPECT_EQ(prefs.getInt(entry.key, 12345), *i);
  }
  if (const float* f = std::get_if<float>(&entry.value)) {
    const float got = prefs.getFloat(entry.key, 12345.0f);
    // Plain equality cannot tell -0.0f from 0.0f, so the sign is compared on its own; floatNegZero
    // would otherwise pass after losing its sign.
    EXPECT_EQ(std::signbit(got), std::signbit(*f));
    EXPECT_EQ(got, *f);
  }
  if (const auto* s = std::get_if<std::string>(&entry.value)) {
    EXPECT_EQ(prefs.getString(entry.key, "<default>"), *s);
  }
}

// The entries sit at the edges of each kind: both int limits, the smallest denormal, negative
// infinity, a whole number held as a float (2.0f must not come back as an int), an empty string
// and an empty key. The embedded NUL string is built with an explicit length of 3, as the literal
// alone would end after "a". Keys must stay distinct, because the tests store the whole table
// before reading it back.
const std::vector<Entry>& sampleEntries() {
  static const std::vector<Entry> entries = {
      {"startupCounter", 1},
      {"intMin", INT_MIN},
      {"intMax", INT_MAX},
      {"zero", 0},
      {"musicVol", 0.55f},
      {"floatTenth", 0.1f},
      {"floatNegZero", -0.0f},
      {"floatMax", FLT_MAX},
      {"floatDenormal", std::numeric_limits<float>::denorm_min()},
      {"floatInfinity", -std::numeric_limits<float>::infinity()},
      {"floatIntegral", 2.0f},
      {"playerName0", std::string("Player 1")},
      {"empty", std::string()},
      {"unicode", std::string("Ĉiuĵaŭde 🎳 日本語 Ölçü")},
      {"embeddedNul", std::string("a\0b", 3)},
      {"injection", std::string("'); DROP TABLE prefs; --")},
      {"", std::string("the empty key")},
      {"Ŝlosilo ✓", 7},
      {"key with 'quotes' and \"more\"", 8},
      {"Key", 9},  // keys are case-sensitive: "key" below is another key
      {"key", 10},
  };
  return entries;
}

TEST_F(PrefsTest, EachKindRoundTripsInSessionAndAfterReopening) {
  {
    Prefs prefs(storePath());
    EXPECT_FALSE(prefs.recoveredFromDamage());
    EXPECT_EQ(prefs.path(), storePath());
    // Before anything is stored each getter must hand back the caller's default, whatever kind the
    // key will later have.
    for (const Entry& entry : sampleEntries()) {
      EXPECT_FALSE(prefs.hasKey(entry.key)) << entry.key;
      EXPECT_EQ(prefs.getInt(entry.key, -3), -3);
      EXPECT_EQ(prefs.getFloat(entry.key, 0.25f), 0.25f);
      EXPECT_EQ(prefs.getString(entry.key, "Player"), "Player");
    }
    // All entries are stored before the first is checked, so keys that run into each other show
    // up: if case were ignored, "Key" would read 10 instead of 9.
    for (const Entry& entry : sampleEntries()) store(prefs, entry);
    for (const Entry& entry : sampleEntries()) expectStored(prefs, entry);
  }
  ASSERT_TRUE(fs::exists(storePath()));
  // The first store was closed at the end of its scope, so these values can only come from the
  // file.
  const Prefs reopened(storePath());
  EXPECT_FALSE(reopened.recoveredFromDamage());
  for (const Entry& entry : sampleEntries()) expectStored(reopened, entry);
}

TEST_F(PrefsTest, KindMismatchReadsTheDefaultAndANewKindReplacesTheOld) {
  Prefs prefs(storePath());
  // The three values look alike on purpose: 2, 2.0f and "2" could easily be converted into one
  // another, and the reads below require that none of them is.
  prefs.setInt("int", 2);
  prefs.setFloat("float", 2.0f);
  prefs.setString("text", "2");

  EXPECT_EQ(prefs.getFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(prefs.getString("int", "def"), "def");
  EXPECT_EQ(prefs.getInt("float", 7), 7);
  EXPECT_EQ(prefs.getString("float", "def"), "def");
  EXPECT_EQ(prefs.getInt("text", 7), 7);
  EXPECT_EQ(prefs.getFloat("text", -1.0f), -1.0f);

  // A key holds one value of one kind. After this write the old int is gone, so reading it as an
  // int gives the default 7 and not the earlier 2.
  prefs.setString("int", "x");
  EXPECT_EQ(prefs.getInt("int", 7), 7);
  EXPECT_EQ(prefs.getString("int"), "x");
  prefs.setFloat("text", 0.5f);
  EXPECT_EQ(prefs.getString("text", "def"), "def");
  EXPECT_EQ(prefs.getFloat("text"), 0.5f);
}

TEST_F(PrefsTest, OverwriteAndDeletePersist) {
  {
    Prefs prefs(storePath());
    prefs.setInt("bestScore", 120);
    prefs.setInt("bestScore", 187);
    prefs.setInt("totalScore", 900);
    prefs.setString("playerName0", "Ana");
    prefs.deleteKey("totalScore");
    // Deleting a key that was never stored must pass quietly and leave the others as they are.
    prefs.deleteKey("neverStored");
    EXPECT_FALSE(prefs.hasKey("totalScore"));
    EXPECT_EQ(prefs.getInt("totalScore", -1), -1);
  }
  {
    Prefs prefs(storePath());
    EXPECT_EQ(prefs.getInt("bestScore"), 187);
    EXPECT_FALSE(prefs.hasKey("totalScore"));
    EXPECT_EQ(prefs.getString("playerName0"), "Ana");
    // The deletion is checked in this session and again after reopening, so clearing only the
    // values in memory would not be enough.
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("bestScore"));
  }
  const Prefs prefs(storePath());
  EXPECT_FALSE(prefs.hasKey("bestScore"));
  EXPECT_FALSE(prefs.hasKey("playerName0"));
}

// SQLite turns a bound NaN into NULL, which is no int, float or string. The write must therefore
// be turned down before it replaces 0.55, with one warning to tell of it.
TEST_F(PrefsTest, NanIsRefusedAndTheOldValueKept) {
  Prefs prefs(storePath());
  prefs.setFloat("musicVol", 0.55f);
  testing::internal::CaptureStderr();
  prefs.setFloat("musicVol", std::numeric_limits<float>::quiet_NaN());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(countOf(log, "warning"), 1) << log;
  EXPECT_EQ(prefs.getFloat("musicVol"), 0.55f);
}

// A child process writes key i -> i and reports each write after the call returns; the parent
// kills it mid-stream. Every reported write must be in the store, and a killed writer is not
// damage.
TEST_F(PrefsTest, WritesReportedCommittedSurviveSigkill) {
  // The kill comes only after this many reported writes, so the check covers a real run of commits
  // and not an empty store.
  constexpr uint32_t kKillAfter = 300;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    Prefs prefs(storePath());
    for (uint32_t i = 0; i < 10'000'000; ++i) {
      prefs.setInt("k" + std::to_string(i), static_cast<int>(i));
      // The report is a count, not an index: a value of n says that k0 to k(n-1) have returned
      // from setInt. It is sent only after the call, so a write cut off by the kill is never
      // claimed.
      const uint32_t committed = i + 1;
      if (write(fds[1], &committed, sizeof committed) != sizeof committed) _exit(3);
    }
    _exit(2);  // never reached in time: the parent kills long before
  }
  ::close(fds[1]);

  uint32_t committed = 0;
  bool killed = false;
  uint32_t report = 0;
  // The loop ends when read returns 0, which happens only once every write end of the pipe is
  // closed. That is why the parent closed its own copy above; otherwise it would wait here for
  // ever after the child had died.
  while (read(fds[0], &report, sizeof report) == sizeof report) {
    committed = report;
    if (!killed && committed >= kKillAfter) {
      ASSERT_EQ(kill(pid, SIGKILL), 0);
      killed = true;  // keep reading: reports already in the pipe count too
    }
  }
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // An exit code of 2 or 3 would mean the writer finished or lost its pipe, and then nothing would
  // have been shown about a kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer ended on its own after " << committed << " writes, status " << status;
  ASSERT_GE(committed, kKillAfter);

  const Prefs prefs(storePath());
  EXPECT_FALSE(prefs.recoveredFromDamage());
  std::vector<uint32_t> lost;
  // Checks only what was reported. With a last report of 317, k0 to k316 must be there; k317 may
  // have been committed just before the kill, and either outcome is accepted.
  for (uint32_t i = 0; i < committed; ++i) {
    if (prefs.getInt("k" + std::to_string(i), -1) != static_cast<int>(i)) lost.push_back(i);
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << committed
                            << " committed writes lost, first k" << lost.front();
}

// A way to spoil a store: a function from the bytes of a good file to the bytes that replace it.
// The name labels the test case and its printed parameter.
struct Damage {
  const char* name;
  std::function<std::string(const std::string& good)> apply;  // good file bytes -> damaged
};

const Damage kDamages[] = {
    {"garbage", [](const std::string& good) {
       std::string bytes(good.size(), '\0');
       // A fixed pattern, so a failure can be repeated: the bytes begin 0, 138, 25 and cycle every
       // 251. The size stays that of the good file, which leaves the content as the only thing
       // wrong.
       for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
       return bytes;
     }},
    {"text file", [](const std::string&) { return std::string("bestScore=300\n"); }},
    {"truncated in the header", [](const std::string& good) { return good.substr(0, 60); }},
    {"truncated to half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"page overwritten",
     [](const std::string& good) {
       std::string bytes = good;
       // With pages of 4096 bytes this is the third page, bytes 8192 to 12287. The header stays
       // intact, so looking at the start of the file is not enough to notice it. The test first
       // requires a file larger than four pages, so the range lies inside it.
       bytes.replace(2 * 4096, 4096, 4096, '\xff');
       return bytes;
     }},
    // Every value still reads; only the integrity check sees that the header's count of free
    // pages (bytes 36 to 39, big-endian) is wrong.
    {"free page count wrong",
     [](const std::string& good) {
       std::string bytes = good;
       // Byte 39 is the lowest of the four, so a count of 0 becomes 3. The cast lets a large byte
       // wrap round, and it still differs from the true one.
       bytes[39] = static_cast<char>(bytes[39] + 3);
       return bytes;
     }},
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Damage. Without
// it a failing parameter would be printed as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Joins the temporary folder and helpers of the fixture with GetParam, so the damage cases run
// under the same setup as the plain tests.
class PrefsDamageTest : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamageTest, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
  {
    Prefs prefs(storePath());
    // Enough data for several pages, so truncation and page damage hit real content.
    for (int i = 0; i < 300; ++i) {
      // Letters repeat every 26 names (name27 holds a hundred b's). The 300 values alone take
      // 30,000 bytes, more than seven pages of 4096.
      const char letter = static_cast<char>('a' + i % 26);
      prefs.setString("name" + std::to_string(i), std::string(100, letter));
    }
  }
  // A clean close leaves no log behind, so the bytes read next are the whole store. With a log
  // still there, part of the data would be missing from the copy that gets damaged.
  ASSERT_FALSE(fs::exists(storePath() + "-wal"));
  const std::string good = readFile(storePath());
  ASSERT_GT(good.size(), 4u * 4096u);
  const std::string damaged = GetParam().apply(good);
  writeFile(storePath(), damaged);

  {
    testing::internal::CaptureStderr();
    // The optional lets the constructor run inside ASSERT_NO_THROW while the store itself lives on
    // for the checks after it.
    std::optional<Prefs> prefs;
    ASSERT_NO_THROW(prefs.emplace(storePath()));
    const std::string log = testing::internal::GetCapturedStderr();
    // One warning has to carry the whole story: that something happened, which store it was and
    // where the old file went.
    EXPECT_EQ(countOf(log, "warning"), 1) << log;
    EXPECT_NE(log.find(storePath()), std::string::npos) << log;
    EXPECT_NE(log.find(".damaged-"), std::string::npos) << log;

    EXPECT_TRUE(prefs->recoveredFromDamage());
    EXPECT_FALSE(prefs->hasKey("name0"));
    EXPECT_EQ(prefs->getString("name0", "Player"), "Player");
    prefs->setInt("startupCounter", 1);
  }

  const std::vector<fs::path> aside = damagedFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(aside[0]), damaged) << "the damaged file must be kept as it was";

  // The fresh store must open as an ordinary one: no recovery flag, the value written after the
  // recovery still there, and no second file moved aside.
  const Prefs reopened(storePath());
  EXPECT_FALSE(reopened.recoveredFromDamage());
  EXPECT_EQ(reopened.getInt("startupCounter"), 1);
  EXPECT_EQ(damagedFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                           // GoogleTest does not allow spaces in a case name, so only letters and
                           // digits are kept: "page overwritten" becomes "pageoverwritten". Names
                           // must still differ from each other after this.
                           std::string name;
                           for (const char c : std::string(param.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// The game was killed with writes still in the write-ahead log, then the store file itself was
// damaged. The log belongs to the damaged file: it goes aside with it and is not replayed into
// the fresh store.
TEST_F(PrefsTest, LeftoverLogOfADamagedStoreIsNotReplayed) {
  {
    Prefs prefs(storePath());
    for (int i = 0; i < 300; ++i) {
      prefs.setString("name" + std::to_string(i), std::string(100, 'n'));
    }
  }
  // The parent's store is closed by now, so the child opens it as the only user and its 50 writes
  // go to the store's log.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Prefs prefs(storePath());
    for (int i = 0; i < 50; ++i) prefs.setInt("k" + std::to_string(i), i);
    _exit(0);  // no close: the log stays beside the file, as after a kill
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Makes sure the setup worked. Without a log beside the file the rest of the test would pass
  // without trying anything.
  ASSERT_TRUE(fs::exists(storePath() + "-wal"));
  const std::string damaged(8192, '\x5a');
  // Only the store file is replaced; the log with k0 to k49 stays beside it, ready to be wrongly
  // picked up by the next open.
  writeFile(storePath(), damaged);

  {
    testing::internal::CaptureStderr();
    const Prefs prefs(storePath());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prefs.recoveredFromDamage());
    // The first and the last key of the log stand for the rest: neither may turn up in the fresh
    // store.
    EXPECT_FALSE(prefs.hasKey("k0"));
    EXPECT_FALSE(prefs.hasKey("k49"));
  }
  const std::vector<fs::path> aside = damagedFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(aside[0]), damaged) << "the log must not be copied into the damaged file";
  EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
  const Prefs reopened(storePath());
  EXPECT_FALSE(reopened.recoveredFromDamage());
  EXPECT_FALSE(reopened.hasKey("k0"));
}

TEST_F(PrefsTest, FolderThatCannotBeCreatedFallsBackToMemory) {
  const fs::path blocker = dir_ / "data";
  // A plain file named "data" takes the place of the folder, so creating it fails for any user,
  // root included.
  writeFile(blocker, "a file where the folder should be");
  const std::string path = (blocker / "prefs.db").string();
  {
    testing::internal::CaptureStderr();
    std::optional<Prefs> prefs;
    ASSERT_NO_THROW(prefs.emplace(path));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(log, "warning"), 1) << log;
    EXPECT_NE(log.find("memory"), std::string::npos) << log;

    // Nothing was found damaged here, so falling back to memory must not be reported as a
    // recovery.
    EXPECT_FALSE(prefs->recoveredFromDamage());
    prefs->setInt("startupCounter", 1);  // the run goes on with working settings
    EXPECT_EQ(prefs->getInt("startupCounter"), 1);
  }
  EXPECT_EQ(readFile(blocker), "a file where the folder should be");
  testing::internal::CaptureStderr();
  // A new store on the same path starts empty. The capture around it only keeps its expected
  // warning out of the test output.
  const Prefs again(path);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(again.hasKey("startupCounter")) << "nothing was saved, so nothing comes back";
}

TEST_F(PrefsTest, PathThatIsAFolderFallsBackToMemoryAndIsNotMovedAside) {
  // Here the store's own path is a folder. The file inside it shows afterwards whether the store
  // moved or emptied something that was never its own.
  fs::create_directories(storePath());
  writeFile(fs::path(storePath()) / "inside", "kept");
  {
    testing::internal::CaptureStderr();
    std::optional<Prefs> prefs;
    ASSERT_NO_THROW(prefs.emplace(storePath()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(log, "warning"), 1) << log;
    EXPECT_FALSE(prefs->recoveredFromDamage());
    prefs->setString("playerName0", "Ana");
    EXPECT_EQ(prefs->getString("playerName0"), "Ana");
  }
  EXPECT_EQ(readFile(fs::path(storePath()) / "inside"), "kept");
  EXPECT_TRUE(damagedFiles().empty());
}

// The disk fills up mid-run (simulated by a file size limit of zero in a child process, which
// also holds for root). Each failed write logs one warning, changes nothing, and the store keeps
// working once there is room again.
TEST_F(PrefsTest, FailedWritesWarnOnceEachAndLoseNothing) {
  {
    Prefs prefs(storePath());
    prefs.setInt("bestScore", 187);
    prefs.setString("playerName0", "Ana");
  }
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(errPipe[0]);
    // The child's log has to travel through the pipe, as capturing stderr in the parent would
    // leave the parent with no way to read the text held by this process.
    dup2(errPipe[1], STDERR_FILENO);
    // Going over the file size limit raises SIGXFSZ, which ends a process by default. Ignored, it
    // lets the write fail with an error that the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    Prefs prefs(storePath());
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit drops to zero. Keeping the hard limit is what allows the old value to be
    // put back below. The limit applies to files and not to pipes, so the warnings still get out.
    const rlimit full{0, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);

    int failures = 0;
    const std::function<void()> writes[] = {
        [&] { prefs.setInt("bestScore", 300); },
        [&] { prefs.setString("bestScore", "three hundred"); },
        [&] { prefs.setFloat("musicVol", 0.9f); },
        [&] { prefs.deleteKey("playerName0"); },
        [&] { prefs.deleteAll(); },
    };
    for (const auto& write : writes) {
      write();
      // Runs after each write, so the failure count shows a change even if a later call would hide
      // it. The overwrite with a string is caught too: bestScore would no longer read as an int.
      if (prefs.getInt("bestScore") != 187 || prefs.getString("playerName0") != "Ana" ||
          prefs.hasKey("musicVol")) {
        ++failures;
      }
    }
    setrlimit(RLIMIT_FSIZE, &limit);
    // With room again the same open store must write normally, without being reopened.
    prefs.setInt("startupCounter", 2);
    if (prefs.getInt("startupCounter") != 2) ++failures;
    _exit(failures);
  }
  ::close(errPipe[1]);
  std::string log;
  char buffer[4096];
  // Reads to the end before waiting for the child. The other way round, a child with a long log
  // could block on a full pipe while the parent waits for it to exit.
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) log.append(buffer, n);
  ::close(errPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed, status " << status << "\n" << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "values changed or lost while the disk was full\n" << log;
  // One for each of the five refused writes; opening the store and the final successful write add
  // none.
  EXPECT_EQ(countOf(log, "warning"), 5) << log;

  const Prefs prefs(storePath());
  EXPECT_FALSE(prefs.recoveredFromDamage());
  EXPECT_EQ(prefs.getInt("bestScore"), 187);
  EXPECT_EQ(prefs.getString("playerName0"), "Ana");
  EXPECT_FALSE(prefs.hasKey("musicVol"));
  EXPECT_EQ(prefs.getInt("startupCounter"), 2);
}

// Sets or clears environment variables for one test and restores them after.
class ScopedEnv {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string at once, because the pointer from getenv may not
    // survive the setenv that follows. A variable that was not set is kept as nullopt, apart from
    // one set to an empty string.
    saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Undoes the changes in reverse, so a name set twice ends with its first saved value. If it was
  // unset, then 1, then 2, the destructor puts back 1 and then unsets it.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PrefsDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The cases fix the joining rules: slashes at the end are dropped, an empty XDG_DATA_HOME counts
  // as unset, a relative one gives way to HOME, and a HOME of "/" must not produce a double slash.
  const Case cases[] = {
      {"/srv/data", "/home/ana", "/srv/data/keglaro"},
      {"/srv/data//", "/home/ana", "/srv/data/keglaro"},
      {nullptr, "/home/ana", "/home/ana/.local/share/keglaro"},
      {"", "/home/ana/", "/home/ana/.local/share/keglaro"},
      {"relative/data", "/home/ana", "/home/ana/.local/share/keglaro"},  // relative is invalid
      {nullptr, "/", "/.local/share/keglaro"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so the environment is restored before the next case starts.
    ScopedEnv env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    EXPECT_EQ(defaultDataDir(), c.expected)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << c.home;
  }
}

// ---- Stores whose table would refuse or lose our writes --------------------------------------

void runSql(const std::string& file, const std::string& sql) {
  // The assertions here return from this function only, so a caller has to check HasFatalFailure
  // before going on. The error text is copied and the database closed before the result is
  // checked, so a failing statement does not leave the file open.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A store made by plain SQL whose table reads well enough but cannot serve for writing, with the
// reason that the warning has to give.
struct UnfitStore {
  const char* name;
  const char* sql;     // makes the store, values included
  const char* mustSay;  // in the one warning
};

// Each store holds bestScore (written twice where the table allows it: the later one counts),
// a name, a volume, and two values of no kind of ours (NULL, a blob), which are left behind.
const UnfitStore kUnfitStores[] = {
    {"no primary key",
     "CREATE TABLE prefs(key TEXT, value);"
     "INSERT INTO prefs VALUES('bestScore', 100), ('playerName0', 'Ana'), ('musicVol', 0.25), ('bestScore', 187),"
     "('nothing', NULL), ('blob', x'00ff');",
     "the key is not the table's primary key"},
    {"an extra NOT NULL column",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, extra NOT NULL);"
     "INSERT INTO prefs VALUES('bestScore', 187, 1), ('playerName0', 'Ana', 1), ('musicVol', 0.25, 1),"
     "('nothing', NULL, 1), ('blob', x'00ff', 1);",
     "a write is refused: NOT NULL constraint failed"},
    {"a CHECK",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value CHECK(typeof(value) <> 'integer' OR value > 100));"
     "INSERT INTO prefs VALUES('bestScore', 187), ('playerName0', 'Ana'), ('musicVol', 0.25), ('nothing', NULL),"
     "('blob', x'00ff');",
     "a write is refused: CHECK constraint failed"},
    {"a trigger",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
     "INSERT INTO prefs VALUES('bestScore', 187), ('playerName0', 'Ana'), ('musicVol', 0.25), ('nothing', NULL),"
     "('blob', x'00ff');"
     "CREATE TRIGGER keep BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END;",
     "its table has a trigger (keep)"},
    {"a view",
     "CREATE TABLE stored(key TEXT, value);"
     "INSERT INTO stored VALUES('bestScore', 187), ('playerName0', 'Ana'), ('musicVol', 0.25), ('nothing', NULL),"
     "('blob', x'00ff');"
     "CREATE VIEW prefs AS SELECT key, value FROM stored;",
     "its prefs is a view"},
};

void PrintTo(const UnfitStore& store, std::ostream* out) { *out << store.name; }

class PrefsUnfitTest : public PrefsTest, public ::testing::WithParamInterface<UnfitStore> {};

TEST_P(PrefsUnfitTest, IsMovedAsideWithItsReadableValuesCarriedOver) {
  // SQLite creates a missing file but not a missing folder, and no Prefs has run yet to make it.
  fs::create_directories(dir_ / "data");
  runSql(storePath(), GetParam().sql);
  if (HasFatalFailure()) return;
  {
    testing::internal::CaptureStderr();
    const Prefs prefs(storePath());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(log, "warning"), 1) << log;
    EXPECT_NE(log.find(GetParam().mustSay), std::string::npos) << log;
    // The three are bestScore, playerName0 and musicVol. NULL and the blob do not count, and the
    // doubled bestScore in the table without a primary key counts once.
    EXPECT_NE(log.find("with the 3 values that could be read"), std::string::npos) << log;
    EXPECT_TRUE(prefs.recoveredFromDamage());
    EXPECT_FALSE(prefs.readOnly());
  }
  ASSERT_EQ(damagedFiles().size(), 1u);
  {
    Prefs prefs(storePath());
    EXPECT_FALSE(prefs.recoveredFromDamage()) << "the fresh store is fit";
    // In the table without a primary key 100 comes before 187, so this also shows that the later
    // row wins.
    EXPECT_EQ(prefs.getInt("bestScore"), 187);
    EXPECT_EQ(prefs.getString("playerName0"), "Ana");
    EXPECT_FLOAT_EQ(prefs.getFloat("musicVol"), 0.25f);
    EXPECT_FALSE(prefs.hasKey("nothing"));
    EXPECT_FALSE(prefs.hasKey("blob"));
    prefs.setInt("bestScore", 200);  // writes keep now
  }
  // The temporary store opens the file anew, so 200 must have reached the disk. Before the rebuild
  // some of these tables would have refused that write.
  EXPECT_EQ(Prefs(storePath()).getInt("bestScore"), 200);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsUnfitTest, ::testing::ValuesIn(kUnfitStores),
                         [](const ::testing::TestParamInfo<UnfitStore>& param) {
                           std::string name;
                           for (const char c : std::string(param.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

TEST_F(PrefsTest, AFitStoreIsLeftAsItWas) {
  {
    Prefs prefs(storePath());
    prefs.setInt("bestScore", 187);
  }
  const std::string before = readFile(storePath());
  testing::internal::CaptureStderr();
  const Prefs prefs(storePath());
  const std::string log = testing::internal::GetCapturedStderr();
  // Opening a store that is fit must be silent: not even the check of its table may leave a
  // warning.
  EXPECT_EQ(log, "");
  EXPECT_FALSE(prefs.recoveredFromDamage());
  EXPECT_FALSE(prefs.hasKey("\x01shape probe")) << "the probe is rolled back";
  EXPECT_EQ(prefs.getInt("bestScore"), 187);
}

// ---- Stores this run cannot write ----------------------------------------------------------

// Runs `body` in a child process that cannot write the store's folder: the folder is made
// read-only, and a child of root (who may write anything) becomes the unprivileged "nobody".
// Returns the child's exit code and what it logged.
int inAReadOnlyFolder(const fs::path& dir, const fs::path& folder, const std::function<int()>& body, std::string& log) {
  // mkdtemp makes the folder open to its owner alone. The child that becomes "nobody" must be able
  // to pass through it, or it could not even read the store.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  // Readable and searchable but not writable, so the store can be opened while no file can be
  // created beside it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  int errPipe[2];
  if (pipe(errPipe) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(errPipe[0]);
    dup2(errPipe[1], STDERR_FILENO);
    // The group has to change first, since a process that has given up root may no longer change
    // it. Exit code 100 tells the caller that privileges could not be dropped, which is different
    // from a failed check.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(body());
  }
  ::close(errPipe[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) log.append(buffer, static_cast<size_t>(n));
  ::close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Gives the owner write access again, so the test can reopen the store normally and the teardown
  // can empty the folder.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  // 200 stands for a child ended by a signal, kept apart from 100 and from the small failure
  // counts that the body returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(PrefsTest, AnIntactStoreInAReadOnlyFolderIsReadAndSaysOnceThatChangesAreNotKept) {
  {
    Prefs prefs(storePath());
    prefs.setString("playerName0", "Ana");
    prefs.setFloat("musicVol", 0.25f);
    prefs.setInt("totalThrowsVal", 41);
  }
  ASSERT_TRUE(fs::exists(storePath()));
  std::string log;
  // The body runs in the child, where a failed EXPECT would not reach the parent's results, so it
  // counts mismatches and returns them as the exit code.
  const int failures = inAReadOnlyFolder(dir_, dir_ / "data", [&] {
    const Prefs prefs(storePath());
    int bad = 0;
    if (!prefs.readOnly()) ++bad;
    if (prefs.getString("playerName0") != "Ana") ++bad;
    if (prefs.getFloat("musicVol") != 0.25f) ++bad;
    Prefs& writable = const_cast<Prefs&>(prefs);
    writable.setInt("totalThrowsVal", 42);  // kept for this run only, without a warning
    if (prefs.getInt("totalThrowsVal") != 42) ++bad;
    return bad;
  }, log);
  if (failures == 100) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(failures, 0) << log;
  // The single warning belongs to the opening. The write made in the child adds no other, though
  // it will not last.
  EXPECT_EQ(countOf(log, "warning"), 1) << log;
  EXPECT_NE(log.find("changes made in this run will not be kept"), std::string::npos) << log;
  const Prefs prefs(storePath());
  EXPECT_EQ(prefs.getInt("totalThrowsVal"), 41) << "nothing was written";
  EXPECT_EQ(prefs.getString("playerName0"), "Ana");
}

TEST_F(PrefsTest, ASecondCopyOnTheSameStoreReadsItAndWritesNothing) {
  Prefs first(storePath());
  first.setInt("totalThrowsVal", 10);
  {
    testing::internal::CaptureStderr();
    Prefs second(storePath());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(log, "warning"), 1) << log;
    EXPECT_NE(log.find("another copy of the game is using"), std::string::npos) << log;
    EXPECT_TRUE(second.readOnly());
    // The second copy sees what the first has already committed, although the first is still open.
    EXPECT_EQ(second.getInt("totalThrowsVal"), 10);
    // The two copies now part ways: 11 stays with the second, 12 goes to the store through the
    // first, and neither may change what the other reads.
    second.setInt("totalThrowsVal", 11);
    first.setInt("totalThrowsVal", 12);
    EXPECT_EQ(second.getInt("totalThrowsVal"), 11) << "its own changes last for its run";
  }
  EXPECT_FALSE(first.readOnly());
  EXPECT_EQ(first.getInt("totalThrowsVal"), 12);
}

// Four copies of the game start on one data folder at once and count throws the way the game
// does (read once at start, add, write back). Each copy either writes alone or runs without
// writing: the store ends with every throw of the copies that wrote, none overwritten.
TEST_F(PrefsTest, FourCopiesAtOnceLoseNoCount) {
  { Prefs(storePath()).setInt("totalThrowsVal", 0); }
  constexpr int kCopies = 4, kThrows = 40;
  std::vector<pid_t> copies;
  for (int c = 0; c < kCopies; ++c) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Copies that find the store in use are expected to warn, which would only clutter the
      // output here.
      setLogLevel(LogLevel::Error);
      Prefs prefs(storePath());
      // Read once and then counted in memory, so two copies both allowed to write at the same time
      // would overwrite each other's totals.
      int throws = prefs.getInt("totalThrowsVal");
      for (int t = 0; t < kThrows; ++t) {
        prefs.setInt("totalThrowsVal", ++throws);
        // Stretches each copy to at least 80 ms (40 throws of 2 ms), so that their runs are likely
        // to overlap.
        usleep(2000);
      }
      _exit(prefs.readOnly() ? 1 : 0);
    }
    copies.push_back(pid);
  }
  int writers = 0, readers = 0;
  for (const pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    (WEXITSTATUS(status) == 0 ? writers : readers) += 1;
  }
  EXPECT_EQ(writers + readers, kCopies);
  // More than one writer is fine: a copy that starts after another has ended may write as well.
  EXPECT_GE(writers, 1);
  // Each writer must start from the total the one before it left. One writer gives 40; a second
  // that opens afterwards reads 40 and ends at 80. A smaller total would mean that counts were
  // overwritten, a larger one that a copy calling itself read-only had written.
  EXPECT_EQ(Prefs(storePath()).getInt("totalThrowsVal"), writers * kThrows);
}

}  // namespace
}  // namespace kg
