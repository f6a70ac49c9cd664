#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/scene/Services.h"
#include "platform/time/Clock.h"

namespace kg {

Scene::Scene(std::string name, Services& services)
    : name_(std::move(name)), services_(&services), timers_(services.clock), routines_(services.clock) {}

Scene::~Scene() = default;

const Clock& Scene::clock() const {
  if (!services_->clock) throw std::logic_error("scene '" + name_ + "' has no clock");
  return *services_->clock;
}

GameObject& Scene::createObject(std::string name, GameObject* parent, bool rectTransform) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), rectTransform));
  GameObject& obj = *objects_.back();
  if (parent) obj.transform().setParent(&parent->transform(), false);
  return obj;
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (!o->parent()) out.push_back(o.get());
  return out;
}

GameObject* Scene::findByName(std::string_view name) const {
  // Tree order: roots in creation order, depth first.
  std::vector<Transform*> stack;
  const auto rs = roots();
  for (auto it = rs.rbegin(); it != rs.rend(); ++it) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == name) return &t->gameObject();
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

GameObject* Scene::tryFind(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  GameObject* start = nullptr;
  for (GameObject* r : roots()) {
    if (r->name() == first) {
      start = r;
      if (slash == std::string_view::npos) return r;
      if (GameObject* g = r->findChild(path.substr(slash + 1))) return g;
    }
  }
  if (slash == std::string_view::npos) return findByName(path);
  if (!start) {
    if (GameObject* g = findByName(first)) return g->findChild(path.substr(slash + 1));
  }
  return nullptr;
}

GameObject& Scene::find(std::string_view path) const {
  if (GameObject* g = tryFind(path)) return *g;
  throw SceneError("scene '" + name_ + "' has no object at path '" + std::string(path) + "'");
}

std::vector<GameObject*> Scene::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->tag() == tag) out.push_back(o.get());
  return out;
}

void Scene::componentAdded(Component& c) {
  components_.push_back(&c);
  if (loaded_ && c.gameObject().activeInHierarchy()) deliverCreateAndEnable(c);
}

void Scene::deliverCreateAndEnable(Component& c) {
  startDue_ = true;  // it, or one waiting, may start now
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
    pendingStart_.push_back(&c);
  }
  if (c.enabled_ && !c.enabledNotified_ && c.gameObject().activeInHierarchy()) {
    c.enabledNotified_ = true;
    c.onEnable();
  }
}

void Scene::activationChanged(GameObject& obj) {
  if (!loaded_) return;
  // A hook may add components; index rather than iterate.
  for (std::size_t i = 0; i < obj.components().size(); ++i) {
    Component& c = *obj.components()[i];
    if (obj.activeInHierarchy()) {
      deliverCreateAndEnable(c);
    } else if (c.enabledNotified_) {
      c.enabledNotified_ = false;
      c.onDisable();
    }
  }
}

void Scene::enabledChanged(Component& c) {
  if (!loaded_ || !c.created_) return;
  startDue_ = true;
  if (c.isActiveAndEnabled()) {
    deliverCreateAndEnable(c);
  } else if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    c.onDisable();
  }
}

void Scene::activateLoadedObjects() {
  loaded_ = true;
  // Creation hooks of every component on an active object, in creation order; a hook may
  // activate, deactivate or add objects, which the bookkeeping above then handles.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.gameObject().activeInHierarchy()) deliverCreateAndEnable(c);
  }
}

void Scene::runStartHooks() {
  // Whatever waits is inactive or disabled until something comes alive or is enabled.
  if (pendingStart_.empty() || !startDue_) return;
  startDue_ = false;
  std::vector<Component*> waiting;
  std::vector<Component*> due;
  due.swap(pendingStart_);
  for (Component* c : due) {
    if (c->started_) continue;
    if (c->isActiveAndEnabled()) {
      c->started_ = true;
      c->onStart();
    } else {
      waiting.push_back(c);
    }
  }
  // Anything created while starting joins the queue behind the ones still waiting.
  waiting.insert(waiting.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(waiting);
}

template <class F>
void Scene::forEachLive(F&& fn) {
  // Components added by a hook wait for the next pass.
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->isActiveAndEnabled()) fn(*c);
  }
}

void Scene::forEachLiveComponent(const std::function<void(Component&)>& fn) { forEachLive(fn); }

// A component whose hook is the empty default is dropped from the hook's list, started or not:
// its registered type says so, or the default marks it as it runs once.
void Scene::forEachHooked(HookList& list, bool Component::*noHook, void (Component::*hook)()) {
  // Components added by a hook wait for the next pass.
  for (const std::size_t n = components_.size(); list.scanned < n; ++list.scanned)
    list.members.push_back(components_[list.scanned]);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.members.size(); ++i) {
    Component* c = list.members[i];
    if (!(c->*noHook) && c->started_ && c->isActiveAndEnabled()) (c->*hook)();
    if (!(c->*noHook)) list.members[kept++] = c;
  }
  list.members.resize(kept);
}

void Scene::runFrameHooks() { forEachHooked(frameHooks_, &Component::noFrameHook_, &Component::onFrame); }
void Scene::runPhysicsStepHooks() {
  forEachHooked(physicsStepHooks_, &Component::noPhysicsStepHook_, &Component::onPhysicsStep);
}

}  // namespace kg
