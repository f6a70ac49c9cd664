// Builds a Scene from its JSON description: objects, transforms, interface rectangles and
// components made by type name from the registry.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kg {

class Scene;

/// Adds the objects of the scene file `file` to `scene` and runs their creation hooks.
/// Any error throws SceneError naming the file, the object path and the field.
///
/// Format: { "templates": { NAME: OBJECT, ... }, "objects": [ OBJECT, ... ] } where OBJECT is
/// { "name", "template"?, "tag"?, "layer"?, "active"?, "position"?, "rotation"? (Euler degrees),
///   "scale"?, "rect"? { "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" },
///   "components"? [ { "type": NAME, FIELD: VALUE, ... } ], "children"? [ OBJECT, ... ] }.
/// An object naming a template starts as a copy of it; its own keys replace the template's.
/// Component keys set the registered fields of that name; a type with its own settings reader
/// gets the whole entry. Comments are allowed in the file.
void loadSceneFile(const std::string& file, Scene& scene);

/// The same from text already read (`origin` names it in errors).
void loadSceneText(const std::string& text, const std::string& origin, Scene& scene);

/// A scene file read and parsed but not built: what a background load prepares off the main
/// thread. Plain data; building it is the main thread's.
struct SceneDocument;
struct SceneDocumentDeleter {
  void operator()(SceneDocument* d) const;
};
using SceneDocumentPtr = std::unique_ptr<SceneDocument, SceneDocumentDeleter>;

/// Reads and parses; throws SceneError naming the file (any thread).
SceneDocumentPtr parseSceneFile(const std::string& file);
SceneDocumentPtr parseSceneText(const std::string& text, const std::string& origin);
/// Builds the parsed scene into `scene` and runs the creation hooks, as loadSceneFile does.
void buildScene(const SceneDocument& parsed, Scene& scene);

/// A text value of the scene file and the key it stands under (the list's key for list items).
struct SceneString {
  std::string key;
  std::string value;
  /// Under an object that starts inactive (itself or one above it).
  bool hidden = false;
  /// One text of a list of texts: one of several choices (alley pictures, term pictures), of
  /// which the game shows one at a time.
  bool listed = false;
};
/// Every text value in the file, in file order (what a load scans for resource paths).
std::vector<SceneString> sceneStrings(const SceneDocument& scene);
/// The asset folders the scene asks to have ready before it starts ("preload": ["Sounds"]),
/// for resources its code names rather than its data; throws SceneError when malformed.
std::vector<std::string> scenePreloadFolders(const SceneDocument& scene);
/// The file the scene was read from.
const std::string& sceneOrigin(const SceneDocument& scene);

}  // namespace kg
