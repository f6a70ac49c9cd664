// The term banner's component (strike, spare, double, turkey, gutter ball).
#pragma once

#include "platform/scene/Component.h"

namespace keglaro {

class termScript : public kg::Component {
 public:
  /// Term code of the banner to show: 0 strike, 1 spare, 2 double, 3 turkey, 4 gutter ball.
  static int termToShow;
};

}  // namespace keglaro
