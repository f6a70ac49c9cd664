// Confirmations and notices of the controller: closing the game, the rate prompt, the message box.
#include "game/mainScript.h"
#include "platform/core/Log.h"

namespace keglaro {

// The message box and the rate prompt arrive with their screens; until then a notice goes to
// the log and a question is left unasked.
void mainScript::askCloseGame() {}
void mainScript::askToRate() {}
void mainScript::messageBoxOnCancel() {}
void mainScript::showMessage(std::string text) { kg::logInfo("message: " + text); }

}  // namespace keglaro
