#include "game/GameApp.h"

#include <nlohmann/json.hpp>

#include "game/KeyboardPlay.h"
#include "game/mainScript.h"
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
  return nullptr;
}

nlohmann::json vec3(kg::Vec3 v) { return {v.x, v.y, v.z}; }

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
    if (!m.pinsArray[pin]) continue;
    pins.push_back({{"name", m.pinsArray[pin]->name()},
                    {"position", vec3(m.pinsArray[pin]->transform().position())},
                    {"active", m.pinsArray[pin]->activeSelf()},
                    {"fallen", m.fallenArray[pin] == 1}});
  }
  out["pins"] = std::move(pins);
}

}  // namespace

void connectGame(kg::Application& app) {
  app.onSceneLoaded = [&app](kg::Scene& scene) {
    kg::GameObject* ball = scene.tryFind("ball");
    mainScript* controller = ball ? ball->getComponent<mainScript>() : nullptr;
    app.callTarget = [controller] { return static_cast<kg::Component*>(controller); };
    if (!controller) {
      app.state().clearSections();
      return;
    }
    addKeyboardPlay(scene);
    app.state().setSection("game", [controller](nlohmann::json& out) { writeState(*controller, out); });
    app.state().setSection("screen", [](nlohmann::json& out) { out = mainScript::curScreen; });
  };
}

}  // namespace keglaro
