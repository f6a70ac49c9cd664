/*
 * Shows a dialog whose content comes from static fields that callers fill beforehand. Enabling the
 * object picks the buttons and starts a routine that sets the message, waits for the end of the
 * frame and then sizes the box to the wrapped text. Fields written after enabling are not picked
 * up until the next showing.
 */
#include "ui/messageBoxScript.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace keglaro {

std::string messageBoxScript::msgText;
std::string messageBoxScript::msgConfirmCallback1;
std::string messageBoxScript::msgConfirmCallback2;
messageBoxScript::MESSAGE_TYPE messageBoxScript::messageType = messageBoxScript::OK;
std::array<std::string, 2> messageBoxScript::msgBtnsText{"CANCEL", "YES"};

void messageBoxScript::resetStatics() {
  msgText.clear();
  msgConfirmCallback1.clear();
  msgConfirmCallback2.clear();
  messageType = OK;
  msgBtnsText[0] = "CANCEL";
  msgBtnsText[1] = "YES";
}

void messageBoxScript::onCreate() {
  messageTextComp = &gameObject().requireComponent<kg::Text>();
  messageTextLayoutElementComp = &gameObject().requireComponent<kg::LayoutElement>();
  kg::Scene& s = scene();
  btnTextComp1 = &s.find("Canvas/MessageBox/BG/Buttons/Btn1/Text").requireComponent<kg::Text>();
  btnTextComp2 = &s.find("Canvas/MessageBox/BG/Buttons/Btn2/Text").requireComponent<kg::Text>();
  btnObj1 = &s.find("Canvas/MessageBox/BG/Buttons/Btn1");
  btnObj2 = &s.find("Canvas/MessageBox/BG/Buttons/Btn2");
  okBtnObj = &s.find("Canvas/MessageBox/BG/Buttons/OkBtn");
}

void messageBoxScript::onEnable() {
  // The pointers looked up in onCreate are needed below, so they are fetched here if enabling
  // comes first.
  if (!messageTextComp) onCreate();
  // Any type other than CANCEL_YES gets the single OK button.
  const bool twoButtons = messageType == CANCEL_YES;
  btnObj1->setActive(twoButtons);
  btnObj2->setActive(twoButtons);
  okBtnObj->setActive(!twoButtons);
  if (twoButtons) {
    btnTextComp1->text = msgBtnsText[0];
    btnTextComp2->text = msgBtnsText[1];
  }
  // Must come before the start: it ends a sizing still waiting from an earlier showing, and in the
  // other order it would stop the new one.
  stopAllRoutines();
  startRoutine(sizeToMessage());
}

kg::Routine messageBoxScript::sizeToMessage() {
  messageTextComp->text = msgText;
  // The box keeps its last size for the rest of this frame; the text's wrapped height is known
  // at its end.
  co_await kg::WaitEndOfFrame{};
  messageTextLayoutElementComp->preferredHeight = messageTextComp->preferredHeight();
  fitBox();
}

// The message's rectangle takes its preferred height, and the box (the message's parent) the
// message plus its margins and the buttons' row.
void messageBoxScript::fitBox() {
  // The floor of 1.2 font sizes keeps about one line of height for an empty message.
  const float height = std::max(messageTextLayoutElementComp->preferredHeight, messageTextComp->fontSize * 1.2f);
  kg::RectTransform& text = gameObject().requireRectTransform();
  text.sizeDelta.y = height;
  if (kg::GameObject* box = gameObject().parent()) {
    // With the default margins the box is 270 units taller than the message, so a height of 200
    // gives 470.
    if (kg::RectTransform* rt = box->rectTransform()) rt->sizeDelta.y = paddingTop + height + paddingBottom + buttonsHeight;
  }
}

}  // namespace keglaro
