// The computer opponent's throw.
#include "game/mainScript.h"

namespace keglaro {

// The computer's aim and throw arrive with the computer opponent; until then a match against
// the computer hands every ball to the player.
void mainScript::startAiThrow() { aiPlaying = false; }

}  // namespace keglaro
