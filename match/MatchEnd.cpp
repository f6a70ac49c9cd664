// The end of a match and the lifetime records: the result panel of the mode, the statistics,
// the high-score table, play time and its text, and the statistics reset.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "ui/accessibilityOptions.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/Widgets.h"
#include "presentation/musicPlayer.h"
#include "scoring/ScoreSheet.h"
#include "services/adMobScript.h"
#include "storage/PrefKeys.h"

namespace keglaro {

namespace {
constexpr float kInterstitialDelay = 2.5f;
constexpr float kGameOverButtonsDelay = 2.7f;
constexpr int kHighScoreSlots = 5;
constexpr const char* kScoreSeparator = " :  ";

// A player's final total: frame 10's running total, or, when the short-match mode ended the
// match early, the last frame that is final (0 if none).
int finalTotal(const std::vector<int>& totals) {
  for (auto it = totals.rbegin(); it != totals.rend(); ++it)
    if (*it >= 0) return *it;
  return 0;
}
}  // namespace

std::string mainScript::averageText(int totalScore, int gamesPlayed) {
  // A damaged store can hold totals without games: nothing to divide by.
  if (totalScore < 1 || gamesPlayed < 1) return "- -";
  return std::to_string(totalScore / gamesPlayed);
}

void mainScript::gameCompleteEvent() {
  kg::Prefs& prefs = *scene().services().prefs;
  std::array<int, 4> totals{};
  for (std::size_t slot = 0; slot < totals.size(); ++slot) totals[slot] = finalTotal(runningTotalScoreArray[slot]);
  const int t0 = totals[0], t1 = totals[1];
  const bool single = gameMode == NORMAL && playerCount == 1;
  // The short-match mode ends a match after its first final frame: such a match is not a
  // game played, so it changes no record.
  const bool records = !CHEAT_ENABLED;

  std::string totalsText;
  for (int slot = 0; slot < playerCount; ++slot)
    totalsText += " " + std::to_string(totals[static_cast<std::size_t>(slot)]);
  logGameEvent("matchEnd", std::string(gameMode == VS_CPU ? "vsCpu" : "normal") + " players " +
                               std::to_string(playerCount) + " totals" + totalsText +
                               (records ? "" : " short (not recorded)"));
  recordMatchInHistory();

  // 1. The high-score table keeps one-player games only.
  if (single && records) saveHighScore(playerNameString, t0);

  // 2. The result screens are silent but for the jingle.
  if (musicVol > 0) {
    musicAudioSource->stop();
    musicPlayer::playNextTrack = false;
    musicAudioSource->setVolume(musicVol);
  }
  if (soundEnabled) playOneShot(gameCompleteSound);

  // 3. The new-best badge, against the best before this match.
  gameOverSPNewBestScore->setActive(single && records && bestScore < t0);

  // 4, 5. Play time, and the statistics from slot 0 in every mode.
  saveTotalTime();
  if (records) {
    ++totalGamesPlayed;
    keys::write(prefs, keys::totalGamesPlayed, totalGamesPlayed);
    totalScore += t0;
    keys::write(prefs, keys::totalScore, totalScore);
    if (t0 > bestScore) {
      bestScore = t0;
      keys::write(prefs, keys::bestScore, bestScore);
    }
    averageScore = averageText(totalScore, totalGamesPlayed);
  }

  // 6, 7. The result panel of the mode; no confetti for a player who asked for less motion.
  gameOverParticleParent->setActive(!accessibilityOptions::reducedMotion);
  for (kg::GameObject* panel : {gameOverPanelDraw, gameOverPanelSinglePlayer, gameOverPanelVsCPU, gameOverPanelPassNPlay})
    panel->setActive(false);
  if (gameMode == VS_CPU) {
    if (t0 == t1) {
      gameOverPanelDraw->setActive(true);
    } else {
      gameOverPanelVsCPU->setActive(true);
      gameOverVsCPUP1NameText->text = playerNames[0];
      gameOverVsCPUScoreP1Text->text = std::to_string(t0);
      gameOverVsCPUScoreP2Text->text = std::to_string(t1);
      gameOverVsCPUWinnerNameText->text = t0 > t1 ? playerNames[0] : "CPU";
      if (t0 < t1) gameOverParticleParent->setActive(false);  // no celebration for a loss
    }
  } else if (playerCount == 2 && t0 == t1) {
    gameOverPanelDraw->setActive(true);
  } else if (single) {
    gameOverPanelSinglePlayer->setActive(true);
    gameOverSinglePlayerScoreText->text = std::to_string(t0);
  } else {
    gameOverPanelPassNPlay->setActive(true);
    std::vector<int> order(static_cast<std::size_t>(playerCount));
    std::iota(order.begin(), order.end(), 0);
    // Best first; equal totals keep the slot order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return totals[static_cast<std::size_t>(a)] > totals[static_cast<std::size_t>(b)];
    });
    std::string lines;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t slot = static_cast<std::size_t>(order[k]);
      if (k > 0) lines += "\n";
      lines += playerNames[slot] + kScoreSeparator + std::to_string(totals[slot]);
    }
    gameOverPassNPlayAllScoresText->text = lines;
    int winner = passNPlayWinner;
    if (!records) {  // frame 10 is not final: the winner by the totals shown, the highest slot on a tie
      for (int slot = 0; slot < playerCount; ++slot)
        if (totals[static_cast<std::size_t>(slot)] >= totals[static_cast<std::size_t>(winner)]) winner = slot;
    }
    gameOverPassNPlayNameText->text = playerNames[static_cast<std::size_t>(winner)];
  }

  // 8. The game-over screen; its buttons come a moment later.
  gameOverButtonsParent->setActive(false);
  switchScreen("GameOver");
  invoke("ShowInterstitialInvoke", kInterstitialDelay);
  invoke("showGameOverBtnsInvoke", kGameOverButtonsDelay);
}

