#include "ui/accessibilityOptions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Utf8.h"
#include "storage/PrefKeys.h"

namespace keglaro {

bool accessibilityOptions::colourBlindPalette = false;
bool accessibilityOptions::reducedMotion = false;
bool accessibilityOptions::largeText = false;

namespace {

constexpr std::string_view kPinsDisplay = "Canvas/InGame/ScorecardParent/PinsDisplay/";
constexpr std::string_view kScorecard = "Canvas/InGame/ScorecardParent/Scorecard/";

// The palette's pin marks: a standing pin a filled disc, a fallen one's place a hollow ring.
constexpr std::string_view kStandingSprite = "Textures/UI/buttonRound";
constexpr float kPinMarkSize = 32.0f;

const kg::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const kg::Vec4 kInk{0.08f, 0.09f, 0.16f, 1.0f};

// The layout estimate used to fit larger texts: characters wider than the toolkit's mean (the
// bold capitals of the interface run about 0.7 em in the game's face), lines 1.2 em high, so a
// text that fits here fits as drawn.
constexpr float kBoldEm = 0.78f;
constexpr float kRegularEm = 0.62f;
// The lines a text is drawn in at its own size, counted with narrow characters: a text that
// might be drawn in one line counts as one, and then must still fit one line when larger.
constexpr float kDrawnBoldEm = 0.62f;
constexpr float kDrawnRegularEm = 0.5f;
constexpr float kLineEm = 1.2f;
constexpr int kFitSteps = 10;

struct Extent {
  float width = 0;   // the longest line unwrapped, or the longest word when wrapping
  float height = 0;  // all lines
  int lines = 0;
};

Extent estimate(const kg::Text& t, float size, float boxWidth, bool asDrawn = false) {
  const float em = asDrawn ? (t.bold ? kDrawnBoldEm : kDrawnRegularEm) : (t.bold ? kBoldEm : kRegularEm);
  const float charWidth = std::max(t.charWidthEm, em) * size;
  const bool wraps = t.wrap && boxWidth > 0.0f;
  const std::size_t perLine =
      wraps ? std::max<std::size_t>(1, static_cast<std::size_t>(boxWidth / charWidth)) : 0;
  std::size_t longest = 0;
  int lines = 0;
  std::string_view rest = t.text;
  while (true) {
    const std::size_t nl = rest.find('\n');
    const std::string_view para = rest.substr(0, nl);
    if (!wraps) {
      longest = std::max(longest, kg::utf8::length(para));
      ++lines;
    } else {
      // Greedy word wrap by character count.
      std::size_t used = 0;
      int paraLines = 1;
      std::size_t start = 0;
      while (start <= para.size()) {
        std::size_t end = para.find(' ', start);
        if (end == std::string_view::npos) end = para.size();
        const std::size_t word = kg::utf8::length(para.substr(start, end - start));
        longest = std::max(longest, word);
        if (used > 0 && used + 1 + word > perLine) {
          ++paraLines;
          used = word;
        } else {
          used += (used > 0 ? 1 : 0) + word;
        }
        start = end + 1;
      }
      lines += paraLines;
    }
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  return {static_cast<float>(longest) * charWidth, static_cast<float>(lines) * size * kLineEm * t.lineSpacing, lines};
}

void setSize(kg::GameObject& obj, kg::Vec2 size) { obj.requireRectTransform().sizeDelta = size; }

}  // namespace

accessibilityOptions::~accessibilityOptions() {
  // The switches belong to this run of the scene; the next scene reads its own store.
  colourBlindPalette = reducedMotion = largeText = false;
}

void accessibilityOptions::onCreate() {
  const kg::Prefs* prefs = scene().services().prefs;
  colourBlindPalette = prefs != nullptr && keys::read(*prefs, keys::colourBlindPalette);
  reducedMotion = prefs != nullptr && keys::read(*prefs, keys::reducedMotion);
  largeText = prefs != nullptr && keys::read(*prefs, keys::largeText);
}

void accessibilityOptions::onStart() {
  kg::Scene& s = scene();
  canvas_ = &s.find("Canvas");
  for (std::size_t pin = 0; pin < pins_.size(); ++pin) {
    const std::string n = std::to_string(pin);
    kg::GameObject& front = s.find(std::string(kPinsDisplay) + "Front" + n);
    PinLook& look = pins_[pin];
    look.image = &front.requireComponent<kg::Image>();
    look.sprite = look.image->sprite;
    look.color = look.image->color;
    look.size = front.requireRectTransform().sizeDelta;
    spots_[pin] = &s.find(std::string(kPinsDisplay) + "Spot" + n);
  }
  for (std::size_t box = 0; box < marks_.size(); ++box) {
    const std::string n = std::to_string(box);
    marks_[box] = &s.find(std::string(kScorecard) + "Score" + n).requireComponent<kg::Text>();
    markBoxes_[box] = &s.find(std::string(kScorecard) + "Box" + n).requireComponent<kg::Image>();
  }
  markColor_ = marks_[0]->color;
  markBoxColor_ = markBoxes_[0]->color;
  applyPalette();
  if (largeText) growTexts();
}

void accessibilityOptions::onFrame() {
  if (colourBlindPalette) styleScorecard();
  if (largeText) growTexts();
}

// ---- the switches ---------------------------------------------------------------------------

void accessibilityOptions::setColourBlindPalette(bool on) {
  // Showing the stored value (the Settings switch appearing) changes and writes nothing.
  if (on == colourBlindPalette) return;
  colourBlindPalette = on;
  if (kg::Prefs* prefs = scene().services().prefs) keys::write(*prefs, keys::colourBlindPalette, on);
  applyPalette();
}

void accessibilityOptions::setReducedMotion(bool on) {
  if (on == reducedMotion) return;
  reducedMotion = on;
  if (kg::Prefs* prefs = scene().services().prefs) keys::write(*prefs, keys::reducedMotion, on);
}

void accessibilityOptions::setLargeText(bool on) {
  if (on == largeText) return;
  largeText = on;
  if (kg::Prefs* prefs = scene().services().prefs) keys::write(*prefs, keys::largeText, on);
  if (on) {
    growTexts();
  } else {
    restoreTexts();
  }
}

float accessibilityOptions::ease(float current, float target, float& velocity, float smoothTime, float dt) {
  if (!reducedMotion) return kg::smoothDamp(current, target, velocity, smoothTime, dt);
  velocity = 0;
  return target;
}

// ---- the palette ----------------------------------------------------------------------------

void accessibilityOptions::applyPalette() {
  if (!canvas_) return;  // before start: onStart applies it
  for (std::size_t pin = 0; pin < pins_.size(); ++pin) {
    PinLook& look = pins_[pin];
    kg::GameObject& front = look.image->gameObject();
    if (colourBlindPalette) {
      look.image->sprite = std::string(kStandingSprite);
      look.image->color = kSkyBlue;
      setSize(front, {kPinMarkSize, kPinMarkSize});
    } else {
      look.image->sprite = look.sprite;
      look.image->color = look.color;
      setSize(front, look.size);
    }
    spots_[pin]->setActive(colourBlindPalette);
  }
  if (colourBlindPalette) {
    styleScorecard();
  } else {
    for (std::size_t box = 0; box < marks_.size(); ++box) {
      marks_[box]->color = markColor_;
      markBoxes_[box]->color = markBoxColor_;
    }
  }
}

void accessibilityOptions::styleScorecard() {
  // A strike a white cross on a dark blue box, a spare an ink stroke on an orange box: told
  // apart by the mark, the box and its lightness, not by hue alone.
  for (std::size_t box = 0; box < marks_.size(); ++box) {
    const std::string& mark = marks_[box]->text;
    if (mark == "X") {
      marks_[box]->color = kWhite;
      markBoxes_[box]->color = kBlue;
    } else if (mark == "/") {
      marks_[box]->color = kInk;
      markBoxes_[box]->color = kOrange;
    } else {
      marks_[box]->color = markColor_;
      markBoxes_[box]->color = markBoxColor_;
    }
  }
}

// ---- larger text ----------------------------------------------------------------------------

float accessibilityOptions::largeSizeFor(const kg::Text& text, float baseSize) {
  if (baseSize <= 0.0f) return baseSize;
  const float target = baseSize * kLargeTextScale;
  if (text.text.empty()) return target;
  const kg::RectTransform* rt = text.gameObject().rectTransform();
  if (!rt) return target;
  const kg::Rect box = rt->rect();
  // Never worse than as designed: a text already wider or taller than its box may stay so, no more.
  const Extent atBase = estimate(text, baseSize, box.width);
  const float roomWidth = std::max(box.width, atBase.width);
  // A text whose box follows its height (a layout element sizes it) may grow downwards.
  const bool boxFollows = text.gameObject().getComponent<kg::LayoutElement>() != nullptr;
  const float roomHeight = boxFollows ? std::numeric_limits<float>::max() : std::max(box.height, atBase.height);
  // A text that is cut at its edges by design need not fit across.
  const bool cut = text.clip && !text.wrap;
  // Nor may it break into more lines than it is drawn in now: a one-line caption stays one line.
  const int lines = estimate(text, baseSize, box.width, true).lines;
  for (int step = 0; step < kFitSteps; ++step) {
    const float size = target - (target - baseSize) * static_cast<float>(step) / kFitSteps;
    const Extent e = estimate(text, size, box.width);
    if ((cut || e.width <= roomWidth + 0.01f) && e.height <= roomHeight + 0.01f && e.lines <= lines) return size;
  }
  return baseSize;
}

float accessibilityOptions::baseSizeOf(const kg::Text& text) const {
  const auto it = texts_.find(const_cast<kg::Text*>(&text));
  if (it == texts_.end() || it->second.applied != text.fontSize) return text.fontSize;
  return it->second.base;
}

void accessibilityOptions::growTexts() {
  if (!canvas_) return;
  // Texts on screen only: one that appears later is sized when it does.
  const std::vector<kg::Text*> shown = canvas_->getComponentsInChildren<kg::Text>(false);
  bool changed = false;
  for (kg::Text* t : shown) {
    const kg::Rect box = t->gameObject().requireRectTransform().rect();
    const kg::Vec2 boxSize{box.width, box.height};
    auto [it, fresh] = texts_.try_emplace(t);
    SizedText& s = it->second;
    // A size set by the text's owner since (or a text met for the first time) is its new base.
    const bool rebased = fresh || t->fontSize != s.applied;
    if (rebased) s.base = t->fontSize;
    if (!rebased && s.text == t->text && s.box == boxSize) continue;
    s.text = t->text;
    s.box = boxSize;
    s.fitted = largeSizeFor(*t, s.base);
    changed = true;
  }
  if (!changed) return;
  // Texts of one list (the same size in boxes of one size under one parent's parent: the rows'
  // captions of a screen) keep one size, the smallest any of them fits at, so a list stays even.
  struct Group {
    const kg::Transform* list;
    float base, width, height;
    bool operator==(const Group&) const = default;
  };
  std::vector<std::pair<Group, float>> smallest;
  auto groupOf = [&](kg::Text* t) {
    const SizedText& s = texts_.at(t);
    const kg::Transform* parent = t->transform().parent();
    return Group{parent ? parent->parent() : nullptr, s.base, s.box.x, s.box.y};
  };
  for (kg::Text* t : shown) {
    const Group g = groupOf(t);
    const float fitted = texts_.at(t).fitted;
    auto it = std::find_if(smallest.begin(), smallest.end(), [&](const auto& e) { return e.first == g; });
    if (it == smallest.end()) {
      smallest.emplace_back(g, fitted);
    } else {
      it->second = std::min(it->second, fitted);
    }
  }
  for (kg::Text* t : shown) {
    const Group g = groupOf(t);
    SizedText& s = texts_.at(t);
    s.applied = std::find_if(smallest.begin(), smallest.end(), [&](const auto& e) { return e.first == g; })->second;
    t->fontSize = s.applied;
  }
}

void accessibilityOptions::restoreTexts() {
  for (auto& [text, s] : texts_) {
    if (text->fontSize == s.applied) text->fontSize = s.base;
  }
  texts_.clear();
}

void registerAccessibilityOptions() {
  using A = accessibilityOptions;
  kg::registerType<A>("accessibilityOptions")
      .op("setColourBlindPalette", &A::setColourBlindPalette)
      .op("setReducedMotion", &A::setReducedMotion)
      .op("setLargeText", &A::setLargeText)
      .staticField("colourBlindPalette", &A::colourBlindPalette)
      .staticField("reducedMotion", &A::reducedMotion)
      .staticField("largeText", &A::largeText);
}

}  // namespace keglaro
