#include "services/adMobScript.h"

namespace keglaro {

// The banner's placeholder panel is shown by the controller; the house ads arrive with the ad
// placements.
void adMobScript::RequestBanner() {}
void adMobScript::DestroyBanner() {}
void adMobScript::RequestInterstitial() {}

}  // namespace keglaro
