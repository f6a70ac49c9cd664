// The statistics screen's history panel: the figures of every recorded game (first-ball
// average, strikes, spares made, single pins, splits, open frames), the pins most often left
// standing on a rack diagram, the trend of the last scores, and the export of the history as a
// CSV file into the data folder. It sits on "Canvas/Stats/History"; its panel opens over the
// statistics and closes with them.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace keglaro {

class historyPanel : public kg::Component {
 public:
  void openPanel();
  void closePanel();
  /// Writes the CSV and says where (or that it failed) under the buttons.
  void exportHistory();
  void onDisable() override;

  bool panelOpen() const;
  /// The text shown for figure `row` (0-5), for tests.
  std::string figureText(int row) const;

 private:
  void fill();
};

}  // namespace keglaro
