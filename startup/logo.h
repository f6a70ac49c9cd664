// The start-up scene's driver: the logo fades in from black and grows slowly, the ring spins,
// the bar follows the background load of the game scene, and when it is full the logo fades
// back to black and the game scene takes over.
#pragma once

#include <memory>

#include "platform/scene/Component.h"

namespace kg {
class Transform;
class RectTransform;
class Image;
class CanvasGroup;
class SceneLoadOperation;
}  // namespace kg

namespace keglaro {

class logo : public kg::Component {
 public:
  /// The scene the start-up scene hands over to.
  static constexpr const char* kGameScene = "1";

  void onStart() override;
  void onFrame() override;

  void startLoading();
  void loadLevelActivate();
  void loadLevelInvoke();
  void activateLoadedScene();

  // Read by the tests.
  bool isLoading() const { return loading; }
  float smoothedProgress() const { return loadingSmoothValue; }
  float animValue() const { return logoAnimValue; }
  const kg::SceneLoadOperation* loadOperation() const { return asyncLoading.get(); }

 private:
  bool loading = false;
  kg::Transform* loadingRoundObjTransform = nullptr;
  kg::Image* loadingProgressImageComponenet = nullptr;
  std::shared_ptr<kg::SceneLoadOperation> asyncLoading;
  float loadingSmoothVel = 0;
  float loadingSmoothValue = 0;
  kg::RectTransform* logoRectTransform = nullptr;
  kg::CanvasGroup* blackFadeCanvasGroupComp = nullptr;
  float logoAnimValue = 0;
  float logoAnimVel = 0;
  float logoAnimTarget = 1;
  float logoAnimTime = 0.6f;
  bool logoAnimScale = true;
  float logoScaleExtraVal = 0;
};

/// Registers "logo" with its operations.
void registerLogo();

}  // namespace keglaro
