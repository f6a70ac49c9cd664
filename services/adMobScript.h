// The ad placements: a banner on the menus and a full-screen ad at the start of a match,
// served by the game's own local house-ad provider.
#pragma once

#include "platform/scene/Component.h"

namespace keglaro {

class adMobScript : public kg::Component {
 public:
  void RequestBanner();
  void DestroyBanner();
  void RequestInterstitial();
};

}  // namespace keglaro
