// The game's own advertising service: no ad network exists here, so banners and full-screen
// ads are house ads (pictures the asset generator makes, advertising the game's own modes and
// alleys), served with the events a network raises, in the order it raises them:
//   load:  loaded, or failed to load (with a message), a moment after the request;
//   show:  opened; a tap on the ad then leaving the application; closing it closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kg {
class Scene;
class GameObject;
}  // namespace kg

namespace keglaro {

/// What an ad request carries.
struct AdRequest {
  std::vector<std::string> keywords;
  bool tagForChildDirectedTreatment = false;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& AddKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
  }
  AdRequestBuilder& TagForChildDirectedTreatment(bool on) {
    request_.tagForChildDirectedTreatment = on;
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

/// The arguments of an ad event: the service's message for a failure, empty otherwise.
struct AdEventArgs {
  std::string Message;
};
class AdHandle;
using AdEventHandler = std::function<void(AdHandle* sender, const AdEventArgs& args)>;

enum class AdSize { Banner };
enum class AdPosition { Bottom };

/// The ad network's ids in their forms: "ACCOUNT~0123456789" (application), "ACCOUNT/0123456789"
/// (an ad unit).
bool isApplicationId(const std::string& id);
bool isAdUnitId(const std::string& id);

class BannerView;

/// The service for one scene: which picture is next, and the events still to come. The ad
/// component owns it.
class HouseAds {
 public:
  /// Seconds (real time) between a load request and its loaded or failed event.
  static constexpr float kLoadSeconds = 0.25f;
  /// Canvas units of the banner strip's height.
  static constexpr int kBannerHeight = 100;
  /// The banner strip and the full-screen slot in the game scene.
  static constexpr const char* kBannerPlace = "Canvas/BannerAdPlace";
  static constexpr const char* kFullScreenPlace = "Canvas/HouseAdFull";

  /// `bannerUnit` and `interstitialUnit` are the ad units this game's house ads fill.
  HouseAds(kg::Scene& scene, std::string bannerUnit, std::string interstitialUnit);

  static void SetiOSAppPauseOnBackground(bool on) { pauseOnBackground_ = on; }
  static bool pauseOnBackground() { return pauseOnBackground_; }
  /// Starts the service with the application id; a malformed one is logged and no ad loads.
  void Initialize(const std::string& appId);

  /// Delivers the events that are due (the ad component calls this every frame).
  void update(float realNow);
  kg::Scene& scene() const { return *scene_; }

  // For the ads.
  struct Pending {
    std::weak_ptr<bool> alive;
    float due = 0;
    std::function<void()> deliver;
  };
  void later(const std::shared_ptr<bool>& alive, float delay, std::function<void()> deliver);
  float now() const { return now_; }
  bool initialized() const { return initialized_; }
  const std::string& bannerUnit() const { return bannerUnit_; }
  const std::string& interstitialUnit() const { return interstitialUnit_; }
  /// The next banner or full-screen picture in rotation; empty when none exist.
  std::string nextBannerPicture();
  std::string nextFullScreenPicture();
  /// Shows a full-screen picture in the slot; `onTap` and `onClose` for its controls.
  void showFullScreen(const std::string& picture, std::function<void()> onTap, std::function<void()> onClose);
  void hideFullScreen();
  bool fullScreenShowing() const;
  /// Writes the event to the state file's event log (kind "ad").
  void record(const std::string& what) const;

  /// The banner on screen (the strip's tap goes to it); set by the banner itself.
  BannerView* currentBanner = nullptr;

 private:
  void wireControls();
  static bool pauseOnBackground_;
  kg::Scene* scene_;
  bool initialized_ = false;
  std::string bannerUnit_, interstitialUnit_;
  float now_ = 0;
  int nextBanner_ = 0;
  int nextFull_ = 0;
  std::vector<Pending> pending_;
  std::function<void()> onTap_, onClose_;
  bool controlsWired_ = false;
};

/// Every ad: the five events and the handle's life.
class AdHandle {
 public:
  virtual ~AdHandle();
  AdEventHandler OnAdLoaded, OnAdFailedToLoad, OnAdOpening, OnAdClosed, OnAdLeavingApplication;
  bool destroyed() const { return !*alive_; }
  virtual void Destroy();

 protected:
  explicit AdHandle(HouseAds* service, std::string adUnitId);
  void raise(const AdEventHandler& handler, const std::string& name, const std::string& message = {});
  HouseAds* service_;
  std::string adUnitId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// The banner: shown in the strip at the bottom once loaded; a tap on it opens, leaves and
/// closes, as a tapped network banner does.
class BannerView : public AdHandle {
 public:
  BannerView(HouseAds* service, std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView() override;
  void LoadAd(const AdRequest& request);
  void Destroy() override;
  bool shown() const { return !picture_.empty(); }
  const std::string& picture() const { return picture_; }
  void tapped();

 private:
  std::string picture_;
};

/// The full-screen ad: loaded in the background, shown on request over everything, closed
/// with its close button; a tap on its picture leaves the application and closes it.
class InterstitialAd : public AdHandle {
 public:
  InterstitialAd(HouseAds* service, std::string adUnitId);
  ~InterstitialAd() override;
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_ && !destroyed(); }
  void Show();
  void Destroy() override;
  bool showing() const { return showing_; }

 private:
  void close(bool leftApplication);
  std::string picture_;
  bool loaded_ = false;
  bool showing_ = false;
};

/// The fallback service: its own default full-screen ad, with no events.
void showDefaultFullScreenAd(HouseAds& service);

}  // namespace keglaro
