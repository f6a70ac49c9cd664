/*
 * Reads the recorder's statistics and writes them into existing scene objects under "Panel": six
 * figure rows, a ten-pin rack coloured by how often each pin was left, and the score plot. Opening
 * the panel triggers the reading, so the figures are a snapshot of that moment and games recorded
 * later show after the next opening. The panel keeps no data of its own; its open state is the
 * active flag of the "Panel" object. Exporting goes through the same recorder and reports its
 * result in a text that the next opening clears.
 */
#include "ui/historyPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "storage/historyRecorder.h"
#include "ui/scorePlot.h"

namespace keglaro {

namespace {

std::string fixed1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Rounds to a whole percent and keeps the raw counts beside it: 7 of 12 is 58.33, shown as "58%
// (7/12)". With no chances it returns dashes, which also avoids dividing by zero.
std::string percent(int made, int chances) {
  if (chances <= 0) return "- -";
  return std::to_string(static_cast<int>(std::lround(100.0 * made / chances))) + "%  (" + std::to_string(made) +
         "/" + std::to_string(chances) + ")";
}

kg::Text& textAt(kg::GameObject& root, const std::string& path) { return root.child(path).requireComponent<kg::Text>(); }

}  // namespace

bool historyPanel::panelOpen() const { return gameObject().child("Panel").activeSelf(); }

void historyPanel::openPanel() {
  gameObject().child("Panel").setActive(true);
  gameObject().child("Panel/ExportText").requireComponent<kg::Text>().text.clear();
  fill();
}

void historyPanel::closePanel() { gameObject().child("Panel").setActive(false); }

// Without this the panel's own active flag would stay set, and it would be open again when the
// screen returns.
void historyPanel::onDisable() { closePanel(); }

std::string historyPanel::figureText(int row) const {
  return gameObject().child("Panel/Figures/Row" + std::to_string(row) + "/Value").requireComponent<kg::Text>().text;
}

void historyPanel::fill() {
  kg::GameObject& panel = gameObject().child("Panel");
  historyRecorder* recorder = historyRecorder::instance;
  const history::Statistics s = recorder != nullptr ? recorder->statistics() : history::Statistics{};
  const bool any = s.games > 0;
  const std::string values[6] = {
      any ? fixed1(s.firstBallAverage) : "- -",
      percent(s.strikes, s.firstBalls),
      percent(s.spares, s.spareChances),
      percent(s.singlePinSpares, s.singlePinChances),
      percent(s.splitsConverted, s.splitChances),
      any ? fixed1(s.openFramesPerGame()) : "- -",
  };
  for (int row = 0; row < 6; ++row) textAt(panel, "Figures/Row" + std::to_string(row) + "/Value").text = values[row];

  // Each pin's share of the leaves it stood in: dark when never left, red when always.
  for (int n = 0; n < 10; ++n) {
    kg::GameObject& pin = panel.child("Rack/Pin" + std::to_string(n + 1));
    const double share = s.leaves > 0 ? s.leftShare[n] : 0.0;
    // The share is doubled so that the usual low shares still differ in colour: 0.25 gives t =
    // 0.5, and 0.5 or more gives the full red.
    const float t = static_cast<float>(std::clamp(share * 2.0, 0.0, 1.0));
    pin.requireComponent<kg::Image>().color = kg::Vec4(0.18f + 0.77f * t, 0.22f + 0.1f * (1 - t), 0.42f - 0.25f * t, 1.0f);
    // The label shows the share itself, not the doubled value behind the colour.
    textAt(pin, "Share").text = s.leaves > 0 ? std::to_string(static_cast<int>(std::lround(share * 100))) + "%" : "";
  }
  panel.child("Plot").requireComponent<scorePlot>().show(s.recentScores, s.runningAverage);
  textAt(panel, "Games").text = any ? "FROM " + std::to_string(s.games) + (s.games == 1 ? " GAME" : " GAMES")
                                    : "PLAY A GAME TO SEE YOUR FIGURES HERE";
}

void historyPanel::exportHistory() {
  kg::Text& out = gameObject().child("Panel/ExportText").requireComponent<kg::Text>();
  historyRecorder* recorder = historyRecorder::instance;
  // An empty path stands for failure, whether there is no recorder or the export gave no file.
  const std::string path = recorder != nullptr ? recorder->exportCsv() : std::string();
  out.text = path.empty() ? "THE HISTORY COULD NOT BE SAVED" : "SAVED TO " + path;
}

}  // namespace keglaro
