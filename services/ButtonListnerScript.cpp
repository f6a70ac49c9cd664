/*
 * Subscribes a listener to the active buttons below its object and turns a press into a usage
 * event, named after the event system's selected object or a fallback. A mainScript method records
 * through the same naming path.
 */
#include "services/ButtonListnerScript.h"

#include "game/mainScript.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "services/UsageEvents.h"

namespace keglaro {

std::string selectedObjectName(const kg::Scene& scene, const std::string& fallback) {
  // A missing event system and an empty selection are treated alike: both give the fallback.
  const kg::EventSystem* events = kg::EventSystem::current(scene);
  const kg::GameObject* selected = events ? events->selectedObject() : nullptr;
  return selected ? selected->name() : fallback;
}

void ButtonListnerScript::onCreate() {
  AllButtonsAlls = gameObject().getComponentsInChildren<kg::Button>(false);
  for (kg::Button* button : AllButtonsAlls) button->addListener([this, button] { AnalyticFun(*button); });
}

void ButtonListnerScript::AnalyticFun(const kg::Button& pressed) {
  recordUsageEvent(scene(), selectedObjectName(scene(), pressed.gameObject().name()));
}

void mainScript::AAAAASetAnalyticsValue(std::string AnalyticName) {
  kg::logDebug("butonclicked");
  // An empty AnalyticName becomes "button", but even a given name is used only when nothing is
  // selected.
  recordUsageEvent(scene(), selectedObjectName(scene(), AnalyticName.empty() ? std::string("button") : AnalyticName));
}

void registerButtonListnerScript() { kg::registerType<ButtonListnerScript>("ButtonListnerScript"); }

}  // namespace keglaro
