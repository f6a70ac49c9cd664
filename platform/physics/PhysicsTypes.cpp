/*
 * Turns a component's JSON entry into setter calls on rigid bodies and colliders, and refuses a
 * bad entry by throwing. registerPhysicsTypes ties a type name to a callback. The callback first
 * checks the entry's keys with onlyKeys, for colliders then applies the shared settings through
 * configureCollider, and last reads the type's own settings. Small readers such as number, flag
 * and vec3 check a value before it reaches a setter and report failures through bad. A setting
 * that is absent calls no setter, so the component keeps the value it had.
 */
#include "platform/physics/PhysicsTypes.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Registry.h"

namespace kg {
namespace {

using nlohmann::json;

// Being noreturn lets combineOf end in a call to this without returning a value. A mass of -1 ends
// up here as "setting 'mass' must be > 0.000000, got -1".
[[noreturn]] void bad(std::string_view key, const std::string& why) {
  throw std::runtime_error("setting '" + std::string(key) + "' " + why);
}

// Must list the same keys configureCollider reads: one missing here is refused by onlyKeys before
// it could be read, and one listed but not read there would be accepted and silently ignored.
constexpr std::string_view kColliderKeys[] = {"isTrigger",         "friction",           "restitution", "rollingFriction",
                                              "frictionCombine", "restitutionCombine", "center"};

/// Every key of the entry must be one the type knows (the loader's "type" aside); colliders
/// also know the keys every collider has.
void onlyKeys(const json& j, std::initializer_list<std::string_view> known, bool collider) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
    if (collider && std::find(std::begin(kColliderKeys), std::end(kColliderKeys), it.key()) != std::end(kColliderKeys))
      continue;
    throw std::runtime_error("unknown setting '" + it.key() + "'");
  }
}

float number(const json& j, std::string_view key) {
  const json& v = j.at(std::string(key));
  if (!v.is_number()) bad(key, "must be a number, got " + v.dump());
  const float f = v.get<float>();
  // Checked after narrowing to float: 1e39 is a finite double in the JSON but becomes infinity as
  // a float, and is refused here.
  if (!std::isfinite(f)) bad(key, "must be finite, got " + v.dump());
  return f;
}

// With `inclusive` false the bound itself is refused. The comparison uses the float, so 1e-60
// rounds to 0 and fails a "> 0" check.
float atLeast(const json& j, std::string_view key, float low, bool inclusive) {
  const float f = number(j, key);
  if (inclusive ? f < low : f <= low)
    bad(key, std::string("must be ") + (inclusive ? ">= " : "> ") + std::to_string(low) + ", got " + j.at(std::string(key)).dump());
  return f;
}

// Takes JSON true and false only; 0, 1 and "true" are refused rather than converted.
bool flag(const json& j, std::string_view key) {
  const json& v = j.at(std::string(key));
  if (!v.is_boolean()) bad(key, "must be true or false, got " + v.dump());
  return v.get<bool>();
}

// Takes the value itself rather than looking it up, so it serves both a keyed setting and the
// elements of a "points" list; `key` only names the setting in the message.
Vec3 vec3Of(const json& v, std::string_view key) {
  if (!v.is_array() || v.size() != 3) bad(key, "must be [x, y, z], got " + v.dump());
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number()) bad(key, "must be [x, y, z] of numbers, got " + v.dump());
    out[i] = v[i].get<float>();
    if (!std::isfinite(out[i])) bad(key, "must be finite, got " + v.dump());
  }
  return out;
}

Vec3 vec3(const json& j, std::string_view key) { return vec3Of(j.at(std::string(key)), key); }

// True for a key whose value is null as well, so null goes on to the type checks and is refused
// instead of counting as absent.
bool has(const json& j, const char* key) { return j.contains(key); }

MaterialCombine combineOf(const json& j, std::string_view key) {
  const json& v = j.at(std::string(key));
  static constexpr std::pair<std::string_view, MaterialCombine> kWays[] = {{"average", MaterialCombine::Average},
                                                                           {"minimum", MaterialCombine::Minimum},
                                                                           {"multiply", MaterialCombine::Multiply},
                                                                           {"maximum", MaterialCombine::Maximum}};
  // A value that is not a string skips the search and gets the same message as an unknown name.
  // Names match exactly, so "Average" is refused.
  if (v.is_string()) {
    for (const auto& [name, way] : kWays)
      if (v.get<std::string>() == name) return way;
  }
  bad(key, "must be \"average\", \"minimum\", \"multiply\" or \"maximum\", got " + v.dump());
}

