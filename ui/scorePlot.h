// A line chart of the last scores and their running average, built from plain interface
// rectangles and texts inside the element it sits on (axes, grid lines at 0, 100, 200 and 300,
// a segment between each pair of points, the first and last game's numbers, a legend).
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {
class GameObject;
class Text;
}  // namespace kg

namespace keglaro {

class scorePlot : public kg::Component {
 public:
  static constexpr int kMaxPoints = 50;
  static constexpr float kTopScore = 300.0f;

  /// Shows these scores (oldest first) and their running average; at most the last kMaxPoints.
  void show(const std::vector<int>& scores, const std::vector<double>& average);

  /// Where point k of the scores (or of the average) sits, in the element's own canvas units
  /// from its bottom-left corner.
  kg::Vec2 scorePoint(int k) const;
  kg::Vec2 averagePoint(int k) const;
  int pointCount() const { return static_cast<int>(scores_.size()); }
  /// The texts shown, for tests: axis labels, legend, the empty notice when there is no game.
  std::vector<std::string> visibleTexts() const;

 private:
  struct Pools {
    std::vector<kg::GameObject*> scoreSegments, averageSegments, dots, grid;
    std::vector<kg::Text*> yLabels;
    kg::Text* firstGame = nullptr;
    kg::Text* lastGame = nullptr;
    kg::Text* title = nullptr;
    kg::Text* legendScore = nullptr;
    kg::Text* legendAverage = nullptr;
    kg::Text* empty = nullptr;
    kg::GameObject* xAxis = nullptr;
    kg::GameObject* yAxis = nullptr;
  };
  void build();
  kg::Vec2 plotSize() const;
  kg::Vec2 toPlot(float index, float value) const;
  void placeSegment(kg::GameObject* seg, kg::Vec2 a, kg::Vec2 b, float thickness) const;

  bool built_ = false;
  Pools pools_;
  std::vector<int> scores_;
  std::vector<double> average_;
};

}  // namespace keglaro
