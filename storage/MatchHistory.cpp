/*
 * Stores matches as JSON rows and derives statistics and CSV from them. MatchHistory::record
 * writes through toJson, and all() reads the rows back through parse, which refuses a whole match
 * if one value is out of range. exportCsv sends that list through toCsv, while computeStatistics
 * works on whatever list it is given. Pin masks run through all of it: validBall checks them on
 * reading, and isSplit walks kLinks to classify the leaves that computeStatistics counts.
 */
#include "storage/MatchHistory.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/prefs/RecordTable.h"

namespace keglaro::history {

namespace {

using nlohmann::json;

// Pin 1 gives 0x001 and pin 10 gives 0x200. n must be at least 1, since 0 would shift by a
// negative amount.
constexpr PinMask pin(int n) { return static_cast<PinMask>(1u << (n - 1)); }

// Standing pins hold each other together along the rack's diagonals and straight back (a
// "sleeper" hides behind the pin in front of it); two pins side by side in a row hold together
// only while the pin right in front of and between them stands too.
struct Link {
  int a, b, between;  // between 0: always linked
};
constexpr Link kLinks[] = {
    {1, 2, 0}, {1, 3, 0}, {2, 4, 0}, {2, 5, 0}, {3, 5, 0}, {3, 6, 0}, {4, 7, 0}, {4, 8, 0},
    {5, 8, 0}, {5, 9, 0}, {6, 9, 0}, {6, 10, 0}, {1, 5, 0}, {2, 8, 0}, {3, 9, 0},
    {2, 3, 1}, {4, 5, 2}, {5, 6, 3}, {7, 8, 4}, {8, 9, 5}, {9, 10, 6},
};

int count(PinMask m) { return std::popcount(static_cast<unsigned>(m)); }

bool validBall(const Ball& b) {
  if (b.standingBefore > kFullRack || b.standingAfter > kFullRack) return false;
  // No pin may stand after the ball that was down before it. With that settled, the difference of
  // the two counts is exactly the pins felled: from 0x3ff to 0x200 is 10 - 1 = 9.
  if ((b.standingAfter & ~b.standingBefore) != 0) return false;
  return b.pinsDown == count(b.standingBefore) - count(b.standingAfter);
}

// Lists pins in rising order, so 0x00b gives "1 2 4"; an empty mask gives an empty string.
std::string pinList(PinMask m) {
  std::string out;
  for (int n = 1; n <= 10; ++n) {
    if ((m & pin(n)) == 0) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(n);
  }
  return out;
}

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // A quote inside a quoted field is doubled, so the name A "B" is written as "A ""B""".
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace

bool isSplit(PinMask standing) {
  standing &= kFullRack;
  if ((standing & pin(1)) != 0 || count(standing) < 2) return false;
  // Flood from the lowest standing pin; a split leaves some standing pin unreached.
  PinMask reached = static_cast<PinMask>(standing & (~standing + 1));
  // Passes repeat until one adds nothing, because a link early in the table may become usable only
  // through a pin reached by a later one. It ends because reached only grows, and only by standing
  // pins.
  for (bool grew = true; grew;) {
    grew = false;
    for (const Link& l : kLinks) {
      const PinMask a = pin(l.a), b = pin(l.b);
      if ((standing & a) == 0 || (standing & b) == 0) continue;
      if (l.between != 0 && (standing & pin(l.between)) == 0) continue;
      if (((reached & a) != 0) != ((reached & b) != 0)) {
        reached |= a | b;
        grew = true;
      }
    }
  }
  // Pins 7 and 10 share no link, so only 7 is reached: a split. Pins 2 and 8 are linked directly:
  // no split. Pins 5 and 6 need pin 3, so with it down they are a split.
  return reached != standing;
}

std::string toJson(const MatchRecord& m) {
  json players = json::array();
  for (const PlayerGame& p : m.players) {
    json frames = json::array();
    for (const Frame& f : p.frames) {
      json balls = json::array();
      // The order within the triple is part of the stored format: parse reads pins down, standing
      // after and standing before by position.
      for (const Ball& b : f.balls) balls.push_back({b.pinsDown, b.standingAfter, b.standingBefore});
      frames.push_back(std::move(balls));
    }
    players.push_back(
        {{"name", p.name}, {"cpu", p.computer}, {"ball", p.ballPicture}, {"total", p.total}, {"frames", frames}});
  }
  const json doc = {{"date", m.date}, {"mode", m.mode},     {"ground", m.ground},
                    {"mask", m.mask}, {"players", players}};
  // Names are kept as typed; a name that is not valid UTF-8 is stored with replacements.
  return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<MatchRecord> parse(const std::string& body) {
  // A missing required key or a value of the wrong type throws, and the catch below turns that
  // into an empty result. The fields read with value() may be absent and then take the default
  // given.
  try {
    const json doc = json::parse(body);
    MatchRecord m;
    m.date = doc.at("date").get<std::int64_t>();
    m.mode = doc.at("mode").get<int>();
    m.ground = doc.value("ground", 0);
    m.mask = doc.value("mask", 0);
    if (m.mode < 0 || m.mode > 1) return std::nullopt;
    const json& players = doc.at("players");
    if (!players.is_array() || players.empty() || players.size() > 4) return std::nullopt;
    for (const json& jp : players) {
      PlayerGame p;
      p.name = jp.at("name").get<std::string>();
      p.computer = jp.value("cpu", false);
      p.ballPicture = jp.value("ball", 0);
      p.total = jp.at("total").get<int>();
      if (p.total < 0 || p.total > 300 || p.ballPicture < 0 || p.ballPicture > 15) return std::nullopt;
      const json& frames = jp.at("frames");
      // Exactly ten, since the loop below indexes both this array and the fixed p.frames up to 9.
      if (!frames.is_array() || frames.size() != 10) return std::nullopt;
      for (std::size_t f = 0; f < 10; ++f) {
        const json& balls = frames[f];
        if (!balls.is_array() || balls.size() > 3) return std::nullopt;
        for (const json& jb : balls) {
          if (!jb.is_array() || jb.size() != 3) return std::nullopt;
          Ball b;
          b.pinsDown = jb[0].get<int>();
          const int after = jb[1].get<int>(), before = jb[2].get<int>();
          // Checked as int before narrowing to 16 bits; otherwise 65536 would turn into 0 and pass
          // as a cleared deck.
          if (after < 0 || before < 0 || after > kFullRack || before > kFullRack) return std::nullopt;
          b.standingAfter = static_cast<PinMask>(after);
          b.standingBefore = static_cast<PinMask>(before);
          if (!validBall(b)) return std::nullopt;
          p.frames[f].balls.push_back(b);
        }
      }
      m.players.push_back(std::move(p));
    }
    return m;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// One pass over the human games tallies everything, and the divisions follow. Until then
// firstBallAverage holds a plain sum of pins. Scores keep the order of the given matches, so they
// run oldest first only if the matches do.
Statistics computeStatistics(const std::vector<MatchRecord>& matches, std::size_t recent) {
  Statistics s;
  std::array<int, 10> leftCount{};
  std::vector<int> totals;
  for (const MatchRecord& m : matches) {
    for (const PlayerGame& p : m.players) {
      if (p.computer) continue;
      ++s.games;
      totals.push_back(p.total);
      for (std::size_t f = 0; f < p.frames.size(); ++f) {
        const std::vector<Ball>& balls = p.frames[f].balls;
        // Set by a strike or spare that starts with the frame's first ball. Later racks in the
        // tenth count as strikes or spares but do not decide whether the frame is open.
        bool marked = false;
        for (std::size_t b = 0; b < balls.size(); ++b) {
          const Ball& ball = balls[b];
          // A fresh rack: the frame's first ball, or in the tenth a ball after one that cleared
          // the deck. (A gutter ball leaves ten standing, but the next ball is still a second.)
          const bool freshRack = b == 0 || (f == 9 && balls[b - 1].standingAfter == 0);
          // Example for the tenth with a strike, a 7 and the last three pins: the first two balls
          // are fresh racks and the third is not, which gives two first balls, one strike and one
          // converted spare chance.
          if (!freshRack) continue;
          ++s.firstBalls;
          s.firstBallAverage += ball.pinsDown;
          if (ball.standingAfter == 0) {
            ++s.strikes;
            if (b == 0) marked = true;
            continue;
          }
          // A leave: what stood, and whether the next ball took it.
          ++s.leaves;
          for (int n = 1; n <= 10; ++n) {
            if ((ball.standingAfter & pin(n)) != 0) ++leftCount[n - 1];
          }
          // A leave with no ball after it, such as one on the last ball of the tenth, counts as a
          // leave but not as a missed spare.
          if (b + 1 >= balls.size()) continue;
          const bool converted = balls[b + 1].standingAfter == 0;
          ++s.spareChances;
          s.spares += converted ? 1 : 0;
          // A leave is never both a single pin and a split, since isSplit needs two pins. Either
          // one is also counted in the general spare figures above.
          if (count(ball.standingAfter) == 1) {
            ++s.singlePinChances;
            s.singlePinSpares += converted ? 1 : 0;
          }
          if (isSplit(ball.standingAfter)) {
            ++s.splitChances;
            s.splitsConverted += converted ? 1 : 0;
          }
          if (b == 0 && converted) marked = true;
        }
        if (!balls.empty() && !marked) ++s.openFrames;
      }
    }
  }
  if (s.firstBalls > 0) s.firstBallAverage /= s.firstBalls;
  if (s.leaves > 0) {
    for (int n = 0; n < 10; ++n) s.leftShare[n] = static_cast<double>(leftCount[n]) / s.leaves;
  }
  // Comparing first keeps the unsigned subtraction from wrapping: 60 totals with recent 50 start
  // at index 10, while 3 totals start at 0.
  const std::size_t from = totals.size() > recent ? totals.size() - recent : 0;
  double sum = 0;
  for (std::size_t k = from; k < totals.size(); ++k) {
    s.recentScores.push_back(totals[k]);
    sum += totals[k];
    // The average covers only the window so far: totals of 100, 150 and 200 give 100, 125 and 150.
    s.runningAverage.push_back(sum / static_cast<double>(s.recentScores.size()));
  }
  return s;
}

std::string toCsv(const std::vector<MatchRecord>& matches) {
  std::ostringstream out;
  out << "date,mode,player,computer,frame,ball,pins_down,standing_before,standing_after\n";
  for (const MatchRecord& m : matches) {
    for (const PlayerGame& p : m.players) {
      for (std::size_t f = 0; f < p.frames.size(); ++f) {
        for (std::size_t b = 0; b < p.frames[f].balls.size(); ++b) {
          const Ball& ball = p.frames[f].balls[b];
          out << m.date << ',' << m.mode << ',' << csvField(p.name) << ',' << (p.computer ? 1 : 0) << ','
              << f + 1 << ',' << b + 1 << ',' << ball.pinsDown << ',' << pinList(ball.standingBefore) << ','
              << pinList(ball.standingAfter) << '\n';
        }
      }
    }
  }
  return out.str();
}

MatchHistory::MatchHistory(const std::string& path)
    : table_(std::make_unique<kg::RecordTable>(path, "match_history", kSchemaVersion)) {}

// Defined here, where RecordTable is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
MatchHistory::~MatchHistory() = default;

// A result of 0 from append is taken as failure. The date goes to the table beside the body as
// well as inside it.
bool MatchHistory::record(const MatchRecord& m) { return table_->append(toJson(m), m.date) != 0; }

std::vector<MatchRecord> MatchHistory::all() const {
  std::vector<MatchRecord> out;
  for (const kg::StoredRecord& row : table_->readAll()) {
    if (std::optional<MatchRecord> m = parse(row.body)) {
      out.push_back(std::move(*m));
    } else {
      kg::logWarning("history: match " + std::to_string(row.id) + " is not readable and is left out");
    }
  }
  return out;
}

// Asks the table itself, so the number can exceed the length of all(), which leaves out rows that
// parse refuses.
int MatchHistory::size() const { return table_->size(); }

bool MatchHistory::recoveredFromDamage() const { return table_->recoveredFromDamage(); }

std::optional<std::string> MatchHistory::exportCsv(const std::string& folder) const {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(folder) / "history.csv";
  // The temporary file sits in the target's own folder, so the rename does not have to cross file
  // systems.
  const fs::path tmp = target.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return std::nullopt;
    out << toCsv(all());
    // Pushes the buffered text out now, so that a write error shows in the stream's state before
    // the rename. The block then closes the file, which Windows needs before it can be renamed.
    out.flush();
    if (!out) return std::nullopt;
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    // The outcome of this clean-up is ignored; the export has failed either way, and an earlier
    // history.csv has not been replaced.
    fs::remove(tmp, ec);
    return std::nullopt;
  }
  return target.string();
}

}  // namespace keglaro::history
