#include "ui/rateGameMsgScript.h"

#include "platform/scene/GameObject.h"

namespace keglaro {

void rateGameMsgScript::disableMessage() { gameObject().setActive(false); }

}  // namespace keglaro