// Applies settings one by one as they are checked: if a later one throws, the earlier ones are
// already set on the collider.
void configureCollider(Collider& c, const json& j) {
  if (has(j, "isTrigger")) c.setTrigger(flag(j, "isTrigger"));
  if (has(j, "friction")) c.setFriction(atLeast(j, "friction", 0.0f, true));
  if (has(j, "restitution")) {
    const float r = number(j, "restitution");
    if (r < 0.0f || r > 1.0f) bad("restitution", "must be 0..1, got " + j.at("restitution").dump());
    c.setRestitution(r);
  }
  if (has(j, "rollingFriction")) c.setRollingFriction(atLeast(j, "rollingFriction", 0.0f, true));
  if (has(j, "frictionCombine")) c.setFrictionCombine(combineOf(j, "frictionCombine"));
  if (has(j, "restitutionCombine")) c.setRestitutionCombine(combineOf(j, "restitutionCombine"));
  if (has(j, "center")) c.setCenter(vec3(j, "center"));
}

}  // namespace

void registerPhysicsTypes() {
  registerType<Rigidbody>("Rigidbody").configure([](Rigidbody& rb, const json& j) {
    // Runs before any setter, so a misspelt key throws while the body is still untouched.
    onlyKeys(j, {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation", "centerOfMass", "ccd",
                 "maxAngularVelocity"},
             false);
    if (has(j, "mass")) rb.setMass(atLeast(j, "mass", 0.0f, false));
    if (has(j, "drag")) rb.setDrag(atLeast(j, "drag", 0.0f, true));
    if (has(j, "angularDrag")) rb.setAngularDrag(atLeast(j, "angularDrag", 0.0f, true));
    if (has(j, "maxAngularVelocity")) rb.setMaxAngularVelocity(atLeast(j, "maxAngularVelocity", 0.0f, false));
    if (has(j, "useGravity")) rb.setUseGravity(flag(j, "useGravity"));
    if (has(j, "isKinematic")) rb.setKinematic(flag(j, "isKinematic"));
    if (has(j, "freezeRotation")) rb.setFreezeRotation(flag(j, "freezeRotation"));
    if (has(j, "ccd")) rb.setContinuousCollision(flag(j, "ccd"));
    if (has(j, "centerOfMass")) rb.setCenterOfMass(vec3(j, "centerOfMass"));
  });

  registerType<BoxCollider>("BoxCollider").configure([](BoxCollider& c, const json& j) {
    onlyKeys(j, {"size"}, true);
    configureCollider(c, j);
    if (has(j, "size")) {
      const Vec3 s = vec3(j, "size");
      // Zero is allowed along an axis, unlike the sphere's and capsule's radius, which must be
      // above zero.
      if (s.x < 0.0f || s.y < 0.0f || s.z < 0.0f) bad("size", "must not be negative, got " + j.at("size").dump());
      c.setSize(s);
    }
  });

  registerType<SphereCollider>("SphereCollider").configure([](SphereCollider& c, const json& j) {
    onlyKeys(j, {"radius"}, true);
    configureCollider(c, j);
    if (has(j, "radius")) c.setRadius(atLeast(j, "radius", 0.0f, false));
  });

  registerType<CapsuleCollider>("CapsuleCollider").configure([](CapsuleCollider& c, const json& j) {
    onlyKeys(j, {"radius", "height", "direction"}, true);
    configureCollider(c, j);
    if (has(j, "radius")) c.setRadius(atLeast(j, "radius", 0.0f, false));
    if (has(j, "height")) c.setHeight(atLeast(j, "height", 0.0f, true));
    if (has(j, "direction")) {
      const json& v = j.at("direction");
      // The integer test comes first so get<int> is not reached for a string or list, where it
      // would throw the library's own error. A value written 1.0 is stored as floating point and
      // refused.
      if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 2)
        bad("direction", "must be 0 (x), 1 (y) or 2 (z), got " + v.dump());
      c.setDirection(v.get<int>());
    }
  });

  registerType<ConvexHullCollider>("ConvexHullCollider").configure([](ConvexHullCollider& c, const json& j) {
    // "mesh" names the mesh whose vertices the scene loader hands over through setPoints.
    onlyKeys(j, {"points", "mesh"}, true);
    configureCollider(c, j);
    if (has(j, "points")) {
      const json& v = j.at("points");
      if (!v.is_array()) bad("points", "must be a list of [x, y, z], got " + v.dump());
      // Four is the fewest points that can enclose a volume, but only the count is checked here:
      // repeated or coplanar points still pass.
      if (v.size() < 4) bad("points", "needs at least 4 points, got " + std::to_string(v.size()));
      std::vector<Vec3> points;
      points.reserve(v.size());
      // The whole list is read before setPoints is called, so one bad point throws without handing
      // over a partial hull.
      for (const json& p : v) points.push_back(vec3Of(p, "points"));
      c.setPoints(std::move(points));
    }
  });
}

}  // namespace kg
