// Loading every stored value at start-up, and saving the player names and the settings.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/Widgets.h"
#include "storage/PrefKeys.h"

namespace keglaro {

namespace {
constexpr int kBallCount = 16;  // two sets of eight
constexpr int kBallSets = 2;

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

// A stored index outside its list is bad data: say so and use the fallback.
int indexInRange(int value, int count, int fallback, const std::string& key) {
  if (value >= 0 && value < count) return value;
  kg::logWarning("stored '" + key + "' = " + std::to_string(value) + " is outside 0.." + std::to_string(count - 1) +
                 "; using " + std::to_string(fallback));
  return fallback;
}
}  // namespace

void mainScript::loadSavedData() {
  kg::Prefs& prefs = *scene().services().prefs;
  kg::Random& random = *scene().services().random;

  startupCounter = keys::read(prefs, keys::startupCounter) + 1;
  keys::write(prefs, keys::startupCounter, startupCounter);

  // Names are UTF-8; bytes of a damaged store that are not are left out.
  for (int slot = 0; slot < 4; ++slot)
    playerNames[static_cast<std::size_t>(slot)] =
        kg::utf8::sanitized(prefs.getString(keys::playerName(slot), keys::playerNameDefault(slot)));

  soundEnabled = keys::read(prefs, keys::soundEnabled);
  musicVol = keys::read(prefs, keys::musicVol);
  spinAfterThrow = keys::read(prefs, keys::spinAfterThrow);

  totalSparesVal = keys::read(prefs, keys::totalSparesVal);
  totalStrikesVal = keys::read(prefs, keys::totalStrikesVal);
  totalThrowsVal = keys::read(prefs, keys::totalThrowsVal);
  totalGamesPlayed = keys::read(prefs, keys::totalGamesPlayed);
  totalScore = keys::read(prefs, keys::totalScore);
  bestScore = keys::read(prefs, keys::bestScore);
  if (totalScore >= 1 && totalGamesPlayed < 1)
    kg::logWarning("stored totalScore " + std::to_string(totalScore) + " without a game played; average not shown");
  averageScore = averageText(totalScore, totalGamesPlayed);

  totalTimePlayed = keys::read(prefs, keys::totalTimePlayed);
  totalTimeFormated = formatTime(totalTimePlayed);

  for (int slot = 0; slot < 4; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    // The random default is drawn at every read, present key or not.
    const int ballDefault = keys::curSelectedBallDefault(slot, random);
    const std::string ballKey = keys::curSelectedBall(slot);
    curSelectedBall[s] = indexInRange(prefs.getInt(ballKey, ballDefault), kBallCount, ballDefault, ballKey);
    const std::string setKey = keys::ballSelectionGroup(slot);
    ballSelectionGroup[s] = indexInRange(prefs.getInt(setKey, keys::ballSelectionGroupDefault), kBallSets,
                                         keys::ballSelectionGroupDefault, setKey);
    randomBallEnabled[s] = prefs.getInt(keys::randomBallEnabled(slot), keys::randomBallEnabledDefault);
  }
  randomAlleyEnabled = keys::read(prefs, keys::randomAlleyEnabled);
  selectedGround = keys::read(prefs, keys::selectedGround);
  selectedMask = keys::read(prefs, keys::selectedMask);
  if (!groundTextureArray.empty())
    selectedGround = indexInRange(selectedGround, static_cast<int>(groundTextureArray.size()), keys::selectedGround.def,
                                  std::string(keys::selectedGround.name));
  if (!maskTextureArray.empty())
    selectedMask = indexInRange(selectedMask, static_cast<int>(maskTextureArray.size()), keys::selectedMask.def,
                                std::string(keys::selectedMask.name));

  for (int entry = 0; entry < 5; ++entry) {
    const std::size_t e = static_cast<std::size_t>(entry);
    highscoresNamesArray[e] = kg::utf8::sanitized(prefs.getString(keys::highscoresName(entry), keys::highscoresNameDefault));
    highscoresArray[e] = prefs.getInt(keys::highscoresVal(entry), keys::highscoresValDefault);
  }
}

void mainScript::savePlayersData() {
  kg::Prefs& prefs = *scene().services().prefs;
  for (int slot = 0; slot < 4; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    playerNames[s] = trimmed(enterNamePlayerTexts[s]->text());
    prefs.setString(keys::playerName(slot), playerNames[s]);
  }
}

void mainScript::saveSettings() {
  kg::Prefs& prefs = *scene().services().prefs;
  keys::write(prefs, keys::soundEnabled, soundEnabled);
  keys::write(prefs, keys::musicVol, musicVol);
  keys::write(prefs, keys::spinAfterThrow, spinAfterThrow);
}

}  // namespace keglaro
