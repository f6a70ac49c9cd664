/*
 * Builds the tree node and keeps its cached activity in step with its ancestors. Parent and child
 * links live in the transform; this code walks them for paths, lookups and activation. A change of
 * the own flag or of the parent ends in refreshActive, which tells the scene and then descends.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"

namespace kg {

// The transform receives this object while it is still being built: scene and name are already
// set, the component list is not.
GameObject::GameObject(Scene& scene, std::string name, bool rect)
    : scene_(&scene), name_(std::move(name)),
      transform_(rect ? std::make_unique<RectTransform>(*this) : std::make_unique<Transform>(*this)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) throw SceneError("layer " + std::to_string(layer) + " of '" + path() + "' is not 0..31");
  // Counts real changes only, so setting the same layer again leaves the revision alone.
  if (layer != layer_) layerRevision_.fetch_add(1, std::memory_order_relaxed);
  layer_ = layer;
}

GameObject* GameObject::parent() const {
  Transform* p = transform_->parent();
  return p ? &p->gameObject() : nullptr;
}

RectTransform& GameObject::requireRectTransform() const {
  if (RectTransform* r = rectTransform()) return *r;
  throw SceneError("object '" + path() + "' is not an interface element");
}

std::string GameObject::path() const {
  std::string p = name_;
  for (GameObject* a = parent(); a; a = a->parent()) p = a->name_ + "/" + p;
  return p;
}

GameObject* GameObject::findChild(std::string_view relativePath) const {
  Transform* t = transform_->find(relativePath);
  return t ? &t->gameObject() : nullptr;
}

GameObject& GameObject::child(std::string_view relativePath) const {
  if (GameObject* g = findChild(relativePath)) return *g;
  throw SceneError("no object at path '" + path() + "/" + std::string(relativePath) + "'");
}

// Owner and type are set and the component is stored before the scene hears of it. The reference
// survives the move because only the pointer moves.
Component& GameObject::addComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  TypeRegistry::instance().attach(c);
  components_.push_back(std::move(component));
  scene_->componentAdded(c);
  return c;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  GameObject* p = parent();
  // A root counts as having an active parent.
  refreshActive(p ? p->activeInHierarchy_ : true);
}

void GameObject::parentChanged() {
  GameObject* p = parent();
  refreshActive(p ? p->activeInHierarchy_ : true);
}

// Stops where the result is unchanged: below a child that is itself switched off, nothing is
// visited.
void GameObject::refreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  scene_->activationChanged(*this);
  // Children may be re-parented by a hook; iterate over a copy.
  const std::vector<Transform*> kids = transform_->children();
  // Reads the field afresh for each child, as a hook may have switched this object meanwhile.
  for (Transform* child : kids) child->gameObject().refreshActive(activeInHierarchy_);
}

}  // namespace kg
