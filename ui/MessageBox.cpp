// Confirmations and notices of the controller: closing the game, the rate prompt, the message box.
#include "game/mainScript.h"
#include "platform/core/Log.h"

namespace keglaro {

// The message box screen arrives with its dialog component; until then a notice goes to the log
// and a question is answered by nobody.
void mainScript::messageBoxOk(std::string msg, std::string okOperation) {
  kg::logInfo("message: " + msg + (okOperation.empty() ? "" : " [" + okOperation + "]"));
}
void mainScript::messageBoxCancelYes(std::string msg, std::string cancelOperation, std::string yesOperation,
                                     std::array<std::string, 2> btnsText) {
  kg::logInfo("question: " + msg + " [" + btnsText[0] + ":" + cancelOperation + ", " + btnsText[1] + ":" +
              yesOperation + "]");
}
void mainScript::messageBoxOnCancel() {}
void mainScript::messageBoxOnYes() {}

void mainScript::askCloseGame() {
  messageBoxCancelYes("ARE YOU SURE YOU WANT TO CLOSE THE GAME?", "", "callbackCloseGame", {"CANCEL", "YES"});
}
void mainScript::askResetStats() {
  messageBoxCancelYes("ARE YOU SURE YOU WANT TO RESET THE STATS?", "", "callbackResetStats", {"CANCEL", "YES"});
}
void mainScript::askRestartGame() {
  messageBoxCancelYes("ARE YOU SURE YOU WANT TO RESTART THE GAME? GAME PROGRESS WILL BE LOST.", "",
                      "callbackRestart", {"CANCEL", "YES"});
}
void mainScript::askQuitGame() {
  messageBoxCancelYes("ARE YOU SURE YOU WANT TO QUIT THE GAME?", "", "callbackQuit", {"CANCEL", "YES"});
}
void mainScript::callbackCloseGame() {}
void mainScript::askToRate() {}
void mainScript::showMessage(std::string text) { messageBoxOk(text, ""); }

}  // namespace keglaro
