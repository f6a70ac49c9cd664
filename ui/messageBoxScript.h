// The message box: one modal dialog with a message and either an OK button or two buttons.
// Callers fill the shared fields and switch to the "MessageBox" screen; the box takes its
// content from them each time it is shown and sizes itself to the message.
#pragma once

#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace kg {
class Text;
class LayoutElement;
class GameObject;
class RectTransform;
}  // namespace kg

namespace keglaro {

class messageBoxScript : public kg::Component {
 public:
  enum MESSAGE_TYPE { OK = 0, CANCEL_YES = 1 };

  // Shared with every caller; they keep their last values until the next caller writes them.
  static std::string msgText;
  static std::string msgConfirmCallback1;  // run on OK or CANCEL; empty: none
  static std::string msgConfirmCallback2;  // run on YES; empty: none
  static MESSAGE_TYPE messageType;
  static std::array<std::string, 2> msgBtnsText;
  /// Back to the values at program start (a new run of the game scene).
  static void resetStatics();

  kg::Text* messageTextComp = nullptr;
  kg::LayoutElement* messageTextLayoutElementComp = nullptr;
  kg::Text* btnTextComp1 = nullptr;
  kg::Text* btnTextComp2 = nullptr;
  kg::GameObject* btnObj1 = nullptr;
  kg::GameObject* btnObj2 = nullptr;
  kg::GameObject* okBtnObj = nullptr;

  /// Canvas units around the message inside the box, and the height of the buttons' row.
  float paddingTop = 70, paddingBottom = 50, buttonsHeight = 150;

  void onCreate() override;
  void onEnable() override;

 private:
  kg::Routine sizeToMessage();
  void fitBox();
};

}  // namespace keglaro
