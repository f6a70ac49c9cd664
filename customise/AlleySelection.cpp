// Alley selection: the lane floor and backdrop pictures. The selection stand arrives with the
// alley screen; these are the controller's entry points.
#include "game/mainScript.h"

namespace keglaro {

void mainScript::alleySelectionInit() {}
void mainScript::changeAlleyUpdate() {}
void mainScript::showChangeAlley() {}
void mainScript::hideChangeAlley() {}

}  // namespace keglaro
