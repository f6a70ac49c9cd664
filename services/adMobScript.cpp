/*
 * Owns the house-ad service and the two ads it serves, and decides when they are requested and
 * shown. Creation builds the service and asks for a full-screen ad at once; each frame then passes
 * real time to the service, which calls the Handle methods bound here. interstitialRequested
 * blocks duplicate requests and adDisplayedTime spaces out full-screen ads. If none is loaded when
 * one is wanted, the default picture is shown and a new request is attempted.
 */
#include "services/adMobScript.h"

#include "platform/core/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"

#ifndef KEGLARO_AD_APP_ID
// A build may define its own id, but it needs the same form, a prefix, '~' and ten digits, or
// Initialize refuses it and loads fail.
#define KEGLARO_AD_APP_ID "keglaro-house~0000000000"
#endif
#ifndef KEGLARO_AD_BANNER_ID
#define KEGLARO_AD_BANNER_ID "keglaro-house/1000000001"
#endif
#ifndef KEGLARO_AD_INTERSTITIAL_ID
#define KEGLARO_AD_INTERSTITIAL_ID "keglaro-house/2000000002"
#endif

namespace keglaro {

using namespace std::placeholders;

const std::string& adMobScript::applicationId() {
  static const std::string id = KEGLARO_AD_APP_ID;
  return id;
}
const std::string& adMobScript::bannerAdUnitId() {
  static const std::string id = KEGLARO_AD_BANNER_ID;
  return id;
}
const std::string& adMobScript::interstitialAdUnitId() {
  static const std::string id = KEGLARO_AD_INTERSTITIAL_ID;
  return id;
}

adMobScript::adMobScript() = default;

adMobScript::~adMobScript() {
  // The ads hold the service; they go first.
  bannerView.reset();
  // Members are destroyed in reverse order of declaration, so without these resets service_,
  // declared last, would go before the ads whose destructors use it.
  interstitial.reset();
}

float adMobScript::realNow() const {
  const kg::Clock* clock = scene().services().clock;
  return clock ? clock->realtimeSinceStartup() : 0.0f;
}

void adMobScript::onCreate() {
  service_ = std::make_unique<HouseAds>(scene(), bannerAdUnitId(), interstitialAdUnitId());
  // Gives the service the present time before the first request. Created at 12 s, the load is due
  // at 12.25; with the clock still at 0 it would be due at 0.25 and arrive on the next frame.
  service_->update(realNow());
  HouseAds::SetiOSAppPauseOnBackground(true);
  service_->Initialize(applicationId());
  RequestInterstitial();
}

void adMobScript::onFrame() {
  if (service_) service_->update(realNow());
}

void adMobScript::RequestBanner() {
  if (!service_) return;
  // Destroy is called explicitly because it hides the strip, which the destructor run by the
  // assignment below does not do.
  if (bannerView) bannerView->Destroy();
  bannerView = std::make_unique<BannerView>(service_.get(), bannerAdUnitId(), AdSize::Banner, AdPosition::Bottom);
  // The handlers are attached before LoadAd so that they are in place whenever its result is
  // delivered.
  bannerView->OnAdLoaded = std::bind(&adMobScript::HandleAdLoaded, this, _1, _2);
  bannerView->OnAdFailedToLoad = std::bind(&adMobScript::HandleAdFailedToLoad, this, _1, _2);
  bannerView->OnAdOpening = std::bind(&adMobScript::HandleAdOpened, this, _1, _2);
  bannerView->OnAdClosed = std::bind(&adMobScript::HandleAdClosed, this, _1, _2);
  bannerView->OnAdLeavingApplication = std::bind(&adMobScript::HandleAdLeftApplication, this, _1, _2);
  bannerView->LoadAd(createAdRequest());
}

void adMobScript::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
}

void adMobScript::RequestInterstitial() {
  // The flag stays set while an ad is loading or waiting to be shown, so repeated calls cannot
  // throw that ad away. Failure, opening and closing clear it.
  if (interstitialRequested || !service_) return;
  if (interstitial) interstitial->Destroy();
  interstitial = std::make_unique<InterstitialAd>(service_.get(), interstitialAdUnitId());
  interstitial->OnAdLoaded = std::bind(&adMobScript::HandleInterstitialLoaded, this, _1, _2);
  interstitial->OnAdFailedToLoad = std::bind(&adMobScript::HandleInterstitialFailedToLoad, this, _1, _2);
  interstitial->OnAdOpening = std::bind(&adMobScript::HandleInterstitialOpened, this, _1, _2);
  interstitial->OnAdClosed = std::bind(&adMobScript::HandleInterstitialClosed, this, _1, _2);
  interstitial->OnAdLeavingApplication = std::bind(&adMobScript::HandleInterstitialLeftApplication, this, _1, _2);
  interstitial->LoadAd(createAdRequest());
  interstitialRequested = true;
}

