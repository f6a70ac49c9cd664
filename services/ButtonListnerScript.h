// Records a usage event for every press of the buttons below its object that were active when
// it was created, named after the pressed button.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace kg {
class Button;
}

namespace keglaro {

class ButtonListnerScript : public kg::Component {
 public:
  /// The buttons found at creation, in tree order.
  std::vector<kg::Button*> AllButtonsAlls;

  void onCreate() override;
  void onFrame() override {}

 private:
  void AnalyticFun(const kg::Button& pressed);
};

/// The name a press is recorded under: the interface's selected object (the button just
/// pressed), or `fallback` when nothing is selected (a press made from code).
std::string selectedObjectName(const kg::Scene& scene, const std::string& fallback);

void registerButtonListnerScript();

}  // namespace keglaro
