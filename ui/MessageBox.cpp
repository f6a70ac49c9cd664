// Confirmations and notices of the controller through the message box, closing the game, and
// the rate prompt.
#include "game/mainScript.h"
#include "platform/app/Desktop.h"
#include "platform/core/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "ui/messageBoxScript.h"
#include "ui/rateGameMsgScript.h"

namespace keglaro {

namespace {

// An answer's operation must be a controller operation without an argument. A bad name is
// found when the box opens, not when the player answers.
bool checkAnswer(const mainScript& m, const std::string& name, const char* which) {
  // An empty name is valid: that answer closes the box and runs nothing.
  if (name.empty()) return true;
  const kg::TypeInfo* type = m.typeInfo();
  const kg::OperationInfo* op = type ? type->findOperation(name) : nullptr;
  // Without type information nothing can be looked up, so a named operation is refused as well.
  if (type && op && op->argument == kg::ValueKind::None) return true;
  kg::logError(std::string("message box: the ") + which + " operation '" + name +
               "' is not an operation of the controller without an argument; the box is not opened");
  return false;
}

}  // namespace

// Fills the message box's static fields, then requests the screen; a refused operation leaves both
// untouched. The operation goes into the first callback slot, the one messageBoxOnCancel runs, so
// the back key on an OK box runs the OK operation.
void mainScript::messageBoxOk(std::string msg, std::string okOperation) {
  if (!checkAnswer(*this, okOperation, "OK")) return;
  messageBoxScript::msgText = std::move(msg);
  messageBoxScript::msgConfirmCallback1 = std::move(okOperation);
  messageBoxScript::messageType = messageBoxScript::OK;
  switchScreen("MessageBox");
}

void mainScript::messageBoxCancelYes(std::string msg, std::string cancelOperation, std::string yesOperation,
                                     std::array<std::string, 2> btnsText) {
  // Both names are checked before any field is written, so a refusal cannot leave a half-filled
  // box. If the cancel name fails, the yes name is not checked.
  if (!checkAnswer(*this, cancelOperation, "CANCEL") || !checkAnswer(*this, yesOperation, "YES")) return;
  messageBoxScript::msgText = std::move(msg);
  messageBoxScript::msgConfirmCallback1 = std::move(cancelOperation);
  messageBoxScript::msgConfirmCallback2 = std::move(yesOperation);
  messageBoxScript::msgBtnsText[0] = btnsText[0];
  messageBoxScript::msgBtnsText[1] = btnsText[1];
  messageBoxScript::messageType = messageBoxScript::CANCEL_YES;
  switchScreen("MessageBox");
}

// Also the back key's way out of the box. An empty callback skips straight to closing.
void mainScript::messageBoxOnCancel() {
  if (!messageBoxScript::msgConfirmCallback1.empty()) invoke(messageBoxScript::msgConfirmCallback1, 0);
  // switchScreen stored the screen that was current when the box was requested: a box opened over
  // "Pause" returns to "Pause".
  switchToPrevScreen();
}

void mainScript::messageBoxOnYes() {
  // Only while the box is on display: a second press during its way out answers nothing.
  if (curScreen != "MessageBox" || screenToGoAfterMenuAnim != "null") return;
  if (!messageBoxScript::msgConfirmCallback2.empty()) invoke(messageBoxScript::msgConfirmCallback2, 0);
  switchToPrevScreen();
}

// The four questions below share one pattern: the empty cancel operation makes CANCEL only close
// the box, and YES runs the named callback. The name is looked up at run time, so renaming a
// callback without its registration and this string means the box does not open and an error is
// logged.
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

void mainScript::callbackCloseGame() {
  // The desktop service is optional; without it the request ends in a warning and the game keeps
  // running.
  if (kg::Desktop* desktop = scene().services().desktop) {
    desktop->requestQuit();
  } else {
    kg::logWarning("callbackCloseGame: no application to close");
  }
}

void mainScript::askToRate() {
  // The rate prompt is a component of its own and does not use the message box's fields. Without
  // that component the call does nothing.
  if (rateGameMsgScriptComp) rateGameMsgScriptComp->askToRate();
}

// A plain notice: with no operation to run, its answer just returns to the previous screen.
void mainScript::showMessage(std::string text) { messageBoxOk(std::move(text), ""); }

}  // namespace keglaro
