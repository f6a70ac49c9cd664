/*
 * Turns the JSON entry of an Animator component into an AnimController and connects that to the
 * type registry. Parsing runs from the outside in: parseAnimController reads the parameters, then
 * the states with their clips and tracks, then the transitions. Unknown settings and malformed
 * values are refused on the spot with a std::runtime_error that says where in the entry it
 * happened. Checks that need the whole controller, such as a transition naming an existing state,
 * are left to AnimController::validate, which runs last.
 */
#include "platform/anim/AnimTypes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/anim/Animator.h"
#include "platform/scene/Registry.h"

namespace kg {

using nlohmann::json;

namespace {

// A misspelt setting has to fail here, because get() treats a missing key as a wish for the
// default and would hide the mistake. The object check also comes first for the parsers that call
// this, so they can look up keys in j without testing it again.
void onlyKeys(const json& j, const std::string& where, std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) throw std::runtime_error(where + " must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || it.key() == a;
    if (!known) throw std::runtime_error(where + " has no setting '" + it.key() + "'");
  }
}

// Only a missing key gives the fallback. A key that is present with null is an error for the
// strings, bools and floats read here, because the conversion throws.
template <class T>
T get(const json& j, const char* key, const std::string& where, T fallback) {
  if (!j.contains(key)) return fallback;
  try {
    return j.at(key).get<T>();
  } catch (const json::exception&) {
    throw std::runtime_error(where + ": '" + key + "' has the wrong kind of value: " + j.at(key).dump());
  }
}

AnimTrack parseTrack(const json& j, const std::string& state) {
  std::string where = "state '" + state + "' track";
  onlyKeys(j, where, {"path", "property", "interpolation", "keys"});
  AnimTrack t;
  // The path is read before the other settings so that it can be added to the error prefix; every
  // later message then tells which track of the state is meant.
  t.path = get<std::string>(j, "path", where, "");
  where += " '" + t.path + "'";
  const std::string property = get<std::string>(j, "property", where, "position");
  if (property == "position") {
    t.property = AnimProperty::Position;
  } else if (property == "rotation") {
    t.property = AnimProperty::Rotation;
  } else if (property == "scale") {
    t.property = AnimProperty::Scale;
  } else {
    throw std::runtime_error(where + ": property '" + property + "' is not position, rotation or scale");
  }
  const std::string how = get<std::string>(j, "interpolation", where, "linear");
  if (how == "linear") {
    t.interpolation = AnimInterpolation::Linear;
  } else if (how == "smooth") {
    t.interpolation = AnimInterpolation::Smooth;
  } else {
    throw std::runtime_error(where + ": interpolation '" + how + "' is not linear or smooth");
  }
  if (!j.contains("keys") || !j.at("keys").is_array()) throw std::runtime_error(where + " needs \"keys\"");
  for (const json& k : j.at("keys")) {
    // Checking the shape of the whole key first means the conversions below cannot fail on a
    // missing or non-numeric element. The key [0, 0, 9.7, 0] becomes time 0 with the value (0,
    // 9.7, 0). An empty list of keys and times that run backwards pass here and are refused by
    // validate().
    if (!k.is_array() || k.size() != 4 || !std::all_of(k.begin(), k.end(), [](const json& n) { return n.is_number(); }))
      throw std::runtime_error(where + ": a key must be [time, x, y, z], got " + k.dump());
    t.keys.push_back({k[0].get<float>(), {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}});
  }
  return t;
}

AnimState parseState(const json& j) {
  onlyKeys(j, "a state", {"name", "clip"});
  AnimState s;
  s.name = get<std::string>(j, "name", "a state", "");
  if (s.name.empty()) throw std::runtime_error("a state needs a \"name\"");
  // A state without a clip is allowed: it has length 0 and no tracks, so it moves nothing and
  // counts as played to its end on the first advance that does not switch state.
  if (!j.contains("clip")) return s;
  const std::string where = "state '" + s.name + "' clip";
  const json& c = j.at("clip");
  onlyKeys(c, where, {"length", "loop", "tracks"});
  s.clip.loop = get<bool>(c, "loop", where, false);
  if (c.contains("tracks")) {
    if (!c.at("tracks").is_array()) throw std::runtime_error(where + ": \"tracks\" must be a list");
    for (const json& t : c.at("tracks")) s.clip.tracks.push_back(parseTrack(t, s.name));
  }
  // The default length is the latest final key of all tracks: tracks that end at 1 and 1.5 seconds
  // give 1.5. The empty check is needed because back() has no meaning on an empty list, and
  // validate() has not yet refused such a track.
  float last = 0.0f;
  for (const AnimTrack& t : s.clip.tracks)
    if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
  // A given length wins over the keys. A shorter one cuts the tracks off, a longer one holds their
  // last values until the end.
  s.clip.length = get<float>(c, "length", where, last);
  return s;
}

AnimTransition parseTransition(const json& j) {
  onlyKeys(j, "a transition", {"from", "to", "when", "exitAtEnd", "blend"});
  AnimTransition t;
  t.from = get<std::string>(j, "from", "a transition", "");
  t.to = get<std::string>(j, "to", "a transition", "");
  const std::string where = "transition '" + t.from + "' -> '" + t.to + "'";
  // The prefix already shows both names, so an empty pair of quotes in the message tells which one
  // is absent.
  if (t.from.empty() || t.to.empty()) throw std::runtime_error(where + " needs \"from\" and \"to\"");
  t.exitAtEnd = get<bool>(j, "exitAtEnd", where, false);
  t.blend = get<float>(j, "blend", where, 0.0f);
  if (j.contains("when")) {
    const json& w = j.at("when");
    if (!w.is_object()) throw std::runtime_error(where + ": \"when\" must map parameters to true or false");
    for (auto it = w.begin(); it != w.end(); ++it) {
      if (!it.value().is_boolean()) throw std::runtime_error(where + ": condition '" + it.key() + "' must be true or false");
      t.when.emplace_back(it.key(), it.value().get<bool>());
    }
  }
  return t;
}

}  // namespace

