/*
 * Turns a pin's collider leaving the trigger volume into a pin number and hands it to the ball's
 * mainScript, which onStart has to find first.
 */
#include "game/fallTrigger.h"

#include <charconv>

#include "game/mainScript.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace keglaro {

void fallTrigger::onStart() { mainScriptScript = &scene().find("ball").requireComponent<mainScript>(); }

void fallTrigger::onTriggerExit(kg::Collider& other) {
  const kg::GameObject& obj = other.gameObject();
  if (!obj.compareTag("pinTag")) return;
  // "pin7" is pin 7; anything else tagged as a pin is a malformed scene.
  const std::string& name = obj.name();
  int pin = -1;
  // The minimum keeps the start inside names shorter than three characters.
  const char* first = name.data() + std::min<std::size_t>(3, name.size());
  const auto [end, ec] = std::from_chars(first, name.data() + name.size(), pin);
  // The digits must use up the whole rest of the name: "pin7" gives 7, while "pin", "pin7b" and
  // "pin12" are refused.
  if (name.size() < 4 || ec != std::errc() || end != name.data() + name.size() || pin < 0 || pin > 9) {
    throw kg::SceneError("object '" + obj.path() + "' is tagged pinTag but is not named pin0..pin9");
  }
  mainScriptScript->pinLeftFallTrigger(pin);
}

}  // namespace keglaro
