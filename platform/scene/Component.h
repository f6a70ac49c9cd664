// The base of every behaviour attached to a scene object, with the hooks the loop calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/time/Routine.h"

namespace kg {

class GameObject;
class Transform;
class Scene;
class TypeInfo;
class Collider;
struct Contact;

/// A behaviour on a GameObject. The object owns it; it lives as long as the object.
/// Hooks run on the main thread, one at a time:
///  - onCreate: once, when the object is first active in the hierarchy (before any onStart);
///  - onEnable / onDisable: whenever the component becomes (in)active and enabled;
///  - onStart: once, before the first onFrame;
///  - onFrame: every rendered frame; onPhysicsStep: every fixed physics step;
///  - onContactBegin, onTriggerEnter, onTriggerExit: from the physics steps.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  /// The registered type (name, operations, fields), or nullptr for unregistered types.
  const TypeInfo* typeInfo() const { return type_; }
  std::string_view typeName() const;

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  /// The frame and physics-step hooks do nothing unless overridden; the scene notes a component
  /// whose hook is this default and calls it no more (an override must not call it).
  virtual void onFrame() { noFrameHook_ = true; }
  virtual void onPhysicsStep() { noPhysicsStepHook_ = true; }
  virtual void onContactBegin(const Contact&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}

  /// Timers by the name of one of this component's registered operations (no argument).
  /// An unknown name throws, naming it. Delays are game seconds.
  void invoke(std::string_view operation, float delay);
  void invokeRepeating(std::string_view operation, float delay, float period);
  void cancelInvoke(std::string_view operation);
  void cancelInvoke();
  bool isInvoking(std::string_view operation) const;
  bool isInvoking() const;

  /// Whether its start hook has run (a component is started once, before its first frame).
  bool hasStarted() const { return started_; }

  /// Starts a resumable routine owned by this component (it runs at once up to its first wait).
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

 private:
  friend class GameObject;
  friend class Scene;
  friend class TypeRegistry;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // onEnable delivered and not yet matched by onDisable
  bool noFrameHook_ = false;        // its onFrame is the empty default
  bool noPhysicsStepHook_ = false;  // its onPhysicsStep is the empty default
};

}  // namespace kg
