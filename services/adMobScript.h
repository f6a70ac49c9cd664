// The ad placements: a banner on the menus and a full-screen ad requested in the background,
// served by the game's own house-ad service (services/HouseAds.h). The controller decides when.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "services/HouseAds.h"

namespace keglaro {

class adMobScript : public kg::Component {
 public:
  /// The ad network's ids, build settings (KEGLARO_AD_APP_ID, KEGLARO_AD_BANNER_ID,
  /// KEGLARO_AD_INTERSTITIAL_ID).
  static const std::string& applicationId();
  static const std::string& bannerAdUnitId();
  static const std::string& interstitialAdUnitId();

  adMobScript();
  ~adMobScript() override;

  void onCreate() override;
  void onFrame() override;

  void RequestBanner();
  void DestroyBanner();
  void RequestInterstitial();
  /// Shows the loaded full-screen ad, or the fallback service's own; at most once per
  /// minDelayBetweenAds seconds of real time.
  void ShowInterstitialAD();
  void ShowInterstitial();

  void HandleAdLoaded(AdHandle* sender, const AdEventArgs& args);
  void HandleAdFailedToLoad(AdHandle* sender, const AdEventArgs& args);
  void HandleAdOpened(AdHandle* sender, const AdEventArgs& args);
  void HandleAdClosed(AdHandle* sender, const AdEventArgs& args);
  void HandleAdLeftApplication(AdHandle* sender, const AdEventArgs& args);
  void HandleInterstitialLoaded(AdHandle* sender, const AdEventArgs& args);
  void HandleInterstitialFailedToLoad(AdHandle* sender, const AdEventArgs& args);
  void HandleInterstitialOpened(AdHandle* sender, const AdEventArgs& args);
  void HandleInterstitialClosed(AdHandle* sender, const AdEventArgs& args);
  void HandleInterstitialLeftApplication(AdHandle* sender, const AdEventArgs& args);

  // Read by the tests and the state file.
  bool isInterstitialRequested() const { return interstitialRequested; }
  const BannerView* banner() const { return bannerView.get(); }
  const InterstitialAd* fullScreenAd() const { return interstitial.get(); }
  HouseAds* service() const { return service_.get(); }

  // Scene settings.
  bool ADMOB_DEBUG = false;
  float minDelayBetweenAds = 60;

 private:
  AdRequest createAdRequest();
  void admobPrint(const std::string& msg);
  float realNow() const;

  bool interstitialRequested = false;
  float adDisplayedTime = -60;
  std::unique_ptr<BannerView> bannerView;
  std::unique_ptr<InterstitialAd> interstitial;
  std::unique_ptr<HouseAds> service_;
};

void registerAdMobScript();

}  // namespace keglaro
