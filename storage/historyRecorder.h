// Keeps the match history up to date: the balls of the match being played, written as one
// record when the match ends (never for a match with the cheat on or one cut short), and the
// statistics and score trend the Stats screen shows from it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/Component.h"
#include "storage/MatchHistory.h"

namespace keglaro {

class historyRecorder : public kg::Component {
 public:
  /// The one recorder of the game scene (set at creation), for the controller to report to.
  static historyRecorder* instance;

  void onCreate() override;
  ~historyRecorder() override;

  /// A new match of `players` (1-4) in `mode`; slot 1 is the computer when `mode` is 1.
  void beginMatch(int mode, int players, const std::array<std::string, 4>& names);
  /// One finished ball of `slot` in frame `frame` (0-9): the pins standing before and after it
  /// (bit n-1 for pin n).
  void noteBall(int slot, int frame, history::PinMask before, history::PinMask after);
  /// The match ended: its totals and each player's ball picture. Writes the record unless the
  /// match was marked not to count. Returns true when it was written.
  bool finishMatch(const std::array<int, 4>& totals, const std::array<int, 4>& ballPictures, int ground, int mask);
  /// Marks the match being played as one that is not recorded (the cheat, a short match).
  void doNotRecord() { recordThis_ = false; }
  /// The match being played, as recorded so far.
  const std::optional<history::MatchRecord>& current() const { return current_; }

  history::MatchHistory* store() { return history_.get(); }
  history::Statistics statistics() const;
  /// Writes the CSV beside the store; returns where, or an empty text when it failed.
  std::string exportCsv() const;
  /// The folder the store lives in.
  std::string dataFolder() const;

 private:
  std::unique_ptr<history::MatchHistory> history_;
  std::optional<history::MatchRecord> current_;
  bool recordThis_ = true;
};

}  // namespace keglaro

namespace keglaro {
/// Registers the history recorder, the instant replay and the aim guide by name.
void registerHistoryAndReplayTypes();
}  // namespace keglaro
