// The panel that promotes the maker's newest game over the menus ("Canvas/MoreGames"). From the
// second start of the game on it asks the promotion server which game to promote, downloads its
// picture in the background and, if the player is on the menus with no match paused when the
// picture arrives, shows it full-screen with the game's time stopped until it is closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/web/Web.h"

namespace kg {
class GameObject;
class RawImage;
}  // namespace kg

namespace keglaro {

class newGamePromo : public kg::Component {
 public:
  /// The panel is on screen; the back key then only closes it.
  static bool promoActive;

  /// Largest promotion reply and picture accepted, in bytes.
  static constexpr std::size_t kMaxReplyBytes = 4 * 1024;
  static constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
  /// The request's path after the server's base address, followed by the game's id.
  static constexpr const char* kRequestPath = "/gmg/vorp-promo.php?id=";

  /// The promotion server's base address: the environment's KEGLARO_PROMO_URL when set, else
  /// the build setting KEGLARO_PROMO_BASE_URL; empty means no promotion is fetched.
  static std::string baseAddress();
  /// The menu screens the panel may cover (never a match, its pause or its settings).
  static bool mayShowOn(const std::string& screen, bool gamePaused);
  /// Time-outs of both requests (the size caps above are applied on top).
  static kg::WebLimits limits;

  /// Reads a promotion reply: false for a blank one (nothing to promote). Otherwise `fields` are
  /// its comma-separated fields as received and `picture` the first one trimmed and checked,
  /// or empty with `error` saying why it cannot be fetched.
  static bool parseReply(const std::string& reply, std::vector<std::string>& fields, std::string& picture,
                         std::string& error);

  ~newGamePromo() override;
  void onStart() override;

  /// Hides the panel and gives the game back the time scale it had when the panel came up.
  void onClickMoreGamesClose();
  void onClickMoreGamesImage();
  void onClickGMGBtn();
  void goToMoreGamesStore();

  // Read by the tests.
  const std::vector<std::string>& dataArray() const { return MoreGamesDataArray; }
  bool fetching() const { return fetching_; }
  int pictureTexture() const { return texture_; }

 private:
  kg::Routine newGamePromoInit();
  kg::Routine loadNewGamePromoWwwImage();
  void failed(const std::string& what);

  std::shared_ptr<kg::WebRequest> wwwMoreGamesData;
  std::shared_ptr<kg::WebRequest> wwwMoreGamesImg;
  kg::GameObject* MoreGamesLoading = nullptr;
  kg::GameObject* MoreGamesRoundLoading = nullptr;
  kg::GameObject* MoreGamesErrorLoading = nullptr;
  kg::GameObject* MoreGamesUiParent = nullptr;
  kg::RawImage* MoreGamesImageComp = nullptr;
  kg::GameObject* goToMoreGamesStoreBtn = nullptr;
  std::vector<std::string> MoreGamesDataArray;
  bool comingFromMoreGamesBtn = false;

  float timeScaleBefore_ = 1.0f;  // restored when the panel closes
  bool fetching_ = false;
  int texture_ = 0;  // the picture's run-time texture
};

void registerNewGamePromo();

}  // namespace keglaro
