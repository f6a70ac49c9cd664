/*
 * On start, one routine finds the panel's objects, hides them and, from the second start of the
 * game, launches a second routine that makes two requests in turn: a text reply, then the picture
 * named by the reply's first field. Each wait is a co_await, and the requests, fields and texture
 * handle stay in members between steps. Only when the picture has arrived is the current screen
 * checked. Showing the panel then saves the clock's scale and sets promoActive, and
 * onClickMoreGamesClose relies on both to undo it.
 */
#include "services/newGamePromo.h"

#include <cstdlib>

#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Graphic.h"

#ifndef KEGLARO_PROMO_BASE_URL
#define KEGLARO_PROMO_BASE_URL ""
#endif

namespace keglaro {

bool newGamePromo::promoActive = false;
kg::WebLimits newGamePromo::limits;

bool newGamePromo::parseReply(const std::string& reply, std::vector<std::string>& fields, std::string& picture,
                              std::string& error) {
  fields.clear();
  picture.clear();
  error.clear();
  if (reply.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return false;
  std::size_t start = 0;
  // Empty fields are kept: "a,,b" gives "a", "" and "b", and "a," gives "a" and "". At least one
  // field is pushed, so fields[0] below exists.
  while (true) {
    const std::size_t comma = reply.find(',', start);
    fields.push_back(reply.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  picture = kg::checkWebAddress(fields[0], error);
  return true;
}

std::string newGamePromo::baseAddress() {
  // A variable that is set but empty still wins over the build setting, because getenv then
  // returns a pointer to an empty string and not null. That turns the promotion off.
  if (const char* env = std::getenv("KEGLARO_PROMO_URL")) return env;
  return KEGLARO_PROMO_BASE_URL;
}

namespace {
// The wait for a request, made outside the routine: a lambda with captures written inside a
// co_await expression is destroyed twice by this compiler (GCC 12).
kg::WaitUntil untilDone(std::shared_ptr<kg::WebRequest> request) {
  // The capture holds its own share of the request, so the request lives as long as the wait that
  // polls it.
  return kg::WaitUntil{[request] { return request->isDone(); }};
}
}  // namespace

bool newGamePromo::mayShowOn(const std::string& screen, bool gamePaused) {
  static const char* const kMenus[] = {"MainMenu", "ModeSelect", "EnterName", "About",
                                       "Stats",    "HighScores", "Settings",  "ChangeAlley"};
  if (gamePaused) return false;
  for (const char* menu : kMenus)
    if (screen == menu) return true;
  return false;
}

newGamePromo::~newGamePromo() {
  // Handle 0 stands for no texture, the state until a picture has been shown.
  if (texture_) kg::destroyRuntimeTexture(texture_);
}

void newGamePromo::onStart() { startRoutine(newGamePromoInit()); }

kg::Routine newGamePromo::newGamePromoInit() {
  kg::Scene& s = scene();
  // These members are null until this routine runs, which the tests in onClickMoreGamesClose allow
  // for.
  MoreGamesLoading = &s.find("Canvas/MoreGames/Loading");
  MoreGamesRoundLoading = &s.find("Canvas/MoreGames/Loading/Round");
  MoreGamesErrorLoading = &s.find("Canvas/MoreGames/Loading/ErrorText");
  MoreGamesUiParent = &s.find("Canvas/MoreGames/BGBlack");
  MoreGamesImageComp = &s.find("Canvas/MoreGames/BGBlack/ImagePlace/Image").requireComponent<kg::RawImage>();
  goToMoreGamesStoreBtn = &s.find("Canvas/MoreGames/GoToMoreGamesStore");

  MoreGamesLoading->setActive(false);
  MoreGamesErrorLoading->setActive(false);
  MoreGamesUiParent->setActive(false);
  goToMoreGamesStoreBtn->setActive(false);

  // The start counter is read only after this wait, so a change made to it earlier in the frame
  // still counts.
  co_await kg::WaitEndOfFrame{};
  if (mainScript::startupCounter > 1) startRoutine(loadNewGamePromoWwwImage());
}

// Shared exit for both requests. It leaves the clock and promoActive alone, since each call comes
// before the panel has taken them.
void newGamePromo::failed(const std::string& what) {
  kg::logWarning("new-game promotion: " + what + "; no panel this time");
  MoreGamesErrorLoading->setActive(true);
  MoreGamesRoundLoading->setActive(false);
  fetching_ = false;
}

kg::Routine newGamePromo::loadNewGamePromoWwwImage() {
  std::string base = baseAddress();
  if (base.empty()) {
    kg::logInfo("new-game promotion: no promotion server is set");
    co_return;
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  fetching_ = true;
  // kRequestPath begins with a slash, so trailing ones are stripped from the base first: "host//"
  // becomes "host" and the join has a single slash.
  const std::string address = base + kRequestPath + std::to_string(mainScript::THIS_GAME_ID);
  // A copy, so that the size cap set for this request does not change the shared static limits,
  // from which the picture request makes its own copy.
  kg::WebLimits replyLimits = limits;
  replyLimits.maxBytes = kMaxReplyBytes;
  wwwMoreGamesData = kg::WebRequest::get(address, kg::WebRequest::Kind::Text, replyLimits);
  co_await untilDone(wwwMoreGamesData);
  if (wwwMoreGamesData->failed()) {
    failed("the request to " + wwwMoreGamesData->url() + " failed: " + wwwMoreGamesData->error());
    co_return;
  }

  std::string pictureAddress, why;
  if (!parseReply(wwwMoreGamesData->text(), MoreGamesDataArray, pictureAddress, why)) {
    kg::logInfo("new-game promotion: nothing to promote");
    fetching_ = false;
    onClickMoreGamesClose();
    co_return;
  }
  if (pictureAddress.empty()) {
    failed("the reply names no picture to fetch (" + why + ")");
    co_return;
  }
  kg::WebLimits pictureLimits = limits;
  pictureLimits.maxBytes = kMaxPictureBytes;
  wwwMoreGamesImg = kg::WebRequest::get(pictureAddress, kg::WebRequest::Kind::Picture, pictureLimits);
  co_await untilDone(wwwMoreGamesImg);
  if (wwwMoreGamesImg->failed()) {
    failed("the picture " + wwwMoreGamesImg->url() + " failed: " + wwwMoreGamesImg->error());
    co_return;
  }
  // Cleared before the screen check, so fetching() also turns false when the panel is then
  // refused.
  fetching_ = false;

  mainScript* controller = nullptr;
  if (kg::GameObject* ball = scene().tryFind("ball")) controller = ball->getComponent<mainScript>();
  const bool paused = controller && controller->bGamePaused;
  // Tested after the downloads because the player may have left the menus while they ran. A
  // refusal ends the routine without touching the clock.
  if (!mayShowOn(mainScript::curScreen, paused)) {
    kg::logInfo("new-game promotion: not shown over '" + mainScript::curScreen + "'" + (paused ? " (paused)" : ""));
    co_return;
  }

  kg::Clock& clock = *scene().services().clock;
  promoActive = true;
  // The scale must be saved before it is zeroed: a game running at 1.0 is stopped at 0 and gets
  // 1.0 back on closing. Saved afterwards, it would be restored as 0 and stay frozen.
  timeScaleBefore_ = clock.timeScale();
  clock.setTimeScale(0.0f);
  MoreGamesLoading->setActive(false);
  MoreGamesUiParent->setActive(true);
  const kg::DecodedImage& picture = wwwMoreGamesImg->picture();
  // The old handle is released before it is overwritten, as texture_ is what the destructor uses
  // to free it.
  if (texture_) kg::destroyRuntimeTexture(texture_);
  texture_ = kg::createPictureTexture(picture.width, picture.height, picture.rgba.data());
  MoreGamesImageComp->textureHandle = texture_;
  kg::logInfo("new-game promotion: showing " + pictureAddress);
}

void newGamePromo::onClickMoreGamesClose() {
  if (MoreGamesLoading) MoreGamesLoading->setActive(false);
  if (MoreGamesUiParent) MoreGamesUiParent->setActive(false);
  if (goToMoreGamesStoreBtn) goToMoreGamesStoreBtn->setActive(false);
  // Give back the time scale the panel took (a blank reply, with no panel up, leaves it alone:
  // the game may be paused behind the menus).
  if (promoActive) scene().services().clock->setTimeScale(timeScaleBefore_);
  // Clearing the flag makes a second close leave the clock alone, so it cannot write an outdated
  // scale over a newer one.
  promoActive = false;
}

void newGamePromo::onClickMoreGamesImage() { onClickMoreGamesClose(); }
void newGamePromo::onClickGMGBtn() {}
void newGamePromo::goToMoreGamesStore() {}

void registerNewGamePromo() {
  kg::registerType<newGamePromo>("newGamePromo")
      .op("onClickMoreGamesClose", &newGamePromo::onClickMoreGamesClose)
      .op("onClickMoreGamesImage", &newGamePromo::onClickMoreGamesImage)
      .op("onClickGMGBtn", &newGamePromo::onClickGMGBtn)
      .op("goToMoreGamesStore", &newGamePromo::goToMoreGamesStore);
}

}  // namespace keglaro
