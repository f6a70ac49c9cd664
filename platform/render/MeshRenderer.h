// Draws a mesh resource with a material. The scene names the material; renderers naming the
// same one share it.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace kg {

/// The renderer draws while it is enabled and its object is active. Its material is bound
/// when the renderer is created (or first asked for): a material name binds the scene's shared
/// material of that name, made from this renderer's initial values if it does not exist yet;
/// no name gives the renderer a material of its own made from them.
class MeshRenderer : public Component {
 public:
  /// The mesh resource path, e.g. "Meshes/pin".
  std::string mesh;
  /// A cheaper mesh of the same shape, drawn instead of `mesh` in a view where the object is
  /// small: its bounding sphere less than `lodPixels` pixels across in the picture being drawn
  /// (the screen, or a camera's render texture). Empty, or `lodPixels` <= 0: always `mesh`.
  std::string lodMesh;
  float lodPixels = 0.0f;
  bool castShadows = true;
  bool receiveShadows = true;

  /// The name of the shared material this renderer asks for ("" for a material of its own).
  const std::string& materialName() const { return materialName_; }
  /// Asks for the scene's shared material of this name; binds it at once when created.
  void setMaterialName(std::string name);
  /// The values a material made for this renderer starts with (colour, main texture, shader).
  /// Changing them after the material is bound changes nothing.
  Material& initialMaterial() { return initial_; }
  const Material& initialMaterial() const { return initial_; }

  /// The material this renderer draws with: the shared one, or its own instance once
  /// material() has been called. Changing it changes every renderer that shares it.
  Material* sharedMaterial();
  /// Draw with `m` from now on (shared with whoever else holds it; nullptr: no material);
  /// drops any instance.
  void setSharedMaterial(std::shared_ptr<Material> m);
  /// A copy of the shared material made on the first call and owned by this renderer, which
  /// draws with it from then on; changing it changes this renderer only. A renderer left with
  /// no material gets a default one.
  Material& material();
  /// Whether material() has made this renderer its own instance.
  bool hasInstance() const { return instanced_; }

  void onCreate() override;

 private:
  void bind();

  std::string materialName_;
  Material initial_;
  std::shared_ptr<Material> material_;
  bool bound_ = false;  // material_ is what the scene asked for (possibly none)
  bool instanced_ = false;
  bool attached_ = false;  // created in its scene, so names can be bound at once
};

}  // namespace kg
