// The match history: every finished match with every ball of every frame, kept in a table of its
// own in the preference store's file, and the statistics a player reads from it (first-ball
// average, strikes, spare conversion, the pins most often left, the trend of the last scores).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kg {
class RecordTable;
}

namespace keglaro::history {

/// Pins are numbered 1 to 10 as a bowler numbers them (1 the head pin, 7 and 10 the corners);
/// bit (n - 1) of a mask is pin n.
using PinMask = std::uint16_t;
inline constexpr PinMask kFullRack = 0x3ff;

/// One ball: the pins it knocked down and the pins still standing after it.
struct Ball {
  int pinsDown = 0;
  PinMask standingAfter = 0;
  /// The pins standing when the ball was thrown (a full rack for a first ball).
  PinMask standingBefore = kFullRack;
};

struct Frame {
  std::vector<Ball> balls;
};

struct PlayerGame {
  std::string name;
  bool computer = false;
  int ballPicture = 0;  // the ball's picture index (0-15) of the player's last ball
  int total = 0;
  std::array<Frame, 10> frames;
};

struct MatchRecord {
  std::int64_t date = 0;  // unix seconds
  int mode = 0;           // 0 alone or pass-and-play, 1 against the computer
  int ground = 0, mask = 0;
  std::vector<PlayerGame> players;
};

/// The record as stored (a compact JSON document), and back. `parse` returns nothing for a body
/// that is not a match record; values out of range are refused, not clamped.
std::string toJson(const MatchRecord& m);
std::optional<MatchRecord> parse(const std::string& body);

/// True when the standing pins form a split: the head pin is down, two or more pins stand and
/// they are not all held together by standing neighbours (a pin down between or right in front
/// of two standing ones separates them).
bool isSplit(PinMask standing);

/// Figures over the human players' games of the given matches.
struct Statistics {
  int games = 0;
  double firstBallAverage = 0;  // pins on balls thrown at a full rack
  int firstBalls = 0, strikes = 0;
  int spareChances = 0, spares = 0;
  int singlePinChances = 0, singlePinSpares = 0;
  int splitChances = 0, splitsConverted = 0;
  int openFrames = 0;
  double strikePercent() const { return firstBalls > 0 ? 100.0 * strikes / firstBalls : 0; }
  double sparePercent() const { return spareChances > 0 ? 100.0 * spares / spareChances : 0; }
  double singlePinPercent() const { return singlePinChances > 0 ? 100.0 * singlePinSpares / singlePinChances : 0; }
  double splitPercent() const { return splitChances > 0 ? 100.0 * splitsConverted / splitChances : 0; }
  double openFramesPerGame() const { return games > 0 ? static_cast<double>(openFrames) / games : 0; }
  /// Share (0-1) of the leaves after a first ball in which pin n + 1 stood.
  std::array<double, 10> leftShare{};
  int leaves = 0;
  /// The human games' totals, oldest first (the last 50), and their running average.
  std::vector<int> recentScores;
  std::vector<double> runningAverage;
};

Statistics computeStatistics(const std::vector<MatchRecord>& matches, std::size_t recent = 50);

/// The history as CSV, one line per ball: date,mode,player,computer,frame,ball,pins_down,
/// standing_before,standing_after (pins as "1 2 4"); fields with commas or quotes are quoted.
std::string toCsv(const std::vector<MatchRecord>& matches);

/// The stored history.
class MatchHistory {
 public:
  /// Opens the history in the store file at `path` (see kg::RecordTable).
  explicit MatchHistory(const std::string& path);
  ~MatchHistory();
  MatchHistory(const MatchHistory&) = delete;
  MatchHistory& operator=(const MatchHistory&) = delete;

  /// Appends a finished match; false (with a warning) when it could not be written.
  bool record(const MatchRecord& m);
  /// Every readable match, oldest first; unreadable rows are skipped with one warning each.
  std::vector<MatchRecord> all() const;
  int size() const;
  bool recoveredFromDamage() const;

  /// Writes the CSV into `folder` as "history.csv" (atomically); returns its path, or nothing.
  std::optional<std::string> exportCsv(const std::string& folder) const;

  static constexpr int kSchemaVersion = 1;

 private:
  std::unique_ptr<kg::RecordTable> table_;
};

}  // namespace keglaro::history
