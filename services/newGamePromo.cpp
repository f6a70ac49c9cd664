#include "services/newGamePromo.h"

namespace keglaro {

bool newGamePromo::promoActive = false;

// The fetch and the panel arrive with the promotion service.
void newGamePromo::onClickMoreGamesClose() { promoActive = false; }

}  // namespace keglaro
