/*
 * Holds the values a surface is drawn with and a process-wide table that lets renderers of one
 * scene share a material by name. The table keeps weak references, so the shared pointers handed
 * out decide how long a material lives. Textures are stored per property name, whether or not the
 * current shader reads them.
 */
#include "platform/render/Material.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace kg {

namespace {

// Both name lookups search this table, so a new ShaderKind needs a row here and a larger array
// size.
constexpr std::array<std::pair<ShaderKind, const char*>, 5> kShaderNames{{
    {ShaderKind::Lit, "lit"},
    {ShaderKind::Unlit, "unlit"},
    {ShaderKind::Transparent, "transparent"},
    {ShaderKind::Shadow, "shadow"},
    {ShaderKind::MirrorFloor, "mirrorFloor"},
}};

int defaultQueue(ShaderKind kind) {
  return kind == ShaderKind::Transparent || kind == ShaderKind::Shadow ? 3000 : 2000;
}

using LibraryKey = std::pair<const Scene*, std::string>;

// Keyed by the scene's address and the name, so equal names in two scenes stay separate.
std::map<LibraryKey, std::weak_ptr<Material>, std::less<>>& library() {
  static std::map<LibraryKey, std::weak_ptr<Material>, std::less<>> materials;
  return materials;
}

}  // namespace

ShaderKind shaderKindFromName(std::string_view name) {
  for (const auto& [kind, text] : kShaderNames)
    if (name == text) return kind;
  throw std::invalid_argument("unknown shader '" + std::string(name) +
                              "' (lit, unlit, transparent, shadow or mirrorFloor)");
}

const char* shaderKindName(ShaderKind kind) {
  for (const auto& [k, text] : kShaderNames)
    if (k == kind) return text;
  return "lit";
}

Material::Material(std::string name, ShaderKind shader) : name_(std::move(name)), shader_(shader) {}

// Without an override the queue follows the shader, so setShader can move a material from 2000 to
// 3000.
int Material::renderQueue() const { return renderQueue_ ? *renderQueue_ : defaultQueue(shader_); }

bool Material::hasTexture(std::string_view property) const {
  return property == kMainTexture || (property == kReflectionTexture && shader_ == ShaderKind::MirrorFloor);
}

const TextureRef& Material::texture(std::string_view property) const {
  // A static empty value lets the function return a reference even when the property is not set.
  static const TextureRef none;
  auto it = textures_.find(property);
  return it == textures_.end() ? none : it->second;
}

void Material::setTexture(std::string_view property, TextureRef t) {
  // Setting an empty texture removes the entry, so the map holds no empty ones.
  if (t.empty()) {
    if (auto it = textures_.find(property); it != textures_.end()) textures_.erase(it);
    return;
  }
  textures_.insert_or_assign(std::string(property), std::move(t));
}

std::shared_ptr<Material> MaterialLibrary::find(const Scene& scene, std::string_view name) {
  auto& lib = library();
  auto it = lib.find(LibraryKey(&scene, std::string(name)));
  // An entry can outlast its material; lock() then gives nullptr, the same as no entry.
  return it == lib.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Material> MaterialLibrary::shared(const Scene& scene, std::string_view name, const Material* initial) {
  // An existing material is returned as it is, and `initial` is ignored.
  if (auto existing = find(scene, name)) return existing;
  auto& lib = library();
  // Dead entries are cleared only when a material is made, which keeps the table from growing as
  // scenes come and go.
  std::erase_if(lib, [](const auto& entry) { return entry.second.expired(); });
  auto made = std::make_shared<Material>(initial ? *initial : Material());
  made->setName(std::string(name));
  lib[LibraryKey(&scene, std::string(name))] = made;
  return made;
}

}  // namespace kg
