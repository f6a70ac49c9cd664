// How a surface looks: colour, textures and the kind of shader that draws it. Materials are
// shared by name within a scene, so changing one changes every renderer that uses it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace kg {

class Scene;

/// A texture as a material refers to it: a resource path ("Textures/3"), or a texture the
/// renderer made at run time (a render target, a downloaded picture) by its id; both empty
/// means none.
struct TextureRef {
  std::string path;
  int id = 0;

  static TextureRef resource(std::string path) { return {std::move(path), 0}; }
  static TextureRef runtime(int id) { return {{}, id}; }
  bool empty() const { return path.empty() && id == 0; }
  bool operator==(const TextureRef&) const = default;
};

/// The shaders the renderer knows.
enum class ShaderKind { Lit, Unlit, Transparent, Shadow, MirrorFloor };

/// "lit", "unlit", "transparent", "shadow", "mirrorFloor"; unknown names throw
/// std::invalid_argument naming them.
ShaderKind shaderKindFromName(std::string_view name);
const char* shaderKindName(ShaderKind kind);

/// Values that one or many renderers draw with. Copyable: a copy is an independent instance.
class Material {
 public:
  /// The texture property every shader has.
  static constexpr std::string_view kMainTexture = "_MainTex";
  /// The mirrored scene a mirror floor blends in.
  static constexpr std::string_view kReflectionTexture = "_ReflectionTex";

  explicit Material(std::string name = "Default", ShaderKind shader = ShaderKind::Lit);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  ShaderKind shader() const { return shader_; }
  void setShader(ShaderKind shader) { shader_ = shader; }

  /// RGBA, 0..1; alpha matters for transparent and shadow shaders.
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Drawing order, lower first: the shader's (opaque 2000, transparent and shadow 3000)
  /// unless set.
  int renderQueue() const;
  void setRenderQueue(int queue) { renderQueue_ = queue; }
  void resetRenderQueue() { renderQueue_.reset(); }

  const TextureRef& mainTexture() const { return texture(kMainTexture); }
  void setMainTexture(TextureRef t) { setTexture(kMainTexture, std::move(t)); }

  /// Whether the shader reads a texture of this name ("_MainTex" always, "_ReflectionTex" on
  /// mirror floors).
  bool hasTexture(std::string_view property) const;
  /// The texture of a property, or an empty one.
  const TextureRef& texture(std::string_view property) const;
  /// Sets it; a property the shader does not read is kept but not drawn.
  void setTexture(std::string_view property, TextureRef t);

 private:
  std::string name_;
  ShaderKind shader_;
  std::optional<int> renderQueue_;
  std::map<std::string, TextureRef, std::less<>> textures_;
};

/// The shared materials of each scene, by name. A material lives as long as someone holds it
/// (the renderers that use it, or the game); the library only remembers it while it lives, so
/// a scene's materials go away with the scene.
class MaterialLibrary {
 public:
  /// The scene's material called `name`; when there is none yet it is made as a copy of
  /// `initial` (or a default white "lit" material) under that name.
  static std::shared_ptr<Material> shared(const Scene& scene, std::string_view name, const Material* initial = nullptr);
  /// The scene's material called `name` if anyone still holds it, else nullptr.
  static std::shared_ptr<Material> find(const Scene& scene, std::string_view name);
};

}  // namespace kg
