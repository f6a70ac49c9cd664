/*
 * Serves banner and full-screen house ads to one scene by imitating a network's delayed events. A
 * load queues a callback through later(), and update() runs it once due, where the ad either takes
 * a picture from the rotation or raises a failure. Scene buttons are wired once and forward taps
 * to currentBanner or to the callbacks stored for the full-screen slot. Ads hold a plain pointer
 * to the service, so it must outlive them, while the shared alive flag keeps queued callbacks from
 * reaching an ad that is gone. Initialize has to run before a load falls due, or that load fails.
 */
#include "services/HouseAds.h"

#include <algorithm>
#include <cctype>

#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace keglaro {

namespace {

// Accepts letters, digits, '-' or '_' before the first separator and exactly ten digits after it.
// For "keglaro-house~0000000000" the separator is at 13 and the size is 24, so 24 - 13 - 1 = 10
// passes; an empty prefix (at == 0) fails.
bool idWithSeparator(const std::string& id, char separator) {
  const auto at = id.find(separator);
  if (at == std::string::npos || at == 0 || id.size() - at - 1 != 10) return false;
  for (std::size_t i = 0; i < at; ++i) {
    // isalnum is undefined for negative values other than EOF, which a plain char above 127 can
    // become, hence the cast.
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return std::all_of(id.begin() + static_cast<std::ptrdiff_t>(at) + 1, id.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

const char* const kBannerPictures[] = {"Textures/HouseAds/banner0", "Textures/HouseAds/banner1",
                                       "Textures/HouseAds/banner2", "Textures/HouseAds/banner3"};
const char* const kFullPictures[] = {"Textures/HouseAds/full0", "Textures/HouseAds/full1"};
const char* const kFallbackPicture = "Textures/HouseAds/fallback";

}  // namespace

bool isApplicationId(const std::string& id) { return idWithSeparator(id, '~'); }
bool isAdUnitId(const std::string& id) { return idWithSeparator(id, '/'); }

bool HouseAds::pauseOnBackground_ = false;

HouseAds::HouseAds(kg::Scene& scene, std::string bannerUnit, std::string interstitialUnit)
    : scene_(&scene), bannerUnit_(std::move(bannerUnit)), interstitialUnit_(std::move(interstitialUnit)) {}

// The controls are wired even when the id is refused, because the default full-screen ad needs no
// valid id and still has to be closed.
void HouseAds::Initialize(const std::string& appId) {
  initialized_ = isApplicationId(appId);
  if (!initialized_) kg::logWarning("house ads: '" + appId + "' is not an application id; no ad will load");
  wireControls();
}

void HouseAds::wireControls() {
  // A second Initialize would otherwise add the listeners again, and one tap would then be handled
  // twice.
  if (controlsWired_) return;
  controlsWired_ = true;
  if (kg::GameObject* ad = scene_->tryFind(std::string(kBannerPlace) + "/Ad")) {
    if (auto* button = ad->getComponent<kg::Button>()) {
      // currentBanner is read at the moment of the tap, so this one listener serves whichever
      // banner has the strip.
      button->addListener([this] {
        if (currentBanner) currentBanner->tapped();
      });
    }
  }
  if (kg::GameObject* full = scene_->tryFind(kFullScreenPlace)) {
    if (kg::GameObject* picture = full->findChild("Picture")) {
      if (auto* button = picture->getComponent<kg::Button>()) {
        button->addListener([this] {
          if (onTap_) {
            const std::function<void()> tap = onTap_;  // closing clears onTap_
            tap();
          }
        });
      }
    }
    if (kg::GameObject* close = full->findChild("CloseBtn")) {
      if (auto* button = close->getComponent<kg::Button>()) {
        button->addListener([this] {
          if (onClose_) {
            // Run from a copy for the same reason as the tap: hideFullScreen empties onClose_
            // while the call is still in progress.
            const std::function<void()> onClose = onClose_;
            onClose();
          }
        });
      }
    }
  }
}

void HouseAds::update(float realNow) {
  // Set before the deliveries run, so that a load requested by one of them is timed from this
  // frame.
  now_ = realNow;
  // Deliveries may queue more; take the due ones first.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->alive.expired()) {
      // An expired flag means the ad object itself has been deleted, so its callback, which
      // captured the ad, must be dropped unrun.
      it = pending_.erase(it);
    } else if (it->due <= realNow) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) {
    // Checked again here because an earlier delivery in this batch may have deleted or destroyed
    // the ad. A null lock means deleted; a false flag means Destroy was called on it.
    const auto alive = p.alive.lock();
    if (alive && *alive) p.deliver();
  }
}

void HouseAds::later(const std::shared_ptr<bool>& alive, float delay, std::function<void()> deliver) {
  // The delay counts from the last update(), not from the instant of the call. With now_ at 3.0
  // and a delay of 0.25 the entry is due at 3.25: a frame at 3.24 keeps it and one at 3.26
  // delivers it.
  pending_.push_back({alive, now_ + delay, std::move(deliver)});
}

// Tries each picture at most once, starting at the rotation counter, which also moves past missing
// ones. If the counter is 1 and banner1 is missing, banner2 is returned and the counter ends at 3.
// Without a resource service the existence check is skipped.
std::string HouseAds::nextBannerPicture() {
  const kg::Resources* resources = scene_->services().resources;
  for (std::size_t tries = 0; tries < std::size(kBannerPictures); ++tries) {
    const char* picture = kBannerPictures[static_cast<std::size_t>(nextBanner_++) % std::size(kBannerPictures)];
    if (!resources || resources->exists(picture)) return picture;
  }
  return {};
}

std::string HouseAds::nextFullScreenPicture() {
  const kg::Resources* resources = scene_->services().resources;
  for (std::size_t tries = 0; tries < std::size(kFullPictures); ++tries) {
    const char* picture = kFullPictures[static_cast<std::size_t>(nextFull_++) % std::size(kFullPictures)];
    if (!resources || resources->exists(picture)) return picture;
  }
  return {};
}

void HouseAds::showFullScreen(const std::string& picture, std::function<void()> onTap, std::function<void()> onClose) {
  kg::GameObject* full = scene_->tryFind(kFullScreenPlace);
  if (!full) return;
  if (kg::GameObject* p = full->findChild("Picture"))
    if (auto* image = p->getComponent<kg::Image>()) image->sprite = picture;
  // The new pair replaces the old one, so the slot's controls answer to the latest caller only.
  onTap_ = std::move(onTap);
  onClose_ = std::move(onClose);
  full->setActive(true);
}

// Clears the callbacks as well as hiding the slot, so nothing keeps a reference to an ad that has
// closed.
void HouseAds::hideFullScreen() {
  if (kg::GameObject* full = scene_->tryFind(kFullScreenPlace)) full->setActive(false);
  onTap_ = nullptr;
  onClose_ = nullptr;
}

bool HouseAds::fullScreenShowing() const {
  const kg::GameObject* full = scene_->tryFind(kFullScreenPlace);
  return full && full->activeSelf();
}

void HouseAds::record(const std::string& what) const {
  if (kg::EventLog* events = scene_->services().events) events->add("ad", what);
}

// --- ads ----------------------------------------------------------------------------------

AdHandle::AdHandle(HouseAds* service, std::string adUnitId) : service_(service), adUnitId_(std::move(adUnitId)) {}

AdHandle::~AdHandle() = default;

// Lowers the flag shared with the queue, which makes update() discard this ad's pending
// deliveries. The object stays valid until its owner deletes it.
void AdHandle::Destroy() { *alive_ = false; }

// The event is logged before the handler runs and even when no handler is set. A message is
// appended after a colon, as in "bannerFailedToLoad: no house-ad pictures in the assets".
void AdHandle::raise(const AdEventHandler& handler, const std::string& name, const std::string& message) {
  service_->record(name + (message.empty() ? "" : ": " + message));
  if (handler) handler(this, AdEventArgs{message});
}

namespace {
// Why a load cannot be filled, or empty when it can.
std::string noFill(const HouseAds& service, const std::string& unit, const std::string& expected,
                   const std::string& picture) {
  // The first failing check supplies the message, so a malformed unit id is reported as such and
  // not as an unknown unit.
  if (!service.initialized()) return "the ad service is not initialised";
  if (!isAdUnitId(unit)) return "'" + unit + "' is not an ad unit id";
  if (unit != expected) return "no house ads for the ad unit '" + unit + "'";
  if (picture.empty()) return "no house-ad pictures in the assets";
  return {};
}
}  // namespace

BannerView::BannerView(HouseAds* service, std::string adUnitId, AdSize, AdPosition)
    : AdHandle(service, std::move(adUnitId)) {}

// Clears the service's pointer so that a later tap cannot reach a deleted banner. Hiding the strip
// is left to Destroy().
BannerView::~BannerView() {
  if (service_->currentBanner == this) service_->currentBanner = nullptr;
}

void BannerView::LoadAd(const AdRequest&) {
  if (destroyed()) return;
  // Capturing this is sound only because alive_ travels with the callback and update() tests it
  // first. The checks run at delivery, and the picture is taken before them, so a failed load also
  // advances the rotation.
  service_->later(alive_, HouseAds::kLoadSeconds, [this] {
    const std::string picture = service_->nextBannerPicture();
    const std::string why = noFill(*service_, adUnitId_, service_->bannerUnit(), picture);
    if (!why.empty()) {
      raise(OnAdFailedToLoad, "bannerFailedToLoad", why);
      return;
    }
    picture_ = picture;
    if (kg::GameObject* ad = service_->scene().tryFind(std::string(HouseAds::kBannerPlace) + "/Ad")) {
      if (auto* image = ad->getComponent<kg::Image>()) image->sprite = picture_;
      ad->setActive(true);
    }
    // Set before the event is raised, so the OnAdLoaded handler already finds this banner as the
    // current one.
    service_->currentBanner = this;
    raise(OnAdLoaded, "bannerLoaded");
  });
}

void BannerView::Destroy() {
  if (destroyed()) return;
  AdHandle::Destroy();
  // Only the banner that holds the strip may hide it; one that has been superseded leaves the
  // newer picture alone.
  if (service_->currentBanner == this) {
    service_->currentBanner = nullptr;
    if (kg::GameObject* ad = service_->scene().tryFind(std::string(HouseAds::kBannerPlace) + "/Ad")) ad->setActive(false);
  }
  picture_.clear();
}

void BannerView::tapped() {
  if (destroyed() || picture_.empty()) return;
  // A tapped banner opens its page, which takes the player out of the game, and closes when
  // they come back; a house ad has no page to open, so all three come at once.
  raise(OnAdOpening, "bannerOpened");
  raise(OnAdLeavingApplication, "bannerLeftApplication");
  raise(OnAdClosed, "bannerClosed");
}

InterstitialAd::InterstitialAd(HouseAds* service, std::string adUnitId) : AdHandle(service, std::move(adUnitId)) {}

// The slot's callbacks captured this ad, so they must be removed before it disappears.
InterstitialAd::~InterstitialAd() {
  if (showing_) service_->hideFullScreen();
}

void InterstitialAd::LoadAd(const AdRequest&) {
  if (destroyed()) return;
  service_->later(alive_, HouseAds::kLoadSeconds, [this] {
    const std::string picture = service_->nextFullScreenPicture();
    const std::string why = noFill(*service_, adUnitId_, service_->interstitialUnit(), picture);
    if (!why.empty()) {
      raise(OnAdFailedToLoad, "interstitialFailedToLoad", why);
      return;
    }
    picture_ = picture;
    loaded_ = true;
    raise(OnAdLoaded, "interstitialLoaded");
  });
}

// Moves the ad from loaded to showing, then fills the slot. A tap on the picture ends in
// close(true) and the close button in close(false); showing it again takes a new load.
void InterstitialAd::Show() {
  if (!IsLoaded() || showing_) return;
  showing_ = true;
  loaded_ = false;  // an interstitial is shown once
  service_->showFullScreen(picture_, [this] { close(true); }, [this] { close(false); });
  raise(OnAdOpening, "interstitialOpened");
}

void InterstitialAd::close(bool leftApplication) {
  if (!showing_) return;
  // Lowered first so that a repeated close does nothing, and the slot is hidden before the events
  // so that handlers find it free.
  showing_ = false;
  service_->hideFullScreen();
  if (leftApplication) raise(OnAdLeavingApplication, "interstitialLeftApplication");
  raise(OnAdClosed, "interstitialClosed");
}

void InterstitialAd::Destroy() {
  if (destroyed()) return;
  // Destroying an ad on screen frees the slot without raising OnAdClosed, so an owner that waits
  // for that event will not get it here.
  if (showing_) {
    showing_ = false;
    service_->hideFullScreen();
  }
  loaded_ = false;
  AdHandle::Destroy();
}

// Shows the fallback picture without an AdHandle, so both controls simply hide the slot. It does
// nothing while the slot is in use, which protects the callbacks of the ad already there.
void showDefaultFullScreenAd(HouseAds& service) {
  if (service.fullScreenShowing()) return;
  service.record("defaultFullScreenShown");
  service.showFullScreen(kFallbackPicture, [&service] { service.hideFullScreen(); },
                         [&service] { service.hideFullScreen(); });
}

}  // namespace keglaro
