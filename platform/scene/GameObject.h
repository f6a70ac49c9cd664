// A node of the scene tree: name, tag, layer, activation, one transform and its components.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace kg {

class Scene;

/// Thrown for a malformed scene: a missing object, component or field. The message names it.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Owned by its Scene; never outlives it. Interface elements carry a RectTransform.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name, bool rectTransform);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  /// Layer 0..31; layer masks are bit sets of layers.
  int layer() const { return layer_; }
  void setLayer(int layer);
  /// Grows whenever any object's layer changes (what a layer-masked cast hits may change).
  static std::uint64_t layerRevision() { return layerRevision_.load(std::memory_order_relaxed); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates this object; its descendants follow in the hierarchy.
  void setActive(bool active);

  Transform& transform() const { return *transform_; }
  /// The RectTransform of an interface element, or nullptr for a 3D object.
  RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform_.get()); }
  RectTransform& requireRectTransform() const;
  GameObject* parent() const;

  /// Slash path from the root, e.g. "Canvas/InGame/ScorecardParent".
  std::string path() const;
  /// A descendant by relative slash path; throws SceneError naming the full path when missing.
  GameObject& child(std::string_view relativePath) const;
  GameObject* findChild(std::string_view relativePath) const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    addComponent(std::move(c));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> component);

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// The component of type T; throws SceneError naming this object's path when absent.
  template <class T>
  T& requireComponent() const {
    if (T* t = getComponent<T>()) return *t;
    throw SceneError("object '" + path() + "' has no component " + typeid(T).name());
  }
  /// Components of type T on this object and its descendants, in tree order; inactive
  /// descendants are skipped unless asked for.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collect(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    auto all = getComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Called by Transform::setParent: recompute activation in the hierarchy.
  void parentChanged();

 private:
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_->children()) child->gameObject().collect(out, includeInactive);
  }
  void refreshActive(bool parentActive);

  static inline std::atomic<std::uint64_t> layerRevision_{0};
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace kg
