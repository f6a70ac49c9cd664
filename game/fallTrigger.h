// A trigger volume on the pin deck: a pin whose collider leaves it has fallen.
#pragma once

#include "platform/scene/Component.h"

namespace keglaro {

class mainScript;

class fallTrigger : public kg::Component {
 public:
  mainScript* mainScriptScript = nullptr;

  void onStart() override;
  void onTriggerExit(kg::Collider& other) override;
};

}  // namespace keglaro
