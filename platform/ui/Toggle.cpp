/*
 * Keeps one on/off value in step with its check mark, its group and its listeners. Clicks and code
 * both end in set, which stores the value, updates the graphic, switches off the rest of the group
 * and then reports. resolveReferences has to run first for the graphic and the group to take part.
 */
#include "platform/ui/Toggle.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"

namespace kg {

void Toggle::resolveReferences() {
  graphic_ = nullptr;
  if (!graphic.empty()) {
    GameObject* obj = gameObject().findChild(graphic);
    graphic_ = obj ? obj->getComponent<Graphic>() : nullptr;
    if (!graphic_) throw SceneError("Toggle on '" + gameObject().path() + "': no graphic at '" + graphic + "'");
  }
  onValueChanged.resolve(*this, "onValueChanged", Value{true});
  ready_ = true;
  showGraphic();
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  showGraphic();
  if (on && !group.empty() && ready_) {
    // The others of the group go off first, so listeners see the group's last word last.
    for (GameObject* root : scene().roots()) {
      for (Toggle* other : root->getComponentsInChildren<Toggle>(true)) {
        // Passing false skips this group pass in the other toggle, so the calls do not bounce
        // back.
        if (other != this && other->group == group) other->set(false, notify);
      }
    }
  }
  if (!notify) return;
  onValueChanged.call(*this, "onValueChanged", Value{on});
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](on);
}

void Toggle::pointerClick() {
  if (!isInteractable()) return;
  if (!group.empty() && isOn_ && !allowSwitchOff) return;
  setIsOn(!isOn_);
}

void Toggle::showGraphic() {
  if (graphic_) graphic_->setEnabled(isOn_);
}

}  // namespace kg
