// Builds a Scene from its JSON description: objects, transforms, interface rectangles and
// components made by type name from the registry.
#pragma once

#include <string>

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

}  // namespace kg
