/*
 * Reads scene JSON into a SceneDocument and builds a Scene from it. Parsing needs no Scene, so it
 * can run apart from building, and sceneStrings and scenePreloadFolders query the parsed document
 * without creating objects. buildScene works in three passes: the object tree with templates
 * resolved, then the components, then activation. Bad input ends in a SceneError that starts with
 * the document's origin and, where known, names the object.
 */
#include "platform/resources/SceneLoader.h"

#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"

namespace kg {

using nlohmann::json;

namespace {

// Borrows from the SceneDocument being built, which must outlive it; templates is null when the
// scene has none.
struct Context {
  const std::string& origin;
  const json* templates;
};

[[noreturn]] void fail(const Context& ctx, const std::string& where, const std::string& what) {
  throw SceneError(ctx.origin + ": " + where + ": " + what);
}

// A missing key, a wrong length or a non-number throws an exception that does not know the object;
// buildObject catches it and adds the object's path.
Vec3 vec3(const json& j, const char* key) {
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 3) throw std::runtime_error(std::string("'") + key + "' must be [x, y, z]");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

Vec2 vec2(const json& j, const char* key) {
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 2) throw std::runtime_error(std::string("'") + key + "' must be [x, y]");
  return {v[0].get<float>(), v[1].get<float>()};
}

Value jsonToValue(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // Must come before is_number, which is true for integers too. So 3 becomes an int and 3.0 a
  // float, and convertValue then fits either to the field's kind.
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  throw std::runtime_error("expected a number, true/false or a text, got " + j.dump());
}

// Resolves the template first, which may itself name another, then lays the node's own keys over
// it. The merge is one level deep: a node with its own "scale" keeps the template's "tag", but a
// node with its own "components" replaces the template's whole list. The result has no "template"
// key left.
json resolveTemplate(const Context& ctx, const json& node, const std::string& where) {
  if (!node.contains("template")) return node;
  const std::string name = node.at("template").get<std::string>();
  if (!ctx.templates || !ctx.templates->contains(name)) fail(ctx, where, "unknown template '" + name + "'");
  json merged = resolveTemplate(ctx, ctx.templates->at(name), where);
  for (auto it = node.begin(); it != node.end(); ++it)
    if (it.key() != "template") merged[it.key()] = it.value();
  return merged;
}

void addComponent(const Context& ctx, GameObject& obj, const json& entry) {
  const std::string where = "object '" + obj.path() + "'";
  if (!entry.is_object() || !entry.contains("type")) fail(ctx, where, "a component needs a \"type\"");
  const std::string type = entry.at("type").get<std::string>();
  const TypeInfo* info = TypeRegistry::instance().find(type);
  if (!info) fail(ctx, where, "unknown component type '" + type + "'");
  std::unique_ptr<Component> c = TypeRegistry::instance().create(type);
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (it.key() == "type") continue;
    if (const FieldInfo* f = info->findField(it.key())) {
      try {
        f->set(c.get(), convertValue(jsonToValue(it.value()), f->kind));
      } catch (const std::exception& e) {
        fail(ctx, where, type + " field '" + it.key() + "': " + e.what());
      }
    } else if (!info->configure) {
      fail(ctx, where, type + " has no field '" + it.key() + "'");
    }
  }
  if (info->configure) {
    try {
      // Runs after the plain fields are set, so the hook sees their values from the file instead
      // of the defaults.
      info->configure(*c, entry);
    } catch (const std::exception& e) {
      fail(ctx, where, type + ": " + e.what());
    }
  }
  // Attached only once filled in, so a component that fails above never reaches the object.
  obj.addComponent(std::move(c));
}

