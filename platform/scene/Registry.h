// Named operations and named fields of component types, and the factory that makes
// components by type name. Timers, button bindings, scripted calls and scene files all reach
// the game's code through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kg {

class Component;

/// A value passed to an operation or read from a field.
using Value = std::variant<std::monostate, int, float, bool, std::string>;
enum class ValueKind { None, Int, Float, Bool, Text };

ValueKind kindOf(const Value& v);
const char* kindName(ValueKind k);
/// Text of a value as an interface would show it (floats without trailing zeros).
std::string toText(const Value& v);
/// Parses `text` as a value of `kind`; throws std::invalid_argument with a clear message.
Value parseValue(ValueKind kind, std::string_view text);
/// Converts between numeric kinds and from text where it is lossless enough; throws otherwise.
Value convertValue(const Value& v, ValueKind to);

struct OperationInfo {
  ValueKind argument = ValueKind::None;
  std::function<void(Component&, const Value&)> call;
};

struct FieldInfo {
  ValueKind kind = ValueKind::None;
  bool isStatic = false;
  std::function<Value(const Component*)> get;
  std::function<void(Component*, const Value&)> set;
};

/// Everything known of one component type.
class TypeInfo {
 public:
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  /// Reads the type's own settings from a scene file beyond its plain fields (may be empty).
  /// Throws std::runtime_error naming the setting on bad data.
  std::function<void(Component&, const nlohmann::json&)> configure;
  std::map<std::string, OperationInfo, std::less<>> operations;
  std::map<std::string, FieldInfo, std::less<>> fields;
  /// Whether the type has its own frame or physics-step hook: a component of a type without
  /// one is never put on that hook's list.
  bool frameHook = true;
  bool physicsStepHook = true;

  const OperationInfo* findOperation(std::string_view op) const;
  const FieldInfo* findField(std::string_view field) const;
  /// Calls the operation; throws std::runtime_error naming an unknown operation or a bad argument.
  void invoke(Component& target, std::string_view op, const Value& arg = {}) const;
};

/// The process-wide table of types. Types are registered explicitly at start-up (never by
/// static initialisers, which a static library would drop).
class TypeRegistry {
 public:
  static TypeRegistry& instance();

  TypeInfo& add(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> create);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  /// Throws std::runtime_error naming an unknown type.
  const TypeInfo& get(std::string_view name) const;
  /// Makes a component of a registered type with its type info attached.
  std::unique_ptr<Component> create(std::string_view name) const;
  /// Attaches the type info of the component's dynamic type, if registered.
  void attach(Component& c) const;
  /// Marks the hooks the component's registered type leaves as Component's defaults.
  static void markDefaultHooks(Component& c);

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

namespace detail {
template <class F> constexpr ValueKind kindFor();
template <> constexpr ValueKind kindFor<int>() { return ValueKind::Int; }
template <> constexpr ValueKind kindFor<float>() { return ValueKind::Float; }
template <> constexpr ValueKind kindFor<bool>() { return ValueKind::Bool; }
template <> constexpr ValueKind kindFor<std::string>() { return ValueKind::Text; }
}  // namespace detail

/// Fluent registration of a component type T:
///   registerType<mainScript>("mainScript").op("resetBall", &mainScript::resetBall)
///       .field("throwNumber", &mainScript::throwNumber);
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  TypeBuilder& op(const std::string& name, void (T::*fn)()) {
    info_.operations[name] = {ValueKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }};
    return *this;
  }
  template <class A>
  TypeBuilder& op(const std::string& name, void (T::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    info_.operations[name] = {detail::kindFor<Plain>(), [fn](Component& c, const Value& v) {
                                (static_cast<T&>(c).*fn)(std::get<Plain>(v));
                              }};
    return *this;
  }
  template <class F>
  TypeBuilder& field(const std::string& name, F T::*member) {
    info_.fields[name] = {detail::kindFor<F>(), false,
                          [member](const Component* c) { return Value(static_cast<const T*>(c)->*member); },
                          [member](Component* c, const Value& v) { static_cast<T*>(c)->*member = std::get<F>(v); }};
    return *this;
  }
  template <class F>
  TypeBuilder& staticField(const std::string& name, F* ptr) {
    info_.fields[name] = {detail::kindFor<F>(), true, [ptr](const Component*) { return Value(*ptr); },
                          [ptr](Component*, const Value& v) { *ptr = std::get<F>(v); }};
    return *this;
  }
  TypeBuilder& configure(std::function<void(T&, const nlohmann::json&)> fn) {
    info_.configure = [fn = std::move(fn)](Component& c, const nlohmann::json& j) { fn(static_cast<T&>(c), j); };
    return *this;
  }
  TypeInfo& info() { return info_; }

 private:
  TypeInfo& info_;
};

template <class T>
TypeBuilder<T> registerType(std::string name) {
  TypeInfo& info = TypeRegistry::instance().add(std::move(name), typeid(T),
                                                [] { return std::unique_ptr<Component>(new T()); });
  // Named through T, a hook T and its bases leave alone is still Component's own.
  info.frameHook = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
  info.physicsStepHook = !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
  return TypeBuilder<T>(info);
}

}  // namespace kg
