/*
 * Turns names and loosely typed values into calls on concrete component types. A TypeInfo found by
 * name or by C++ type holds the operations, fields and factory; arguments are converted to the
 * declared kind before the stored call unpacks them. Components keep plain pointers to their
 * TypeInfo, so entries are held by unique_ptr and stay at one address while the tables grow.
 */
#include "platform/scene/Registry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/scene/Component.h"

namespace kg {

// Relies on ValueKind listing its kinds in the same order as the alternatives of Value; changing
// one order means changing both.
ValueKind kindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }

const char* kindName(ValueKind k) {
  switch (k) {
    case ValueKind::None: return "nothing";
    case ValueKind::Int: return "an integer";
    case ValueKind::Float: return "a number";
    case ValueKind::Bool: return "true or false";
    case ValueKind::Text: return "a text";
  }
  return "?";
}

std::string toText(const Value& v) {
  switch (kindOf(v)) {
    case ValueKind::None: return "";
    case ValueKind::Int: return std::to_string(std::get<int>(v));
    case ValueKind::Bool: return std::get<bool>(v) ? "true" : "false";
    case ValueKind::Text: return std::get<std::string>(v);
    case ValueKind::Float: {
      char buf[32];
      // Six significant digits: 2.50 gives "2.5", 3.0 gives "3", and 1234567 gives "1.23457e+06".
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(v)));
      return buf;
    }
  }
  return "";
}

Value parseValue(ValueKind kind, std::string_view text) {
  auto fail = [&] {
    throw std::invalid_argument("'" + std::string(text) + "' is not " + kindName(kind));
  };
  switch (kind) {
    case ValueKind::None:
      if (!text.empty()) throw std::invalid_argument("takes no argument, got '" + std::string(text) + "'");
      return {};
    case ValueKind::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must be used: "12" gives 12, while "12a" stops at the "a" and fails. Empty
      // text, a leading space or plus sign, and a number too large for int fail as well.
      if (ec != std::errc() || p != text.data() + text.size()) fail();
      return v;
    }
    case ValueKind::Float: {
      float v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars also reads "inf" and "nan", hence the check for a finite result.
      if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) fail();
      return v;
    }
    case ValueKind::Bool:
      if (text == "true" || text == "1") return true;
      if (text == "false" || text == "0") return false;
      fail();
      break;
    case ValueKind::Text: return std::string(text);
  }
  return {};
}

// Tries the exact kind first, then text, then the numeric pairs. Pairs not listed, such as Bool to
// Float, throw.
Value convertValue(const Value& v, ValueKind to) {
  const ValueKind from = kindOf(v);
  if (from == to) return v;
  if (from == ValueKind::Text) return parseValue(to, std::get<std::string>(v));
  if (to == ValueKind::Float && from == ValueKind::Int) return static_cast<float>(std::get<int>(v));
  if (to == ValueKind::Int && from == ValueKind::Float) {
    const float f = std::get<float>(v);
    // 3.0 becomes 3 and 3.5 is refused. The bound keeps the cast inside the range of int, and NaN
    // fails the first comparison.
    if (f == std::floor(f) && std::fabs(f) < 2.0e9f) return static_cast<int>(f);
  }
  if (to == ValueKind::Int && from == ValueKind::Bool) return std::get<bool>(v) ? 1 : 0;
  if (to == ValueKind::Bool && from == ValueKind::Int) {
    const int i = std::get<int>(v);
    // Only 0 and 1 count as truth values; 2 falls through to the throw.
    if (i == 0 || i == 1) return i == 1;
  }
  if (to == ValueKind::Text) return toText(v);
  throw std::invalid_argument("expected " + std::string(kindName(to)) + ", got " + kindName(from) +
                              (from == ValueKind::None ? "" : " '" + toText(v) + "'"));
}

const OperationInfo* TypeInfo::findOperation(std::string_view op) const {
  auto it = operations.find(op);
  return it == operations.end() ? nullptr : &it->second;
}

const FieldInfo* TypeInfo::findField(std::string_view field) const {
  auto it = fields.find(field);
  return it == fields.end() ? nullptr : &it->second;
}

void TypeInfo::invoke(Component& target, std::string_view op, const Value& arg) const {
  const OperationInfo* info = findOperation(op);
  if (!info) throw std::runtime_error("unknown operation '" + std::string(op) + "' of " + name);
  Value converted;
  try {
    // The stored call uses std::get on the declared kind, so the argument must have exactly that
    // kind by then: text "3" for an Int operation arrives as 3.
    converted = convertValue(arg, info->argument);
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error("operation '" + std::string(op) + "' of " + name + ": " + e.what());
  }
  info->call(target, converted);
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index type,
                            std::function<std::unique_ptr<Component>()> create) {
  auto& slot = byName_[name];
  // Registering a name again refills the same TypeInfo, so pointers to it stay valid and
  // operations and fields already added remain.
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = std::move(name);
  slot->create = std::move(create);
  byType_[type] = slot.get();
  return *slot;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::get(std::string_view name) const {
  if (const TypeInfo* t = find(name)) return *t;
  throw std::runtime_error("unknown component type '" + std::string(name) + "'");
}

std::unique_ptr<Component> TypeRegistry::create(std::string_view name) const {
  const TypeInfo& info = get(name);
  auto c = info.create();
  // Set from the requested name, so attach later keeps it and does not look the type up again.
  c->type_ = &info;
  markDefaultHooks(*c);
  return c;
}

void TypeRegistry::attach(Component& c) const {
  // typeid gives the dynamic type and the match is exact: an unregistered class derived from a
  // registered one stays without type info.
  if (!c.type_) c.type_ = find(typeid(c));
  markDefaultHooks(c);
}

// Only ever sets the marks. Without type info they stay unset until the default hook itself runs
// once and sets its own.
void TypeRegistry::markDefaultHooks(Component& c) {
  if (!c.type_) return;
  if (!c.type_->frameHook) c.noFrameHook_ = true;
  if (!c.type_->physicsStepHook) c.noPhysicsStepHook_ = true;
}

}  // namespace kg
