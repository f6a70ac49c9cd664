/*
 * Collects a match ball by ball in memory and hands it to the history store as one record when the
 * match ends. The mainScript methods further down drive it: one opens the match, one works out
 * which pins stood before and after each ball, and one delivers the totals. They reach the
 * recorder through its static instance pointer and do nothing while that is null. The open match
 * exists only between beginMatch and finishMatch, and balls noted outside that span are dropped.
 * Statistics and the CSV come from the store, so they leave out the match in progress.
 */
#include "storage/historyRecorder.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <filesystem>

#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace keglaro {

historyRecorder* historyRecorder::instance = nullptr;

void historyRecorder::onCreate() {
  // The recorder created last is the one the game reports to.
  instance = this;
  const kg::Prefs* prefs = scene().services().prefs;
  // The store is opened here, so statistics, exportCsv and finishMatch need onCreate to have run.
  // It shares the path of the prefs; without prefs it is given ":memory:", SQLite's name for a
  // database kept in memory.
  history_ = std::make_unique<history::MatchHistory>(prefs != nullptr ? prefs->path() : std::string(":memory:"));
}

historyRecorder::~historyRecorder() {
  // Clears the pointer only if it still names this object, so destroying an old recorder does not
  // cut off a newer one that has taken over.
  if (instance == this) instance = nullptr;
}

void historyRecorder::beginMatch(int mode, int players, const std::array<std::string, 4>& names) {
  history::MatchRecord m;
  m.date = static_cast<std::int64_t>(std::time(nullptr));
  m.mode = mode;
  for (int slot = 0; slot < players && slot < 4; ++slot) {
    history::PlayerGame p;
    p.name = names[slot];
    p.computer = mode == 1 && slot == 1;
    m.players.push_back(p);
  }
  // Replaces a match that was never finished; its balls are lost without a record.
  current_ = std::move(m);
  // Each match starts out as one to record, so doNotRecord has an effect only when called after
  // beginMatch.
  recordThis_ = true;
}

void historyRecorder::noteBall(int slot, int frame, history::PinMask before, history::PinMask after) {
  if (!current_ || slot < 0 || slot >= static_cast<int>(current_->players.size()) || frame < 0 || frame > 9) return;
  history::Frame& f = current_->players[slot].frames[frame];
  // A frame holds at most three balls; a further one is dropped silently.
  if (f.balls.size() >= 3) return;
  history::Ball b;
  b.standingBefore = before;
  // A pin that was down before the ball cannot stand after it, so the count below never goes
  // negative. With before 1110 and after 0111, the masked result is 0110 and the ball scores 3 - 2
  // = 1.
  b.standingAfter = static_cast<history::PinMask>(after & before);
  b.pinsDown = std::popcount(static_cast<unsigned>(before)) - std::popcount(static_cast<unsigned>(b.standingAfter));
  f.balls.push_back(b);
}

bool historyRecorder::finishMatch(const std::array<int, 4>& totals, const std::array<int, 4>& ballPictures, int ground,
                                  int mask) {
  if (!current_) return false;
  history::MatchRecord m = std::move(*current_);
  // Moving from an optional leaves it engaged, so it must be reset or the match would still look
  // open. This comes before the flag is tested, so an unrecorded match is closed as well.
  current_.reset();
  if (!recordThis_) {
    kg::logInfo("history: this match is not recorded");
    return false;
  }
  m.ground = ground;
  m.mask = mask;
  // beginMatch adds at most four players, which keeps these indexes inside the four-wide arrays.
  for (std::size_t slot = 0; slot < m.players.size(); ++slot) {
    m.players[slot].total = std::clamp(totals[slot], 0, 300);
    m.players[slot].ballPicture = std::clamp(ballPictures[slot], 0, 15);
  }
  const bool ok = history_->record(m);
  if (ok && scene().services().events != nullptr) {
    std::string text = "match recorded:";
    for (const history::PlayerGame& p : m.players) text += " " + p.name + " " + std::to_string(p.total);
    scene().services().events->add("history", text);
  }
  return ok;
}

// Worked out afresh from the whole store at each call; nothing is cached.
history::Statistics historyRecorder::statistics() const { return history::computeStatistics(history_->all()); }

std::string historyRecorder::dataFolder() const {
  const kg::Prefs* prefs = scene().services().prefs;
  if (prefs == nullptr) return {};
  return std::filesystem::path(prefs->path()).parent_path().string();
}

