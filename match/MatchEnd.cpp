// The end of a match and the lifetime records: play time, its text, the high-score list.
#include "game/mainScript.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "storage/PrefKeys.h"

namespace keglaro {

void mainScript::gameCompleteEvent() {
  // The result panels, statistics and high scores of a finished match come with the match-end
  // screens; until then the finished match simply stays on the lane with bGameComplete set.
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

void mainScript::setHighScoresText() {}

}  // namespace keglaro

namespace keglaro {

// Clearing the lifetime statistics comes with the match-end screens.
void mainScript::callbackResetStats() {}

}  // namespace keglaro
