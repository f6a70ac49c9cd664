// The term banner after a ball (strike, spare, double, turkey, gutter ball).
#include <cstddef>
#include <string>

#include "game/mainScript.h"
#include "scoring/ScoreSheet.h"
#include "scoring/termScript.h"

namespace keglaro {

namespace {
// Indexed by the number chooseTerm returns, so the order must match its 0 to 4.
constexpr const char* kTermNames[] = {"strike", "spare", "double", "turkey", "gutter"};
}

// Must run before the ball is recorded, because chooseTerm takes throwNumber as this ball's index.
// The turkey mark is kept per player, so one player's strikes do not affect another's.
void mainScript::decideTerm() {
  const scoring::PlayerRow row = scoring::sheetOf(*this).row(currentTurn);
  int& lastTurkey = lastTurkeyHappened[static_cast<std::size_t>(currentTurn)];
  const int term = scoring::chooseTerm(row, totalFallenPins, curShot, enteredGutterballTrigger, lastTurkey);
  if (term < 0) return;
  termScript::termToShow = term;
  logGameEvent("term", std::to_string(term) + " " + kTermNames[term] + " slot " + std::to_string(currentTurn));
  termsScriptComp->showTerm();
}

}  // namespace keglaro