void adMobScript::ShowInterstitialAD() {
  if (!service_) return;
  const float now = realNow();
  // The initial adDisplayedTime of -60 lets an ad through at time 0 with the default delay, since
  // 0 - (-60) is not below 60. After one shown at 100 s, a call at 159 is refused and one at 160
  // passes.
  if (now - adDisplayedTime < minDelayBetweenAds) {
    admobPrint("ShowInterstitialAD: the last full-screen ad was shown less than " +
               std::to_string(static_cast<int>(minDelayBetweenAds)) + " s ago");
    return;
  }
  if (interstitial && interstitial->IsLoaded()) {
    adDisplayedTime = now;
    interstitial->Show();
  } else {
    // The fallback counts towards the delay just as a loaded ad does.
    adDisplayedTime = now;
    showDefaultFullScreenAd(*service_);
    // Prepares an ad for a later call; it has no effect if a load is still pending.
    RequestInterstitial();
  }
}

void adMobScript::ShowInterstitial() {}

AdRequest adMobScript::createAdRequest() {
  return AdRequestBuilder().AddKeyword("game").TagForChildDirectedTreatment(false).Build();
}

void adMobScript::admobPrint(const std::string& msg) {
  // The switch affects these messages only; the service records its events whatever its value.
  if (ADMOB_DEBUG) kg::logInfo(msg);
}

void adMobScript::HandleAdLoaded(AdHandle*, const AdEventArgs&) { admobPrint("HandleAdLoaded event received."); }
void adMobScript::HandleAdFailedToLoad(AdHandle*, const AdEventArgs& args) {
  admobPrint("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void adMobScript::HandleAdOpened(AdHandle*, const AdEventArgs&) { admobPrint("HandleAdOpened event received"); }
void adMobScript::HandleAdClosed(AdHandle*, const AdEventArgs&) { admobPrint("HandleAdClosed event received"); }
void adMobScript::HandleAdLeftApplication(AdHandle*, const AdEventArgs&) {
  admobPrint("HandleAdLeftApplication event received");
}
// Leaves interstitialRequested set, because the loaded ad is still waiting to be shown.
void adMobScript::HandleInterstitialLoaded(AdHandle*, const AdEventArgs&) {
  admobPrint("HandleInterstitialLoaded event received.");
}
void adMobScript::HandleInterstitialFailedToLoad(AdHandle*, const AdEventArgs& args) {
  // Without this a failed load would block later requests, as nothing else clears the flag for an
  // ad that never opens.
  interstitialRequested = false;
  admobPrint("HandleInterstitialFailedToLoad event received with message: " + args.Message);
}
void adMobScript::HandleInterstitialOpened(AdHandle*, const AdEventArgs&) {
  // Showing uses the ad up, so the next request may create a new one.
  interstitialRequested = false;
  admobPrint("HandleInterstitialOpened event received");
}
void adMobScript::HandleInterstitialClosed(AdHandle*, const AdEventArgs&) {
  interstitialRequested = false;
  admobPrint("HandleInterstitialClosed event received");
}
void adMobScript::HandleInterstitialLeftApplication(AdHandle*, const AdEventArgs&) {
  admobPrint("HandleInterstitialLeftApplication event received");
}

void registerAdMobScript() {
  kg::registerType<adMobScript>("adMobScript")
      .field("ADMOB_DEBUG", &adMobScript::ADMOB_DEBUG)
      .field("minDelayBetweenAds", &adMobScript::minDelayBetweenAds)
      .op("RequestBanner", &adMobScript::RequestBanner)
      .op("DestroyBanner", &adMobScript::DestroyBanner)
      .op("RequestInterstitial", &adMobScript::RequestInterstitial)
      .op("ShowInterstitialAD", &adMobScript::ShowInterstitialAD)
      .op("ShowInterstitial", &adMobScript::ShowInterstitial);
}

}  // namespace keglaro
