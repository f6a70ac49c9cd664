// A loaded scene: the object tree, its timers and routines, and the hooks' bookkeeping.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"
#include "platform/time/Timers.h"

namespace kg {

class Clock;
struct Services;

/// Owns every GameObject of one scene. Objects live until the scene is destroyed.
class Scene {
 public:
  /// `services` outlives the scene (the Application owns both).
  Scene(std::string name, Services& services);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Services& services() const { return *services_; }
  const Clock& clock() const;
  Timers& timers() { return timers_; }
  Routines& routines() { return routines_; }

  /// Makes a new object under `parent` (nullptr: a root). Interface elements take a RectTransform.
  GameObject& createObject(std::string name, GameObject* parent = nullptr, bool rectTransform = false);

  /// An object by slash path from a root ("Canvas/InGame/ScorecardParent"), or by name anywhere
  /// when there is no slash. Inactive objects are found too. Throws SceneError naming the path.
  GameObject& find(std::string_view path) const;
  GameObject* tryFind(std::string_view path) const;
  /// Every object with the tag, in tree order.
  std::vector<GameObject*> findWithTag(std::string_view tag) const;
  std::vector<GameObject*> roots() const;
  std::size_t objectCount() const { return objects_.size(); }

  /// Runs creation hooks of everything active that has not had one (a freshly loaded scene).
  void activateLoadedObjects();
  /// Start hooks of components that became alive since the last call (frame step 3).
  void runStartHooks();
  /// Frame hooks of every live component, in order of creation.
  void runFrameHooks();
  /// Physics-step hooks of every live component.
  void runPhysicsStepHooks();
  /// Calls `fn` for each live (created, started, active and enabled) component.
  void forEachLiveComponent(const std::function<void(Component&)>& fn);
  /// Calls `fn` for each live component of type T, in order of creation. The components of
  /// each type are found once and remembered (components are never removed from a scene).
  template <class T, class F>
  void forEachLiveOf(F&& fn) {
    const std::size_t n = components_.size();  // components added by a hook wait for the next pass
    TypeList& list = typeLists_[std::type_index(typeid(T))];
    for (; list.scanned < n; ++list.scanned)
      if (dynamic_cast<T*>(components_[list.scanned])) list.members.push_back(components_[list.scanned]);
    for (std::size_t i = 0; i < list.members.size(); ++i) {
      Component* c = list.members[i];
      if (c->started_ && c->isActiveAndEnabled()) fn(static_cast<T&>(*c));
    }
  }

  // Bookkeeping called by GameObject and Component.
  void componentAdded(Component& c);
  void activationChanged(GameObject& obj);
  void enabledChanged(Component& c);

 private:
  void deliverCreateAndEnable(Component& c);
  template <class F>
  void forEachLive(F&& fn);
  GameObject* findByName(std::string_view name) const;

  std::string name_;
  Services* services_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;      // every component, in order of creation
  std::vector<Component*> pendingStart_;    // created, waiting for their start hook
  struct TypeList {
    std::size_t scanned = 0;  // components_ looked at so far
    std::vector<Component*> members;
  };
  std::unordered_map<std::type_index, TypeList> typeLists_;
  /// The components whose hook of one kind may do something: all of them until the empty
  /// default has run once (it marks its component).
  struct HookList {
    std::size_t scanned = 0;  // components_ looked at so far
    std::vector<Component*> members;
  };
  HookList frameHooks_, physicsStepHooks_;
  void forEachHooked(HookList& list, bool Component::*noHook, void (Component::*hook)());
  Timers timers_;
  Routines routines_;
  bool loaded_ = false;                     // creation hooks run as objects come alive
  bool startDue_ = false;                   // something may have come alive since the start hooks last ran
};

}  // namespace kg
