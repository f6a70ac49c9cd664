#include "scoring/termScript.h"

namespace keglaro {

int termScript::termToShow = 0;

}  // namespace keglaro
