// The panel that promotes the maker's newest game over the menus ("Canvas/MoreGames").
#pragma once

#include "platform/scene/Component.h"

namespace keglaro {

class newGamePromo : public kg::Component {
 public:
  /// The panel is on screen; the back key then only closes it.
  static bool promoActive;

  /// Hides the panel and gives the game its time back.
  void onClickMoreGamesClose();
};

}  // namespace keglaro
