// Ball selection: the carousel of sixteen balls and the ball each player bowls with. The
// carousel arrives with the ball-selection screen; these are the controller's entry points.
#include "game/mainScript.h"

namespace keglaro {

void mainScript::ballSelectionInit() {}
void mainScript::ballSelectionUpdate() {}
void mainScript::setBallForPlayer() {}
void mainScript::showBallSelection() {}
void mainScript::hideBallSelection() {}

}  // namespace keglaro
