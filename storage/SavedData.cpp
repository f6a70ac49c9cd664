// Loading every stored value at start-up, and saving the player names and the settings.
#include <algorithm>
#include <cmath>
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

// Cuts ASCII white space from both ends and keeps the spaces inside. A text that is empty or all
// spaces leaves early as an empty string, since there is no first character to measure from. For "
// Al " the first kept index is 2 and the last is 3, so 3 - 2 + 1 = 2 characters stay.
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

// Counters stay far enough below the largest int that adding to them cannot overflow.
constexpr int kCounterMax = 1'000'000'000;
// The highest score accepted for the best score and for a high-score entry, itself included.
constexpr int kPerfectGame = 300;

// A stored number outside what the game can have written is bad data: say so and use the
// default (or, above the top of its range, the top).
int numberInRange(const kg::Prefs& prefs, const keys::IntKey& key, int hi) {
  const int value = keys::read(prefs, key);
  if (value >= 0 && value <= hi) return value;
  // The two ends are treated differently: for a top of 300, a stored 412 becomes 300, but a stored
  // -5 becomes the key's default.
  const int used = value < 0 ? key.def : hi;
  kg::logWarning("stored '" + std::string(key.name) + "' = " + std::to_string(value) + " is outside 0.." +
                 std::to_string(hi) + "; using " + std::to_string(used));
  return used;
}

float volumeInRange(const kg::Prefs& prefs, const keys::FloatKey& key) {
  const float value = keys::read(prefs, key);
  if (value >= 0.0f && value <= 1.0f) return value;  // false for NaN
  // A finite volume moves to the nearer end, so 1.7 becomes 1 and -0.2 becomes 0. NaN and the
  // infinities say nothing about the wanted volume and take the default.
  const float used = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : key.def;
  kg::logWarning("stored '" + std::string(key.name) + "' = " + std::to_string(value) + " is outside 0..1; using " +
                 std::to_string(used));
  return used;
}
}  // namespace

// Fills the members from the prefs, passing numbers through the range checks above. Only the start
// counter is written back: a corrected value lives in memory, so the same bad entry is reported
// again at the next load unless something has overwritten it.
void mainScript::loadSavedData() {
  kg::Prefs& prefs = *scene().services().prefs;
  kg::Random& random = *scene().services().random;

  // The check comes before the addition, so the largest result is 1,000,000,001, which still fits
  // an int. The next load brings that back to the cap.
  startupCounter = numberInRange(prefs, keys::startupCounter, kCounterMax) + 1;
  keys::write(prefs, keys::startupCounter, startupCounter);

  // Names are UTF-8; bytes of a damaged store that are not are left out.
  for (int slot = 0; slot < 4; ++slot)
    playerNames[static_cast<std::size_t>(slot)] =
        kg::utf8::sanitized(prefs.getString(keys::playerName(slot), keys::playerNameDefault(slot)));

  soundEnabled = keys::read(prefs, keys::soundEnabled);
  musicVol = volumeInRange(prefs, keys::musicVol);
  spinAfterThrow = keys::read(prefs, keys::spinAfterThrow);

  totalSparesVal = numberInRange(prefs, keys::totalSparesVal, kCounterMax);
  totalStrikesVal = numberInRange(prefs, keys::totalStrikesVal, kCounterMax);
  totalThrowsVal = numberInRange(prefs, keys::totalThrowsVal, kCounterMax);
  totalGamesPlayed = numberInRange(prefs, keys::totalGamesPlayed, kCounterMax);
  totalScore = numberInRange(prefs, keys::totalScore, kCounterMax);
  bestScore = numberInRange(prefs, keys::bestScore, kPerfectGame);
  // This only warns. Both numbers stay as read, and averageText below gets the same pair, with a
  // game count of 0.
  if (totalScore >= 1 && totalGamesPlayed < 1)
    kg::logWarning("stored totalScore " + std::to_string(totalScore) + " without a game played; average not shown");
  averageScore = averageText(totalScore, totalGamesPlayed);

  totalTimePlayed = numberInRange(prefs, keys::totalTimePlayed, kCounterMax);
  totalTimeFormated = formatTime(totalTimePlayed);

  for (int slot = 0; slot < 4; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    // The random default is drawn at every read, present key or not.
    const int ballDefault = keys::curSelectedBallDefault(slot, random);
    const std::string ballKey = keys::curSelectedBall(slot);
    // A bad stored index gets the same random ball as a missing key. indexInRange does not check
    // its fallback, so the drawn default must itself lie in 0..15.
    curSelectedBall[s] = indexInRange(prefs.getInt(ballKey, ballDefault), kBallCount, ballDefault, ballKey);
    const std::string setKey = keys::ballSelectionGroup(slot);
    ballSelectionGroup[s] = indexInRange(prefs.getInt(setKey, keys::ballSelectionGroupDefault), kBallSets,
                                         keys::ballSelectionGroupDefault, setKey);
    const std::string randomKey = keys::randomBallEnabled(slot);
    // Held as a number rather than a bool; a count of 2 lets through just 0 and 1.
    randomBallEnabled[s] = indexInRange(prefs.getInt(randomKey, keys::randomBallEnabledDefault), 2,
                                        keys::randomBallEnabledDefault, randomKey);
  }
  randomAlleyEnabled = keys::read(prefs, keys::randomAlleyEnabled);
  selectedGround = keys::read(prefs, keys::selectedGround);
  selectedMask = keys::read(prefs, keys::selectedMask);
  // The check needs a filled texture list. With an empty one the count would be 0 and every index
  // would be refused, so the stored choice is kept as read.
  if (!groundTextureArray.empty())
    selectedGround = indexInRange(selectedGround, static_cast<int>(groundTextureArray.size()), keys::selectedGround.def,
                                  std::string(keys::selectedGround.name));
  if (!maskTextureArray.empty())
    selectedMask = indexInRange(selectedMask, static_cast<int>(maskTextureArray.size()), keys::selectedMask.def,
                                std::string(keys::selectedMask.name));

  for (int entry = 0; entry < 5; ++entry) {
    const std::size_t e = static_cast<std::size_t>(entry);
    highscoresNamesArray[e] = kg::utf8::sanitized(prefs.getString(keys::highscoresName(entry), keys::highscoresNameDefault));
    // indexInRange takes a count, not a top value, so 301 admits 0..300. An entry above 300 falls
    // back to the default here, whereas bestScore is cut to 300.
    highscoresArray[e] = indexInRange(prefs.getInt(keys::highscoresVal(entry), keys::highscoresValDefault),
                                      kPerfectGame + 1, keys::highscoresValDefault, keys::highscoresVal(entry));
  }
}

// Needs a text field for each of the four slots, whether or not that many people play.
void mainScript::savePlayersData() {
  kg::Prefs& prefs = *scene().services().prefs;
  for (int slot = 0; slot < 4; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    // The trimmed name goes into memory first and is stored from there, so both hold the same
    // text. A field of spaces is saved as an empty name.
    playerNames[s] = trimmed(enterNamePlayerTexts[s]->text());
    prefs.setString(keys::playerName(slot), playerNames[s]);
  }
}

// Writes the three values as they stand. The volume is not checked on the way out; volumeInRange
// does that at the next load.
void mainScript::saveSettings() {
  kg::Prefs& prefs = *scene().services().prefs;
  keys::write(prefs, keys::soundEnabled, soundEnabled);
  keys::write(prefs, keys::musicVol, musicVol);
  keys::write(prefs, keys::spinAfterThrow, spinAfterThrow);
}

}  // namespace keglaro
