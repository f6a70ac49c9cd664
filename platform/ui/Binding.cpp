/*
 * Connects control events to component operations in two steps. resolve() looks up each target and
 * stores bare pointers in resolved_, index for index with bindings, and throws on wiring that
 * cannot work. call() resolves first when the two lists differ in length, then converts and passes
 * the value, logging a misfit instead of throwing.
 */
#include "platform/ui/Binding.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace kg {

namespace {

std::string describe(const Component& owner, const char* event) {
  return std::string(owner.typeName()) + " on '" + owner.gameObject().path() + "' " + event;
}

}  // namespace

void BindingList::resolve(const Component& owner, const char* event, const Value& sample) {
  // Cleared first and filled one by one, so after a throw the list is shorter than bindings and
  // the next call() tries again.
  resolved_.clear();
  for (const Binding& b : bindings) {
    const std::string where = describe(owner, event) + " -> " + b.component + "." + b.operation;
    GameObject* obj = owner.scene().tryFind(b.target);
    if (!obj) throw SceneError(where + ": no object '" + b.target + "'");
    Component* comp = nullptr;
    for (const auto& c : obj->components()) {
      if (c->typeName() == b.component) {
        comp = c.get();
        break;
      }
    }
    if (!comp || !comp->typeInfo()) throw SceneError(where + ": object '" + obj->path() + "' has no component " + b.component);
    const TypeInfo* type = comp->typeInfo();
    const OperationInfo* op = type->findOperation(b.operation);
    if (!op) throw SceneError(where + ": " + b.component + " has no operation '" + b.operation + "'");
    try {
      if (b.argument) {
        // Only the check matters here; the result is dropped and call() converts again.
        convertValue(*b.argument, op->argument);
      } else if (op->argument != ValueKind::None) {
        if (kindOf(sample) == ValueKind::None) throw std::invalid_argument("needs an argument");
        // A text is only known to fit when it arrives; anything else fits now or never.
        if (kindOf(sample) != ValueKind::Text) convertValue(sample, op->argument);
      }
    } catch (const std::invalid_argument& e) {
      throw SceneError(where + ": " + e.what());
    }
    resolved_.push_back({comp, type, op});
  }
}

void BindingList::call(const Component& owner, const char* event, const Value& value) {
  if (!resolved()) resolve(owner, event, value);
  for (std::size_t i = 0; i < bindings.size() && i < resolved_.size(); ++i) {
    const Binding& b = bindings[i];
    const Resolved& r = resolved_[i];
    // A fixed argument wins over the control's value. A slider at 0.5 without one passes 0.5, or
    // an empty Value if the operation takes nothing.
    Value arg = b.argument ? *b.argument : r.op->argument == ValueKind::None ? Value{} : value;
    try {
      arg = convertValue(arg, r.op->argument);
    } catch (const std::invalid_argument& e) {
      logError(describe(owner, event) + " -> " + b.component + "." + b.operation + ": " + e.what());
      continue;
    }
    // Outside the try block, so an exception from the operation itself reaches the caller and the
    // remaining bindings do not run.
    r.type->invoke(*r.component, b.operation, arg);
  }
}

}  // namespace kg
