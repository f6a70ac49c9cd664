// Calls from interface controls to named operations of scene components, as the scene file
// wires them ("onClick": [{ "target": "GameController", "component": "mainScript",
// "operation": "switchScreen", "argument": "Settings" }]).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Registry.h"

namespace kg {

class Component;

/// One call: the operation of the first component of type `component` on the object at scene
/// path `target`. Without an argument a control passes its current value (a toggle its bool, a
/// slider its float, an input field its text); an operation that takes nothing gets nothing.
struct Binding {
  std::string target;
  std::string component;
  std::string operation;
  std::optional<Value> argument;
};

/// The bindings of one event of one control, resolved against the scene once.
class BindingList {
 public:
  std::vector<Binding> bindings;

  /// Finds every target, component and operation and checks the arguments against the
  /// operation. `owner` and `event` name the control in errors; `sample` is a value of the kind
  /// the control passes (nothing for a button). Throws SceneError naming what is missing.
  /// Bindings added later are resolved by the next call.
  void resolve(const Component& owner, const char* event, const Value& sample);
  bool resolved() const { return resolved_.size() == bindings.size(); }

  /// Calls every binding in order: with its argument, or with `value` when it has none. A value
  /// the operation cannot take is logged and that call skipped. Resolves first if needed.
  void call(const Component& owner, const char* event, const Value& value);

 private:
  struct Resolved {
    Component* component = nullptr;
    const TypeInfo* type = nullptr;
    const OperationInfo* op = nullptr;
  };
  std::vector<Resolved> resolved_;
};

}  // namespace kg
