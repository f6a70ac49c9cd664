// The three aids of the Settings screen for players who need them: a colour-blind-safe palette,
// reduced motion and larger text. Each is stored, read at start and applied as soon as it is
// switched; all three off is the game's usual look.
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {
class GameObject;
class Image;
class Text;
}  // namespace kg

namespace keglaro {

/// On the scene object "accessibility". The switches are shared so the widgets, the screen shell,
/// the camera and the banner read them where they move.
class accessibilityOptions : public kg::Component {
 public:
  /// Scorecard marks and the standing-pin display by shape and in blue and orange.
  static bool colourBlindPalette;
  /// No camera drift or glide, no bounce, swing, blink, pulse or slide; screens change at once.
  static bool reducedMotion;
  /// Interface texts `kLargeTextScale` times their size, or less where the larger size would not
  /// fit the text's box.
  static bool largeText;

  static constexpr float kLargeTextScale = 1.25f;

  // Colour-blind-safe colours (the Okabe-Ito set).
  static inline const kg::Vec4 kBlue{0.0f, 0.447f, 0.698f, 1.0f};
  static inline const kg::Vec4 kSkyBlue{0.337f, 0.706f, 0.914f, 1.0f};
  static inline const kg::Vec4 kOrange{0.902f, 0.624f, 0.0f, 1.0f};

  accessibilityOptions() = default;
  ~accessibilityOptions() override;

  void setColourBlindPalette(bool on);
  void setReducedMotion(bool on);
  void setLargeText(bool on);

  /// An interface value eased towards its target (`kg::smoothDamp`), or put there at once with
  /// the velocity cleared under reduced motion.
  static float ease(float current, float target, float& velocity, float smoothTime, float dt);

  /// The size a text drawn at `baseSize` takes with larger text: the larger size, stepped down
  /// until the text's estimated layout fits its box (or is no bigger than at `baseSize`).
  static float largeSizeFor(const kg::Text& text, float baseSize);
  /// The text's base size (as designed, or as its owner last set it) while larger text has it.
  float baseSizeOf(const kg::Text& text) const;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

 private:
  struct SizedText {
    float base = 0;
    float applied = 0;
    float fitted = 0;  // the size this text alone would take
    std::string text;
    kg::Vec2 box{0.0f};
  };
  struct PinLook {
    kg::Image* image = nullptr;
    std::string sprite;
    kg::Vec4 color{1.0f};
    kg::Vec2 size{0.0f};
  };

  void applyPalette();
  void styleScorecard();
  void growTexts();
  void restoreTexts();

  kg::GameObject* canvas_ = nullptr;
  std::array<PinLook, 10> pins_{};
  std::array<kg::GameObject*, 10> spots_{};  // the rings that mark fallen pins' places
  std::array<kg::Text*, 21> marks_{};
  std::array<kg::Image*, 21> markBoxes_{};
  kg::Vec4 markColor_{1.0f}, markBoxColor_{1.0f};
  std::unordered_map<kg::Text*, SizedText> texts_;
};

void registerAccessibilityOptions();

}  // namespace keglaro