AnimController parseAnimController(const json& entry) {
  // "type" and "speed" are accepted but not read in this function; speed is registered as a field
  // of the component in registerAnimTypes().
  onlyKeys(entry, "Animator", {"type", "speed", "parameters", "states", "transitions", "default"});
  AnimController c;
  if (entry.contains("parameters")) {
    const json& p = entry.at("parameters");
    // The map form gives each parameter its starting value, the list form starts them all at
    // false. Only the list can carry the same name twice, and validate() refuses that.
    if (p.is_object()) {
      for (auto it = p.begin(); it != p.end(); ++it) {
        if (!it.value().is_boolean()) throw std::runtime_error("parameter '" + it.key() + "' must start true or false");
        c.parameters.emplace_back(it.key(), it.value().get<bool>());
      }
    } else if (p.is_array()) {
      for (const json& n : p) {
        if (!n.is_string()) throw std::runtime_error("parameter names must be texts, got " + n.dump());
        c.parameters.emplace_back(n.get<std::string>(), false);
      }
    } else {
      throw std::runtime_error("\"parameters\" must be a list of names or map names to true/false");
    }
  }
  if (entry.contains("states")) {
    if (!entry.at("states").is_array()) throw std::runtime_error("\"states\" must be a list");
    for (const json& s : entry.at("states")) c.states.push_back(parseState(s));
  }
  if (entry.contains("transitions")) {
    if (!entry.at("transitions").is_array()) throw std::runtime_error("\"transitions\" must be a list");
    for (const json& t : entry.at("transitions")) c.transitions.push_back(parseTransition(t));
  }
  // Without a "default" the first state listed is used, so the order of the states matters then.
  // With no states the name stays empty, which validate() accepts.
  c.defaultState = get<std::string>(entry, "default", "Animator", c.states.empty() ? "" : c.states.front().name);
  c.validate();
  return c;
}

// The configure step parses and validates the entry before setController() is reached, so a bad
// entry throws without touching the component.
void registerAnimTypes() {
  registerType<Animator>("Animator")
      .op("play", &Animator::play)
      .field("speed", &Animator::speed)
      .configure([](Animator& a, const json& entry) { a.setController(parseAnimController(entry)); });
}

}  // namespace kg