// Creates one object and, depth first, its children. Components are only noted in withComponents,
// parents before children, as pointers into the nodes stored in keep. Both containers must
// therefore stay alive until the components have been read.
void buildObject(const Context& ctx, Scene& scene, const json& raw, GameObject* parent,
                 std::vector<std::pair<GameObject*, const json*>>& withComponents,
                 std::deque<json>& keep) {
  const std::string parentPath = parent ? parent->path() + "/" : "";
  // The name is checked on the raw node, before templates are resolved, so each object must give
  // its own and cannot inherit it.
  if (!raw.is_object() || !raw.contains("name") || !raw.at("name").is_string()) {
    fail(ctx, "under '" + parentPath + "'", "an object needs a \"name\"");
  }
  keep.push_back(resolveTemplate(ctx, raw, "object '" + parentPath + raw.at("name").get<std::string>() + "'"));
  // This reference survives the recursion below, although children add to keep as well: push_back
  // on a deque does not move existing elements.
  const json& node = keep.back();
  // A "rect" key, the object's own or one from its template, decides at creation that the object
  // gets a RectTransform.
  const bool isRect = node.contains("rect");
  GameObject& obj = scene.createObject(node.at("name").get<std::string>(), parent, isRect);
  const std::string where = "object '" + obj.path() + "'";
  try {
    if (node.contains("tag")) obj.setTag(node.at("tag").get<std::string>());
    if (node.contains("layer")) obj.setLayer(node.at("layer").get<int>());
    if (node.contains("position")) obj.transform().setLocalPosition(vec3(node, "position"));
    if (node.contains("rotation")) obj.transform().setLocalEulerAngles(vec3(node, "rotation"));
    if (node.contains("scale")) obj.transform().setLocalScale(vec3(node, "scale"));
    if (isRect) {
      const json& r = node.at("rect");
      RectTransform& rt = *obj.rectTransform();
      if (r.contains("anchorMin")) rt.anchorMin = vec2(r, "anchorMin");
      if (r.contains("anchorMax")) rt.anchorMax = vec2(r, "anchorMax");
      // Read after anchorMin and anchorMax, so "anchor" wins over both when a file gives all
      // three.
      if (r.contains("anchor")) rt.anchorMin = rt.anchorMax = vec2(r, "anchor");
      if (r.contains("pivot")) rt.pivot = vec2(r, "pivot");
      if (r.contains("anchoredPosition")) rt.anchoredPosition = vec2(r, "anchoredPosition");
      if (r.contains("sizeDelta")) rt.sizeDelta = vec2(r, "sizeDelta");
    }
  } catch (const SceneError&) {
    throw;
  } catch (const std::exception& e) {
    fail(ctx, where, e.what());
  }
  if (node.contains("active") && !node.at("active").get<bool>()) obj.setActive(false);
  if (node.contains("components")) withComponents.emplace_back(&obj, &node.at("components"));
  if (node.contains("children")) {
    for (const json& child : node.at("children")) buildObject(ctx, scene, child, &obj, withComponents, keep);
  }
}

}  // namespace

// Defined only here, which keeps the JSON library out of the code that holds a SceneDocumentPtr.
// The deleter sits below it because delete needs the complete type.
struct SceneDocument {
  json doc;
  std::string origin;
};

void SceneDocumentDeleter::operator()(SceneDocument* d) const { delete d; }

SceneDocumentPtr parseSceneText(const std::string& text, const std::string& origin) {
  // Owned by the smart pointer before parsing starts, so a throw below frees it.
  SceneDocumentPtr parsed(new SceneDocument{json(), origin});
  try {
    parsed->doc = json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    throw SceneError(origin + ": not valid JSON: " + e.what());
  }
  const json& doc = parsed->doc;
  // buildScene relies on this check when it loops over "objects" without testing it again.
  if (!doc.is_object() || !doc.contains("objects") || !doc.at("objects").is_array()) {
    throw SceneError(origin + ": a scene needs an \"objects\" list");
  }
  return parsed;
}

SceneDocumentPtr parseSceneFile(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw SceneError("cannot read scene file " + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return parseSceneText(ss.str(), file);
}

namespace {
// Walks a JSON value and records each text with the nearest object key above it. Array elements
// take the array's key: "texture": ["A/1", "A/2"] gives two entries under "texture", both marked
// listed. An object inside an array starts afresh, so its direct texts are not listed.
void collectStrings(const json& j, const std::string& key, bool hidden, bool listed, std::vector<SceneString>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) collectStrings(it.value(), it.key(), hidden, false, out);
  } else if (j.is_array()) {
    for (const json& v : j) collectStrings(v, key, hidden, v.is_string(), out);
  } else if (j.is_string()) {
    out.push_back({key, j.get<std::string>(), hidden, listed});
  }
}

