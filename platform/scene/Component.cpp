/*
 * Links a component to its owner object and, through that object, to its scene. Timer and routine
 * calls pass to the scene's schedulers with this component as owner, while enabling flips a local
 * flag and then tells the scene. Most calls here need an owner, which GameObject::addComponent
 * sets, so they cannot run in a component's constructor.
 */
#include "platform/scene/Component.h"

#include <stdexcept>

#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"

namespace kg {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "component"; }

// Works before the component has an owner too: the flag is then just stored. Setting the value it
// already has does not notify the scene.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->scene().enabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

namespace {
// Resolves the name when the timer is set, so a misspelt operation throws in the caller and not
// later when the delay ends.
std::function<void()> boundOperation(Component& c, std::string_view operation) {
  const TypeInfo* type = c.typeInfo();
  const OperationInfo* op = type ? type->findOperation(operation) : nullptr;
  if (!op) {
    throw std::runtime_error("unknown operation '" + std::string(operation) + "' of " +
                             std::string(c.typeName()) + " on '" + c.gameObject().path() + "'");
  }
  if (op->argument != ValueKind::None) {
    throw std::runtime_error("operation '" + std::string(operation) + "' takes an argument and cannot run on a timer");
  }
  // The call holds a reference to the component and a pointer into its type's operation map, so
  // both must outlive the pending timer.
  return [&c, op] { op->call(c, Value{}); };
}
}  // namespace

void Component::invoke(std::string_view operation, float delay) {
  scene().timers().schedule(this, std::string(operation), delay, boundOperation(*this, operation));
}

void Component::invokeRepeating(std::string_view operation, float delay, float period) {
  scene().timers().scheduleRepeating(this, std::string(operation), delay, period,
                                     boundOperation(*this, operation));
}

void Component::cancelInvoke(std::string_view operation) { scene().timers().cancel(this, operation); }
void Component::cancelInvoke() { scene().timers().cancelAll(this); }
bool Component::isInvoking(std::string_view operation) const { return scene().timers().isPending(this, operation); }
bool Component::isInvoking() const { return scene().timers().isPending(this); }

RoutineId Component::startRoutine(Routine routine) { return scene().routines().start(this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { scene().routines().stop(id); }
void Component::stopAllRoutines() { scene().routines().stopAll(this); }

}  // namespace kg
