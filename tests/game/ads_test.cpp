// The ad placements on the house-ad service: the banner strip on the menus and its
// displacement of the widgets, the full-screen ad's requests, showing and events.
#include <gtest/gtest.h>

#include "platform/core/EventLog.h"
#include "platform/ui/Graphic.h"
#include "services/adMobScript.h"
#include "support/GameFixture.h"

namespace {

std::vector<std::string> adEvents(kgtest::Game& game) {
  std::vector<std::string> out;
  for (const auto& e : game.app().events().ofKind("ad")) out.push_back(e.text);
  return out;
}

keglaro::adMobScript& ads(kgtest::Game& game) {
  return game.scene().find("AdMob").requireComponent<keglaro::adMobScript>();
}

TEST(Ads, TheBannerShowsAtTheBottomOnTheMenusAndMakesRoomForTheWidgets) {
  kgtest::Game game({540, 960});
  game.run(0.6f);
  kg::GameObject& strip = game.scene().find("Canvas/BannerAdPlace");
  kg::GameObject& ad = game.scene().find("Canvas/BannerAdPlace/Ad");
  ASSERT_TRUE(strip.activeSelf());
  EXPECT_TRUE(ad.activeSelf());
  EXPECT_EQ(ad.requireComponent<kg::Image>().sprite.rfind("Textures/HouseAds/banner", 0), 0u);
  // At the bottom edge, as high as the widgets move up.
  EXPECT_FLOAT_EQ(strip.rectTransform()->anchorMin.y, 0.0f);
  EXPECT_FLOAT_EQ(strip.rectTransform()->pivot.y, 0.0f);
  EXPECT_FLOAT_EQ(strip.rectTransform()->sizeDelta.y, static_cast<float>(keglaro::HouseAds::kBannerHeight));
  EXPECT_EQ(keglaro::mainScript::adDisplacement, keglaro::HouseAds::kBannerHeight);
  EXPECT_EQ(adEvents(game), (std::vector<std::string>{"interstitialLoaded", "bannerLoaded"}));

  // A match: no banner, no displacement, the loaded full-screen ad kept (no second request).
  kgtest::startMatch(game);
  EXPECT_EQ(keglaro::mainScript::adDisplacement, 0);
  EXPECT_FALSE(strip.activeSelf());
  EXPECT_TRUE(ads(game).banner()->destroyed());
  EXPECT_TRUE(ads(game).isInterstitialRequested()) << testing::PrintToString(adEvents(game));

  // Back to the menu twice: each return replaces the banner, so only one is ever up.
  game.call("quitToMainMenu");
  game.run(0.1f);
  game.call("quitToMainMenu");
  game.run(0.6f);
  EXPECT_EQ(keglaro::mainScript::adDisplacement, keglaro::HouseAds::kBannerHeight);
  EXPECT_TRUE(strip.activeSelf());
  EXPECT_FALSE(ads(game).banner()->destroyed());
  EXPECT_EQ(adEvents(game), (std::vector<std::string>{"interstitialLoaded", "bannerLoaded", "bannerLoaded"}));
}

TEST(Ads, TheFullScreenAdOpensClosesAndComesAtMostOncePerDelay) {
  kgtest::Game game;
  game.run(0.6f);
  keglaro::adMobScript& a = ads(game);
  std::vector<std::string> lines;
  kg::setLogSink([&](kg::LogLevel, std::string_view m) { lines.emplace_back(m); });
  a.ADMOB_DEBUG = true;
  a.minDelayBetweenAds = 5;

  ASSERT_TRUE(a.fullScreenAd()->IsLoaded());
  a.ShowInterstitialAD();
  kg::GameObject& slot = game.scene().find("Canvas/HouseAdFull");
  EXPECT_TRUE(slot.activeSelf());
  EXPECT_FALSE(a.isInterstitialRequested());
  game.play("0.1 tap Canvas/HouseAdFull/CloseBtn\n");
  game.run(0.3f);
  EXPECT_FALSE(slot.activeSelf());

  // Too soon: nothing.
  a.ShowInterstitialAD();
  EXPECT_FALSE(slot.activeSelf());

  // After the delay, with no ad loaded: the fallback service's own, and a new request.
  game.run(a.minDelayBetweenAds);
  a.ShowInterstitialAD();
  EXPECT_TRUE(slot.activeSelf());
  EXPECT_TRUE(a.isInterstitialRequested());
  game.play("0.1 tap Canvas/HouseAdFull/Picture\n");
  game.run(0.5f);
  EXPECT_FALSE(slot.activeSelf());

  // Shown again once loaded; a tap on its picture leaves the application, then closes it.
  game.run(a.minDelayBetweenAds);
  a.ShowInterstitialAD();
  game.play("0.1 tap Canvas/HouseAdFull/Picture\n");
  game.run(0.3f);
  kg::setLogSink({});

  const std::vector<std::string> expected = {
      "interstitialLoaded", "bannerLoaded", "interstitialOpened", "interstitialClosed", "defaultFullScreenShown",
      "interstitialLoaded", "interstitialOpened", "interstitialLeftApplication", "interstitialClosed"};
  EXPECT_EQ(adEvents(game), expected);
  const std::vector<std::string> wanted = {
      "HandleInterstitialOpened event received", "HandleInterstitialClosed event received",
      "HandleInterstitialLoaded event received.", "HandleInterstitialOpened event received",
      "HandleInterstitialLeftApplication event received", "HandleInterstitialClosed event received"};
  std::vector<std::string> handled;
  for (const std::string& l : lines)
    if (l.rfind("Handle", 0) == 0) handled.push_back(l);
  EXPECT_EQ(handled, wanted);
}

TEST(Ads, ABannerTapOpensLeavesAndClosesAndFailuresCarryTheirMessage) {
  kgtest::Game game;
  game.run(0.6f);
  keglaro::adMobScript& a = ads(game);
  std::vector<std::string> lines;
  kg::setLogSink([&](kg::LogLevel, std::string_view m) { lines.emplace_back(m); });
  a.ADMOB_DEBUG = true;
  game.play("0.1 tap Canvas/BannerAdPlace/Ad\n");
  game.run(0.3f);
  kg::setLogSink({});
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"HandleAdOpened event received", "HandleAdLeftApplication event received",
                                            "HandleAdClosed event received"}));

  // A banner for an ad unit the service has no ads for fails with the service's message and
  // leaves the strip empty.
  keglaro::HouseAds& service = *a.service();
  keglaro::BannerView other(&service, "someone-else/1234567890", keglaro::AdSize::Banner, keglaro::AdPosition::Bottom);
  std::string message;
  other.OnAdFailedToLoad = [&](keglaro::AdHandle*, const keglaro::AdEventArgs& e) { message = e.Message; };
  other.LoadAd(keglaro::AdRequestBuilder().AddKeyword("game").Build());
  game.run(0.5f);
  EXPECT_EQ(message, "no house ads for the ad unit 'someone-else/1234567890'");
  EXPECT_FALSE(other.shown());
}

TEST(Ads, IdsHaveTheNetworksForms) {
  EXPECT_TRUE(keglaro::isApplicationId(keglaro::adMobScript::applicationId()));
  EXPECT_TRUE(keglaro::isAdUnitId(keglaro::adMobScript::bannerAdUnitId()));
  EXPECT_TRUE(keglaro::isAdUnitId(keglaro::adMobScript::interstitialAdUnitId()));
  for (const char* bad : {"", "~1234567890", "abc~123", "abc/12345678901", "a b/1234567890", "abc~1234567890x"}) {
    EXPECT_FALSE(keglaro::isApplicationId(bad) || keglaro::isAdUnitId(bad)) << bad;
  }
}

}  // namespace