// An object's own values, then its children's, each knowing whether it starts inactive.
void collectObjectStrings(const json& node, bool hidden, std::vector<SceneString>& out) {
  if (!node.is_object()) return collectStrings(node, "objects", hidden, false, out);
  // Inactivity passes down: a child of an inactive object is hidden even if it says "active":
  // true. A value that is not a boolean is ignored here, while buildObject rejects it.
  const bool inactive = hidden || (node.contains("active") && node.at("active").is_boolean() && !node.at("active").get<bool>());
  for (auto it = node.begin(); it != node.end(); ++it) {
    // Children go through this function, not collectStrings, so that each one's own "active" is
    // taken into account.
    if (it.key() == "children" && it.value().is_array()) {
      for (const json& child : it.value()) collectObjectStrings(child, inactive, out);
    } else {
      collectStrings(it.value(), it.key(), inactive, false, out);
    }
  }
}
}  // namespace

std::vector<SceneString> sceneStrings(const SceneDocument& scene) {
  std::vector<SceneString> out;
  for (auto it = scene.doc.begin(); it != scene.doc.end(); ++it) {
    if (it.key() == "objects" && it.value().is_array()) {
      for (const json& node : it.value()) collectObjectStrings(node, false, out);
    } else {
      // Texts outside "objects", those in "templates" included, count as not hidden, even if a
      // template has "active": false. Templates are not merged into the objects here.
      collectStrings(it.value(), it.key(), false, false, out);
    }
  }
  return out;
}

std::vector<std::string> scenePreloadFolders(const SceneDocument& scene) {
  std::vector<std::string> out;
  // The list is optional and its absence gives no folders; a wrong type is an error.
  if (!scene.doc.contains("preload")) return out;
  const json& list = scene.doc.at("preload");
  if (!list.is_array()) throw SceneError(scene.origin + ": \"preload\" must be a list of asset folders");
  for (const json& v : list) {
    if (!v.is_string()) throw SceneError(scene.origin + ": \"preload\" must be a list of asset folders");
    out.push_back(v.get<std::string>());
  }
  return out;
}

const std::string& sceneOrigin(const SceneDocument& scene) { return scene.origin; }

// The scene is filled in place. If a step throws, nothing here removes the objects already
// created, so the caller is left with a partly built scene.
void buildScene(const SceneDocument& parsed, Scene& scene) {
  const json& doc = parsed.doc;
  const std::string& origin = parsed.origin;
  const json* templates = doc.contains("templates") ? &doc.at("templates") : nullptr;
  Context ctx{origin, templates};
  // The whole tree first, then the components, so a component's creation hook can find any
  // object of the scene.
  std::vector<std::pair<GameObject*, const json*>> withComponents;
  std::deque<json> keep;  // stable addresses: components are read after the whole tree
  // Top-level objects have no parent, hence the nullptr; each call adds its whole subtree before
  // the next begins.
  for (const json& node : doc.at("objects")) buildObject(ctx, scene, node, nullptr, withComponents, keep);
  for (auto& [obj, list] : withComponents) {
    for (const json& entry : *list) addComponent(ctx, *obj, entry);
  }
  try {
    // Comes last, when each object has its components. Only this call needs the origin added,
    // since fail already puts it into the errors from the two passes above.
    scene.activateLoadedObjects();
  } catch (const SceneError& e) {
    throw SceneError(origin + ": " + e.what());
  }
}

void loadSceneText(const std::string& text, const std::string& origin, Scene& scene) {
  // The temporary document lives until the end of this full expression, so the pointers buildScene
  // takes into it stay valid throughout.
  buildScene(*parseSceneText(text, origin), scene);
}

void loadSceneFile(const std::string& file, Scene& scene) { buildScene(*parseSceneFile(file), scene); }

}  // namespace kg
