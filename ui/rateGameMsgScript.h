// The rate-the-game prompt: an overlay of its own over the main menu, at most once a run, from
// the third start of the game on, until the player agrees for this version.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {
class GameObject;
class RectTransform;
class CanvasGroup;
}  // namespace kg

namespace keglaro {

class rateGameMsgScript : public kg::Component {
 public:
  kg::GameObject* bgGameObj = nullptr;             // "BG": the prompt is visible exactly while it is on
  kg::RectTransform* msgRectTransform = nullptr;   // "BG/Box", the box that pops up
  kg::CanvasGroup* bgCanvasGroupComponent = nullptr;
  kg::Vec3 tempAnimScaleVal{0.0f};
  float animValue = 0, animTarget = 0, animVel = 0;
  float animTime = 0.15f;
  bool alreadyAskedToRate = false;

  /// Shows the prompt if it is due.
  void askToRate();
  void showMessage();
  /// The decline button: the prompt shrinks away; it comes again in a later run.
  void hideMessage();
  /// The agree button: remembered for this version, and the store page opens.
  void callbackRateGame();
  void goToRateThisGame();
  /// Hides the prompt at once.
  void disableMessage();
  /// On screen and not on its way out.
  bool isOpen() const;

  void onCreate() override;
  void onFrame() override;
};

}  // namespace keglaro
