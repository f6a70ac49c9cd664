/*
 * Draws a line chart from a fixed pool of rectangles and texts that is built on the first show and
 * reused afterwards. Each show copies the newest scores and averages, then places the grid, axes,
 * segments, dots and labels, hiding the pool members it does not need. Positions run through
 * toPlot, which maps a game's index and value into the area inside the margins, measured from the
 * element's bottom-left corner. The stored scores must be set before any point is computed,
 * because their count determines the horizontal spacing. Nothing here follows a later resize; the
 * next show lays the chart out again.
 */
#include "ui/scorePlot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Graphic.h"

namespace keglaro {

namespace {

// Room around the plotting area, in canvas units: labels on the left and below, the title and
// the legend above.
constexpr float kLeft = 96, kRight = 24, kBottom = 64, kTop = 84;
const kg::Vec4 kAxis{0.85f, 0.87f, 0.95f, 1.0f};
const kg::Vec4 kGrid{1.0f, 1.0f, 1.0f, 0.14f};
const kg::Vec4 kScore{1.0f, 0.78f, 0.2f, 1.0f};
const kg::Vec4 kAverage{0.35f, 0.75f, 1.0f, 1.0f};
const kg::Vec4 kLabel{0.85f, 0.87f, 0.95f, 1.0f};

// Both anchors sit in the parent's bottom-left corner, so anchoredPosition uses the same
// coordinates that toPlot returns. The pivot chooses which point of the rectangle lands there.
kg::RectTransform& cornerRect(kg::GameObject& o, kg::Vec2 pivot) {
  kg::RectTransform& r = o.requireRectTransform();
  r.anchorMin = r.anchorMax = kg::Vec2(0, 0);
  r.pivot = pivot;
  return r;
}

kg::GameObject& bar(kg::Scene& scene, kg::GameObject& parent, const std::string& name, kg::Vec4 color) {
  kg::GameObject& o = scene.createObject(name, &parent, true);
  auto& img = o.addComponent<kg::Image>();
  img.color = color;
  img.raycastTarget = false;
  // The pivot is the middle of the left edge: a bar starts at its position, turns about that point
  // and spreads its thickness evenly to both sides.
  cornerRect(o, kg::Vec2(0, 0.5f));
  return o;
}

kg::Text& label(kg::Scene& scene, kg::GameObject& parent, const std::string& name, float size,
                kg::TextAlignment align, kg::Vec4 color, kg::Vec2 pivot) {
  kg::GameObject& o = scene.createObject(name, &parent, true);
  auto& t = o.addComponent<kg::Text>();
  t.fontSize = size;
  t.alignment = align;
  t.color = color;
  t.bold = true;
  t.wrap = false;
  kg::RectTransform& r = cornerRect(o, pivot);
  // The width is fixed at 300 and wrapping is off; the height follows the font, so size 30 gives
  // 42.
  r.sizeDelta = kg::Vec2(300, size * 1.4f);
  return t;
}

}  // namespace

kg::Vec2 scorePlot::plotSize() const {
  const kg::Rect r = gameObject().requireRectTransform().rect();
  // Each side is kept at 1 or more, since an element smaller than its margins would give a
  // negative size: a width of 100 less 96 and 24 is -20, taken as 1.
  return {std::max(1.0f, r.width - kLeft - kRight), std::max(1.0f, r.height - kBottom - kTop)};
}

// In a 480 by 252 plot with five games, index 1 and value 150 give x = 1/4 of 480 = 120 and y =
// half of 252 = 126, so the point is (216, 190) once the margins are added. A lone game is
// centred, which avoids dividing by n - 1 = 0. Values outside 0 to 300 are drawn on the nearest
// edge.
kg::Vec2 scorePlot::toPlot(float index, float value) const {
  const kg::Vec2 size = plotSize();
  const int n = static_cast<int>(scores_.size());
  const float x = n <= 1 ? size.x / 2 : index / static_cast<float>(n - 1) * size.x;
  const float y = std::clamp(value, 0.0f, kTopScore) / kTopScore * size.y;
  return {kLeft + x, kBottom + y};
}

// The index must be below pointCount(); at() throws std::out_of_range otherwise.
kg::Vec2 scorePlot::scorePoint(int k) const { return toPlot(static_cast<float>(k), static_cast<float>(scores_.at(k))); }
kg::Vec2 scorePlot::averagePoint(int k) const {
  return toPlot(static_cast<float>(k), static_cast<float>(average_.at(k)));
}

// Stretches a bar to the distance between the points and turns it about a; the factor converts
// radians to degrees. An offset of (30, 40) gives length 50 at about 53 degrees. It also switches
// the bar on, undoing an earlier hide.
void scorePlot::placeSegment(kg::GameObject* seg, kg::Vec2 a, kg::Vec2 b, float thickness) const {
  kg::RectTransform& r = seg->requireRectTransform();
  const kg::Vec2 d = b - a;
  r.anchoredPosition = a;
  r.sizeDelta = kg::Vec2(std::sqrt(d.x * d.x + d.y * d.y), thickness);
  r.setLocalEulerAngles(kg::Vec3(0, 0, std::atan2(d.y, d.x) * 57.29578f));
  seg->setActive(true);
}

// Creates the objects once, with room for kMaxPoints games; positions and most texts are left to
// show(). The grid has four lines and labels, a count that the loop in show() repeats.
void scorePlot::build() {
  built_ = true;
  kg::Scene& s = scene();
  kg::GameObject& self = gameObject();
  for (int k = 0; k < 4; ++k) {
    pools_.grid.push_back(&bar(s, self, "grid" + std::to_string(k), kGrid));
    pools_.yLabels.push_back(&label(s, self, "y" + std::to_string(k), 30, kg::TextAlignment::MiddleRight, kLabel,
                                    kg::Vec2(1, 0.5f)));
  }
  pools_.xAxis = &bar(s, self, "xAxis", kAxis);
  pools_.yAxis = &bar(s, self, "yAxis", kAxis);
  for (int k = 0; k < kMaxPoints; ++k) {
    pools_.averageSegments.push_back(&bar(s, self, "avg" + std::to_string(k), kAverage));
  }
  for (int k = 0; k < kMaxPoints; ++k) {
    pools_.scoreSegments.push_back(&bar(s, self, "seg" + std::to_string(k), kScore));
  }
  for (int k = 0; k < kMaxPoints; ++k) {
    kg::GameObject& dot = bar(s, self, "dot" + std::to_string(k), kScore);
    // A dot is centred on its point, unlike the line bars, which begin at theirs.
    dot.requireRectTransform().pivot = kg::Vec2(0.5f, 0.5f);
    pools_.dots.push_back(&dot);
  }
  pools_.firstGame = &label(s, self, "firstGame", 30, kg::TextAlignment::UpperLeft, kLabel, kg::Vec2(0, 1));
  pools_.lastGame = &label(s, self, "lastGame", 30, kg::TextAlignment::UpperRight, kLabel, kg::Vec2(1, 1));
  pools_.title = &label(s, self, "title", 34, kg::TextAlignment::MiddleLeft, kLabel, kg::Vec2(0, 0.5f));
  pools_.legendScore = &label(s, self, "legendScore", 30, kg::TextAlignment::MiddleRight, kScore, kg::Vec2(1, 0.5f));
  pools_.legendAverage =
      &label(s, self, "legendAverage", 30, kg::TextAlignment::MiddleRight, kAverage, kg::Vec2(1, 0.5f));
  pools_.empty = &label(s, self, "empty", 40, kg::TextAlignment::MiddleCenter, kLabel, kg::Vec2(0.5f, 0.5f));
}

void scorePlot::show(const std::vector<int>& scores, const std::vector<double>& average) {
  if (!built_) build();
  // Keeps the newest games: with 60 scores, from is 10 and entries 10 to 59 remain.
  const std::size_t from = scores.size() > kMaxPoints ? scores.size() - kMaxPoints : 0;
  scores_.assign(scores.begin() + static_cast<std::ptrdiff_t>(from), scores.end());
  average_.clear();
  for (std::size_t k = from; k < scores.size(); ++k) {
    // A missing average is replaced by the score itself, so both lists have equal length and
    // averagePoint works for each index that scorePoint accepts.
    average_.push_back(k < average.size() ? average[k] : static_cast<double>(scores[k]));
  }

  const kg::Vec2 size = plotSize();
  const kg::Rect whole = gameObject().requireRectTransform().rect();
  for (int k = 0; k < 4; ++k) {
    // The lines divide the height in thirds and are labelled in steps of 100, which matches toPlot
    // only while kTopScore is 300.
    const float y = kBottom + size.y * static_cast<float>(k) / 3.0f;
    placeSegment(pools_.grid[k], {kLeft, y}, {kLeft + size.x, y}, 2);
    pools_.yLabels[k]->text = std::to_string(k * 100);
    pools_.yLabels[k]->gameObject().requireRectTransform().anchoredPosition = kg::Vec2(kLeft - 14, y);
  }
  placeSegment(pools_.xAxis, {kLeft, kBottom}, {kLeft + size.x, kBottom}, 4);
  placeSegment(pools_.yAxis, {kLeft, kBottom}, {kLeft, kBottom + size.y}, 4);

  const int n = static_cast<int>(scores_.size());
  for (int k = 0; k < kMaxPoints; ++k) {
    // n points need n - 1 segments. The loop still runs over the whole pool, because an earlier
    // show with more games may have left later bars on.
    const bool segment = k + 1 < n;
    if (segment) {
      placeSegment(pools_.scoreSegments[k], scorePoint(k), scorePoint(k + 1), 5);
      placeSegment(pools_.averageSegments[k], averagePoint(k), averagePoint(k + 1), 4);
    } else {
      pools_.scoreSegments[k]->setActive(false);
      pools_.averageSegments[k]->setActive(false);
    }
    kg::GameObject* dot = pools_.dots[k];
    if (k < n) {
      kg::RectTransform& r = dot->requireRectTransform();
      r.anchoredPosition = scorePoint(k);
      // Dots shrink from 16 to 10 units above 25 games, where the points lie closer together.
      r.sizeDelta = kg::Vec2(n > 25 ? 10 : 16, n > 25 ? 10 : 16);
      dot->setActive(true);
    } else {
      dot->setActive(false);
    }
  }

  pools_.title->text = n == 1 ? "LAST GAME" : "LAST " + std::to_string(n) + " GAMES";
  pools_.title->gameObject().requireRectTransform().anchoredPosition = kg::Vec2(kLeft, whole.height - kTop / 2);
  pools_.legendScore->text = "SCORE";
  // The shift of 190 leaves room for "AVERAGE", which is right-aligned at the margin.
  pools_.legendScore->gameObject().requireRectTransform().anchoredPosition =
      kg::Vec2(whole.width - kRight - 190, whole.height - kTop / 2);
  pools_.legendAverage->text = "AVERAGE";
  pools_.legendAverage->gameObject().requireRectTransform().anchoredPosition =
      kg::Vec2(whole.width - kRight, whole.height - kTop / 2);
  pools_.firstGame->text = n > 1 ? "1" : "";
  pools_.firstGame->gameObject().requireRectTransform().anchoredPosition = kg::Vec2(kLeft, kBottom - 10);
  // The numbers count within the games shown, not the whole history: after 60 games the axis still
  // reads 1 to 50.
  pools_.lastGame->text = n > 1 ? std::to_string(n) : "";
  pools_.lastGame->gameObject().requireRectTransform().anchoredPosition = kg::Vec2(kLeft + size.x, kBottom - 10);
  pools_.empty->text = n == 0 ? "NO GAMES YET" : "";
  pools_.empty->gameObject().requireRectTransform().anchoredPosition =
      kg::Vec2(kLeft + size.x / 2, kBottom + size.y / 2);
  pools_.title->gameObject().setActive(n > 0);
  pools_.legendScore->gameObject().setActive(n > 0);
  // One game has a dot but no average segment, so the average's legend waits for a second.
  pools_.legendAverage->gameObject().setActive(n > 1);
}

// Axis labels are listed without checking that they are active; the other texts must be active in
// the hierarchy and not empty. Before the first show the list is empty, as the labels do not exist
// and the pointers are null.
std::vector<std::string> scorePlot::visibleTexts() const {
  std::vector<std::string> out;
  for (const kg::Text* t : pools_.yLabels) out.push_back(t->text);
  for (const kg::Text* t : {pools_.firstGame, pools_.lastGame, pools_.title, pools_.legendScore, pools_.legendAverage,
                            pools_.empty}) {
    if (t != nullptr && t->gameObject().activeInHierarchy() && !t->text.empty()) out.push_back(t->text);
  }
  return out;
}

}  // namespace keglaro
