/*
 * Publishes the running game's state as JSON sections each time a scene has loaded. connectGame
 * installs the hook, which looks up the controller and the replay and hands the application small
 * functions that build their section when called. Those functions keep plain pointers into the
 * scene, so they are good only as long as its objects live. The writers only read the game and
 * change nothing in it.
 */
#include "game/GameApp.h"

#include <nlohmann/json.hpp>

#include "game/KeyboardPlay.h"
#include "game/mainScript.h"
#include "presentation/instantReplay.h"
#include "storage/historyRecorder.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Transform.h"

namespace keglaro {

namespace {

nlohmann::json toJson(const kg::Value& v) {
  switch (kg::kindOf(v)) {
    case kg::ValueKind::Int: return std::get<int>(v);
    case kg::ValueKind::Float: return std::get<float>(v);
    case kg::ValueKind::Bool: return std::get<bool>(v);
    case kg::ValueKind::Text: return std::get<std::string>(v);
    case kg::ValueKind::None: break;
  }
  // A value of kind None becomes JSON null, so the field still appears under its name.
  return nullptr;
}

nlohmann::json vec3(kg::Vec3 v) { return {v.x, v.y, v.z}; }

// Most values come from the type's field table, so a field registered there shows up without a
// change here. The enum, the arrays and the score sheet are added by hand.
void writeState(const mainScript& m, nlohmann::json& out) {
  const kg::TypeInfo& type = *m.typeInfo();
  nlohmann::json fields = nlohmann::json::object();
  for (const auto& [name, field] : type.fields)
    if (!field.isStatic) fields[name] = toJson(field.get(&m));
  fields["gameMode"] = static_cast<int>(m.gameMode);
  fields["playerNames"] = m.playerNames;
  fields["fallenArray"] = m.fallenArray;
  out["controller"] = std::move(fields);

  nlohmann::json statics = nlohmann::json::object();
  for (const auto& [name, field] : type.fields)
    if (field.isStatic) statics[name] = toJson(field.get(nullptr));
  out["shared"] = std::move(statics);

  out["scoreSheet"] = {{"throwNumber", m.throwNumber},
                       {"throwNumForString", m.throwNumForString},
                       {"eachShotScoreArray", m.eachShotScoreArray},
                       {"eachShotScoreString", m.eachShotScoreString},
                       {"strikeSpareArray", m.strikeSpareArray},
                       {"runningTotalScoreArray", m.runningTotalScoreArray},
                       {"nextFrameToCalculate", m.nextFrameToCalculate},
                       {"nextFrameToCalculateShotNum", m.nextFrameToCalculateShotNum},
                       {"lastTurkeyHappened", m.lastTurkeyHappened}};
  out["highScores"] = {{"names", m.highscoresNamesArray}, {"scores", m.highscoresArray}};
  if (m.thisTransform) out["ball"] = {{"position", vec3(m.thisTransform->position())}};
  nlohmann::json pins = nlohmann::json::array();
  for (std::size_t pin = 0; pin < 10; ++pin) {
    // Empty slots are skipped, so the list can be shorter than ten and an entry's position in it
    // need not be the pin's index. The name identifies the pin.
    if (!m.pinsArray[pin]) continue;
    pins.push_back({{"name", m.pinsArray[pin]->name()},
                    {"position", vec3(m.pinsArray[pin]->transform().position())},
                    {"active", m.pinsArray[pin]->activeSelf()},
                    {"fallen", m.fallenArray[pin] == 1}});
  }
  out["pins"] = std::move(pins);
}

// The match history, its statistics and the replay, for tests and bug reports.
void writeHistoryState(const instantReplay* replay, nlohmann::json& out) {
  // Without a recorder the keys "matches" and "statistics" are absent, not empty.
  if (historyRecorder* h = historyRecorder::instance) {
    const std::vector<history::MatchRecord> all = h->store()->all();
    nlohmann::json matches = nlohmann::json::array();
    // history::toJson gives text, so it is parsed again to nest each match as an object and not as
    // a quoted string.
    for (const history::MatchRecord& m : all) matches.push_back(nlohmann::json::parse(history::toJson(m)));
    out["matches"] = std::move(matches);
    // Computed from the same copy as the list above, so the figures and the matches agree.
    const history::Statistics s = history::computeStatistics(all);
    out["statistics"] = {{"games", s.games},
                         {"firstBallAverage", s.firstBallAverage},
                         {"strikePercent", s.strikePercent()},
                         {"sparePercent", s.sparePercent()},
                         {"singlePinSparePercent", s.singlePinPercent()},
                         {"splitsConverted", s.splitsConverted},
                         {"splitChances", s.splitChances},
                         {"openFramesPerGame", s.openFramesPerGame()},
                         {"leftShare", s.leftShare},
                         {"recentScores", s.recentScores},
                         {"runningAverage", s.runningAverage}};
  }
  // A scene without a replay object leaves this key out.
  if (replay != nullptr) {
    out["replay"] = {{"active", instantReplay::replayActive},
                     {"recording", replay->recording()},
                     {"steps", replay->recorded().size()},
                     {"impactStep", replay->impactStep()}};
  }
}

}  // namespace

void connectGame(kg::Application& app) {
  // The hook keeps a reference to app, which must therefore outlive it.
  app.onSceneLoaded = [&app](kg::Scene& scene) {
    kg::GameObject* ball = scene.tryFind("ball");
    mainScript* controller = ball ? ball->getComponent<mainScript>() : nullptr;
    // Set even when no controller was found, so that calls cannot reach the previous scene's
    // controller.
    app.callTarget = [controller] { return static_cast<kg::Component*>(controller); };
    if (!controller) {
      // A scene without the controller drops the sections, whose functions would still point into
      // the scene before it.
      app.state().clearSections();
      return;
    }
    addKeyboardPlay(scene);
    app.state().setSection("game", [controller](nlohmann::json& out) { writeState(*controller, out); });
    // Captures nothing because curScreen is shared and belongs to no object.
    app.state().setSection("screen", [](nlohmann::json& out) { out = mainScript::curScreen; });
    kg::GameObject* replayObj = scene.tryFind("replay");
    // The replay is optional: a null pointer is passed on, and writeHistoryState tests for it.
    instantReplay* replay = replayObj ? replayObj->getComponent<instantReplay>() : nullptr;
    app.state().setSection("history", [replay](nlohmann::json& out) { writeHistoryState(replay, out); });
  };
}

}  // namespace keglaro
