/*
 * Drives the start-up scene by two means: onFrame eases the animation values every frame, while a
 * chain of timed calls moves the stages on. The chain runs from onStart to startLoading, which
 * starts the background load, then to the repeating loadLevelInvoke and last to
 * activateLoadedScene. The two meet in loadingSmoothValue, which onFrame writes and
 * loadLevelInvoke polls, and in logoAnimTarget, which loadLevelInvoke turns to 0 to start the
 * fade-out.
 */
#include "startup/logo.h"

#include <stdexcept>

#include "platform/core/Math.h"
#include "platform/resources/SceneLoad.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace keglaro {

void logo::onStart() {
  kg::Clock& clock = *scene().services().clock;
  clock.setTimeScale(1.0f);
  // The target of 60 frames a second is the window's own (it waits for it at every frame).
  kg::Scene& s = scene();
  loadingRoundObjTransform = &s.find("Canvas/Parent/LoadingGroup/LoadingRound").transform();
  loadingProgressImageComponenet =
      &s.find("Canvas/Parent/LoadingGroup/LoadingBack/LoadingProgress").requireComponent<kg::Image>();
  logoRectTransform = s.find("Canvas/Parent/Logo/").rectTransform();
  if (!logoRectTransform) throw kg::SceneError("'Canvas/Parent/Logo/' is not an interface element");
  blackFadeCanvasGroupComp = &s.find("Canvas/Parent/BlackFade").requireComponent<kg::CanvasGroup>();
  invoke("startLoading", 2.5f);
}

void logo::onFrame() {
  const float dt = scene().services().clock->deltaTime();
  kg::Vec3 scale = logoRectTransform->localScale();
  if (logoAnimScale) {
    // The size goes from 0.75 to 1.0 as logoAnimValue goes from 0 to 1; at 0.5 it is 0.875.
    scale.x = scale.y = 0.75f + logoAnimValue * 0.25f;
    logoRectTransform->setLocalScale(scale);
  }
  // Slow growth once the fade-in is nearly done, replacing the scale set above. With logoAnimValue
  // at 1, two seconds of it give 0.04 + 0.75 + 0.25 = 1.04.
  if (logoAnimValue > 0.97f) {
    logoScaleExtraVal += dt * 0.02f;
    scale.x = scale.y = logoScaleExtraVal + 0.75f + logoAnimValue * 0.25f;
    logoRectTransform->setLocalScale(scale);
  }
  blackFadeCanvasGroupComp->alpha = 1.0f - logoAnimValue;
  logoAnimValue = kg::smoothDamp(logoAnimValue, logoAnimTarget, logoAnimVel, logoAnimTime, dt);

  kg::Vec3 ring = loadingRoundObjTransform->localEulerAngles();
  ring.z -= 350.0f * dt;
  loadingRoundObjTransform->setLocalEulerAngles(ring);

  if (loading) {
    const float progress = asyncLoading ? asyncLoading->progress() : 0.0f;
    loadingSmoothValue = kg::smoothDamp(loadingSmoothValue, progress, loadingSmoothVel, 0.6f, dt);
    // The factor makes a smoothed value of 0.9 fill 0.999 of the bar. loadLevelInvoke uses the
    // same factor, so change both together.
    loadingProgressImageComponenet->fillAmount = loadingSmoothValue * 1.11f;
  }
}

void logo::startLoading() {
  loading = true;
  loadLevelActivate();
}

void logo::loadLevelActivate() {
  kg::SceneManager* scenes = scene().services().scenes;
  if (!scenes) throw std::logic_error("the start-up scene needs the application's scene loading");
  asyncLoading = scenes->loadSceneAsync(kGameScene);
  // Holds the loaded scene back until activateLoadedScene, so that the bar and the fade can finish
  // first.
  asyncLoading->allowSceneActivation = false;
  invokeRepeating("loadLevelInvoke", 0.1f, 0.05f);
}

void logo::loadLevelInvoke() {
  // Passes once the smoothed value reaches about 0.8991: 0.9 gives 0.999, while 0.89 gives 0.988
  // and waits for the next repeat.
  if (static_cast<double>(loadingSmoothValue) * 1.11 < 0.998) return;
  logoAnimTarget = 0;
  logoAnimTime = 0.2f;
  logoAnimScale = false;
  loading = false;
  scene().find("Canvas/Parent/LoadingGroup").setActive(false);
  // onFrame stops changing the smoothed value once loading is false, so without this the test
  // would pass at every repeat and queue the activation again.
  cancelInvoke("loadLevelInvoke");
  invoke("activateLoadedScene", 0.7f);
}

void logo::activateLoadedScene() {
  if (asyncLoading) asyncLoading->allowSceneActivation = true;
}

void registerLogo() {
  // The names passed to invoke, invokeRepeating and cancelInvoke above are those registered here,
  // so rename them together.
  kg::registerType<logo>("logo")
      .op("startLoading", &logo::startLoading)
      .op("loadLevelActivate", &logo::loadLevelActivate)
      .op("loadLevelInvoke", &logo::loadLevelInvoke)
      .op("activateLoadedScene", &logo::activateLoadedScene);
}

}  // namespace keglaro