std::string historyRecorder::exportCsv() const {
  const std::optional<std::string> path = history_->exportCsv(dataFolder());
  if (!path) {
    kg::logWarning("history: the CSV could not be written into " + dataFolder());
    return {};
  }
  if (scene().services().events != nullptr) scene().services().events->add("history", "exported " + *path);
  return *path;
}

}  // namespace keglaro

#include "game/mainScript.h"
#include "scoring/ScoreSheet.h"
#include "platform/scene/Registry.h"
#include "presentation/aimGuide.h"
#include "presentation/instantReplay.h"
#include "ui/historyPanel.h"
#include "ui/scorePlot.h"

namespace keglaro {

void registerHistoryAndReplayTypes() {
  // The registered names are plain strings, separate from the C++ names: renaming a class or
  // method leaves them unchanged.
  kg::registerType<historyRecorder>("historyRecorder");
  kg::registerType<scorePlot>("scorePlot");
  kg::registerType<historyPanel>("historyPanel")
      .op("openPanel", &historyPanel::openPanel)
      .op("closePanel", &historyPanel::closePanel)
      .op("exportHistory", &historyPanel::exportHistory);
  kg::registerType<instantReplay>("instantReplay")
      .op("startReplay", &instantReplay::startReplay)
      .op("stopReplay", &instantReplay::stopReplay)
      .op("setStrikeReplays", &instantReplay::setStrikeReplays)
      .staticField("replayActive", &instantReplay::replayActive)
      .staticField("strikeReplays", &instantReplay::strikeReplays);
  kg::registerType<aimGuide>("aimGuide")
      .op("setGuideEnabled", &aimGuide::setGuideEnabled)
      .staticField("guideEnabled", &aimGuide::guideEnabled);
}

}  // namespace keglaro

namespace keglaro {

void mainScript::noteMatchStartInHistory() {
  historyRecorder* h = historyRecorder::instance;
  if (h == nullptr) return;
  h->beginMatch(static_cast<int>(gameMode), playerCount, playerNames);
  // Must follow beginMatch, which turns recording back on. Only the first player's name is
  // compared, and it has to match exactly.
  if (playerNames[0] == scoring::kAllPinsName) h->doNotRecord();
}

void mainScript::noteBallInHistory() {
  historyRecorder* h = historyRecorder::instance;
  if (h == nullptr || !h->current()) return;
  history::PinMask after = 0;
  // A 0 in fallenArray means the pin stands, and index 0 is bit 0. If only indexes 6 and 9 stand,
  // the mask is 64 + 512 = 576.
  for (std::size_t pin = 0; pin < fallenArray.size(); ++pin) {
    if (fallenArray[pin] == 0) after |= static_cast<history::PinMask>(1u << pin);
  }
  history::PinMask before = history::kFullRack;
  if (curShot != 0) {
    // A ball on a rack already hit meets what the ball before it left standing.
    const auto& players = h->current()->players;
    // The earlier ball is read back from the record itself. If the turn or frame is out of range,
    // or no ball was noted in this frame, the full rack is kept.
    if (currentTurn >= 0 && currentTurn < static_cast<int>(players.size()) && curFrame >= 0 && curFrame < 10) {
      const auto& balls = players[static_cast<std::size_t>(currentTurn)].frames[static_cast<std::size_t>(curFrame)].balls;
      if (!balls.empty()) before = balls.back().standingAfter;
    }
  }
  h->noteBall(currentTurn, curFrame, before, after);
}

void mainScript::recordMatchInHistory() {
  historyRecorder* h = historyRecorder::instance;
  if (h == nullptr) return;
  // finishMatch reads the flag, so the mark has to be set before that call.
  if (CHEAT_ENABLED) h->doNotRecord();
  std::array<int, 4> totals{}, pictures{};
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const std::vector<int>& running = runningTotalScoreArray[slot];
    // The tenth running total counts only when exactly ten are present; a sheet of any other
    // length gives 0, and so does a negative total.
    totals[slot] = running.size() == 10 ? std::max(0, running[9]) : 0;
    pictures[slot] = curSelectedBall[slot];
  }
  h->finishMatch(totals, pictures, selectedGround, selectedMask);
}

}  // namespace keglaro
