/*
 * Estimates text layout, answers what the canvas groups above an element do to it, and cuts sliced
 * images into bands. Text sizes come from character counts and a mean character width, not from
 * font measurements. The group queries share forEachGroup(), which climbs from the element towards
 * the root.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Utf8.h"

namespace kg {

namespace {

constexpr float kLineHeightEm = 1.2f;

// Lines of one paragraph (no '\n') wrapped greedily at `perLine` characters; a word longer than
// a line is cut across lines.
int wrappedLines(std::string_view para, std::size_t perLine) {
  int lines = 1;
  std::size_t used = 0;
  std::size_t start = 0;
  while (start <= para.size()) {
    const std::size_t space = para.find(' ', start);
    const std::string_view word = para.substr(start, space == std::string_view::npos ? para.npos : space - start);
    std::size_t len = utf8::length(word);
    const std::size_t need = used == 0 ? len : used + 1 + len;
    if (need <= perLine) {
      used = need;
    } else {
      if (used > 0) ++lines;
      // perLine must be at least 1, or this loop would not end; lineCount() ensures it.
      while (len > perLine) {
        ++lines;
        len -= perLine;
      }
      used = len;
    }
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return lines;
}

template <class Fn>
void forEachParagraph(std::string_view text, Fn fn) {
  // A text ending in '\n' yields a last empty paragraph, which counts as a line, and an empty text
  // still yields one call.
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    fn(text.substr(start, nl == std::string_view::npos ? text.npos : nl - start));
    if (nl == std::string_view::npos) return;
    start = nl + 1;
  }
}

}  // namespace

int Text::lineCount() const {
  if (text.empty()) return 0;
  const RectTransform* rt = gameObject().rectTransform();
  const float width = rt ? rt->rect().width : 0.0f;
  const float charWidth = charWidthEm * fontSize;
  const bool wraps = wrap && width > 0.0f && charWidth > 0.0f;
  // At font size 20 and 0.55 em a character is 11 units wide, so a width of 100 holds 9. A
  // rectangle narrower than one character still gets 1.
  const std::size_t perLine = wraps ? std::max<std::size_t>(1, static_cast<std::size_t>(width / charWidth)) : 0;
  int lines = 0;
  forEachParagraph(text, [&](std::string_view para) { lines += wraps ? wrappedLines(para, perLine) : 1; });
  return lines;
}

float Text::preferredHeight() const {
  return static_cast<float>(lineCount()) * fontSize * kLineHeightEm * lineSpacing;
}

float Text::preferredWidth() const {
  std::size_t longest = 0;
  forEachParagraph(text, [&](std::string_view para) { longest = std::max(longest, utf8::length(para)); });
  return static_cast<float>(longest) * charWidthEm * fontSize;
}

namespace {

// Calls `fn` on each enabled group from `obj` upwards, stopping after one that ignores its parents.
template <class Fn>
void forEachGroup(const GameObject& obj, Fn fn) {
  for (const GameObject* o = &obj; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->enabled()) continue;
      // The group is applied before its ignoreParentGroups flag is tested, so it counts itself and
      // only the groups after it are left out.
      fn(*g);
      if (g->ignoreParentGroups) return;
    }
  }
}

}  // namespace

float effectiveAlpha(const GameObject& obj) {
  float a = 1.0f;
  forEachGroup(obj, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool groupsAllowInteraction(const GameObject& obj) {
  bool ok = true;
  forEachGroup(obj, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

bool groupsBlockRaycasts(const GameObject& obj) {
  bool ok = true;
  forEachGroup(obj, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
  return ok;
}

std::array<float, 4> sliceLines(float lo, float hi, float a, float b) {
  a = std::max(a, 0.0f);
  b = std::max(b, 0.0f);
  const float length = std::max(hi - lo, 0.0f);
  if (a + b > length && a + b > 0.0f) {
    // Borders of 15 and 5 on a length of 10 are scaled by 0.5 to 7.5 and 2.5, so both inner lines
    // fall at lo + 7.5.
    const float k = length / (a + b);
    a *= k;
    b *= k;
  }
  return {lo, lo + a, hi - b, hi};
}

}  // namespace kg