void mainScript::saveHighScore(std::string name, int score) {
  kg::Prefs& prefs = *scene().services().prefs;
  // A sorted insertion: an equal score goes above the stored one, the displaced entries move
  // down in order and the fifth falls off. Nothing of 0 or less is placed.
  for (int slot = 0; slot < kHighScoreSlots && score > 0; ++slot) {
    const std::string valKey = keys::highscoresVal(slot);
    const std::string nameKey = keys::highscoresName(slot);
    if (prefs.hasKey(valKey)) {
      const int stored = prefs.getInt(valKey, keys::highscoresValDefault);
      if (score < stored) continue;
      std::string storedName = prefs.getString(nameKey, keys::highscoresNameDefault);
      prefs.setInt(valKey, score);
      prefs.setString(nameKey, name);
      score = stored;
      name = std::move(storedName);
    } else {
      prefs.setInt(valKey, score);
      prefs.setString(nameKey, name);
      score = 0;
    }
  }
  for (int slot = 0; slot < kHighScoreSlots; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    highscoresNamesArray[s] = kg::utf8::sanitized(prefs.getString(keys::highscoresName(slot), keys::highscoresNameDefault));
    highscoresArray[s] = prefs.getInt(keys::highscoresVal(slot), keys::highscoresValDefault);
  }
  setHighScoresText();
}

void mainScript::setHighScoresText() {
  std::string lines;
  for (std::size_t slot = 0; slot < highscoresArray.size(); ++slot) {
    if (slot > 0) lines += "\n";
    lines += highscoresNamesArray[slot] + kScoreSeparator +
             (highscoresArray[slot] > 0 ? std::to_string(highscoresArray[slot]) : std::string("--"));
  }
  highScoreText->text = lines;
}

void mainScript::showGameOverBtnsInvoke() { gameOverButtonsParent->setActive(true); }

void mainScript::ShowInterstitialInvoke() {
  // The game-over hook of the full-screen ad: the ad component decides (it shows nothing).
  adMobComponent->ShowInterstitial();
}

void mainScript::onClickGameOverStats() {
  gameOverParticleParent->setActive(false);
  switchScreen("Stats");
}

void mainScript::saveTotalTime() {
  // The clock is scaled game time, so paused time does not count.
  const int now = static_cast<int>(scene().services().clock->gameTimeSinceStartup());
  totalTimePlayed += now - timeAlreadySaved;
  timeAlreadySaved = now;
  scene().services().prefs->setInt(keys::totalTimePlayed, totalTimePlayed);
  totalTimeFormated = formatTime(totalTimePlayed);
}

std::string mainScript::formatTime(int curTime) {
  if (curTime <= 0) return "- -";
  const int h = curTime / 3600, m = (curTime / 60) % 60, s = curTime % 60;
  std::string text;
  if (curTime >= 3600) text += std::to_string(h) + "h ";
  if (m > 0) text += std::to_string(m) + "m ";
  if (s > 0) text += std::to_string(s) + "s";
  return text;
}

void mainScript::callbackResetStats() {
  // The high-score table is kept.
  totalSparesVal = totalStrikesVal = totalThrowsVal = 0;
  totalGamesPlayed = totalScore = bestScore = 0;
  totalTimePlayed = 0;
  averageScore = "- -";
  totalTimeFormated = "- -";
  kg::Prefs& prefs = *scene().services().prefs;
  for (const keys::IntKey& key : keys::statistics) keys::write(prefs, key, 0);
}

}  // namespace keglaro
