// The rate-the-game prompt.
#pragma once

#include "platform/scene/Component.h"

namespace keglaro {

class rateGameMsgScript : public kg::Component {
 public:
  /// Hides the prompt.
  void disableMessage();
};

}  // namespace keglaro
