// The term banner after a ball (strike, spare, double, turkey, gutter ball).
#include "game/mainScript.h"

namespace keglaro {

// The banner and its choice of term arrive with the term announcements.
void mainScript::decideTerm() {}

}  // namespace keglaro
