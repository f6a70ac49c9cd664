// The term banner's component (strike, spare, double, turkey, gutter ball): a picture that
// springs in, holds, shrinks away and, for the four good terms, fires a particle burst.
#pragma once

#include <array>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {
class RectTransform;
class Image;
class ParticleSystem;
}  // namespace kg

namespace keglaro {

class termScript : public kg::Component {
 public:
  /// Term code of the banner to show: 0 strike, 1 spare, 2 double, 3 turkey, 4 gutter ball.
  static int termToShow;
  static constexpr int kGutterTerm = 4;

  kg::RectTransform* rectTransform = nullptr;
  kg::Image* uiImage = nullptr;
  /// One picture per term code.
  std::array<std::string, 5> termsTextures{"Textures/Terms/0", "Textures/Terms/1", "Textures/Terms/2",
                                           "Textures/Terms/3", "Textures/Terms/4"};
  /// The pictures' size in canvas units (their pixels at 100 pixels a world unit, times 100).
  kg::Vec2 termsTextureSize{1024.0f, 256.0f};
  kg::ParticleSystem* particleObjSystem = nullptr;
  int bounceEnd = 1;
  float bounceAccel = 0.6f;    // share of the previous step's change kept
  float bounceConvert = 0.4f;  // share of the remaining distance added each step
  float bounceActualSize = 0;
  float bounceSizeAdd = 0.01f;

  void onCreate() override;
  void onFrame() override;

  /// Shows the picture of termToShow, restarting the animation whatever its state.
  void showTerm();
  void bounce(int sizeEnd);
  void bounceInvoke();
  void zoomOutInvoke();
  void cancelInvokes();

 private:
  void findParts();
};

/// Registers termScript's timer targets and scene settings.
void registerTermScript();

}  // namespace keglaro
