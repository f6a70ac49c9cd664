/*
 * Tells the type registry how scene entries set up cameras, mesh renderers and particle systems.
 * Plain members are registered by pointer; values that need conversion or a setter go through
 * accessorField(). Colours are handled apart from the fields: a configure function for each type
 * first rejects keys that are neither fields nor its own colour settings, then reads the colours
 * with colorFrom(). registerRenderTypes() is the entry point that runs the three registrations.
 */
#include "platform/render/RenderTypes.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Registry.h"

namespace kg {

namespace {

using nlohmann::json;

/// A field read and written through the component's own accessors.
template <class T, class F, class Get, class Set>
void accessorField(TypeBuilder<T>& type, const std::string& name, Get get, Set set) {
  // Writes straight into the type's field table, replacing a field of the same name. The casts
  // rely on the caller passing a component of type T, and the setter on a Value that holds an F.
  // The getter's result is converted to F, so a getter may return a string literal for a
  // std::string field.
  type.info().fields[name] = {detail::kindFor<F>(), false,
                              [get](const Component* c) { return Value(F(get(*static_cast<const T*>(c)))); },
                              [set](Component* c, const Value& v) { set(*static_cast<T*>(c), std::get<F>(v)); }};
}

// Throws when the key is missing, so callers test contains() first. Three numbers give an opaque
// colour: [1, 0.5, 0] becomes (1, 0.5, 0, 1). The numbers are not clamped, and a string among them
// makes get<float>() throw.
Vec4 colorFrom(const json& entry, const char* key) {
  const json& v = entry.at(key);
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    throw std::runtime_error(std::string("'") + key + "' must be [r, g, b] or [r, g, b, a]");
  }
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
}

/// Types with a settings reader see every key of their entry; anything that is neither a
/// field nor one of their own settings is a mistake in the scene.
void rejectUnknownKeys(const json& entry, const TypeInfo& info, std::initializer_list<std::string_view> own) {
  // Stops at the first unknown key and names it, so a misspelt setting such as "colour" fails
  // instead of being ignored.
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || info.findField(key)) continue;
    bool known = false;
    for (std::string_view k : own) known = known || key == k;
    if (!known) throw std::runtime_error(info.name + " has no field '" + key + "'");
  }
}

void registerCamera() {
  auto type = registerType<Camera>("Camera")
                  .field("fieldOfView", &Camera::fieldOfView)
                  .field("nearClipPlane", &Camera::nearClipPlane)
                  .field("farClipPlane", &Camera::farClipPlane)
                  .field("orthographic", &Camera::orthographic)
                  .field("orthographicSize", &Camera::orthographicSize)
                  .field("depth", &Camera::depth);
  // The field carries an int while the mask is unsigned, so the bits are kept and the number may
  // look negative: a mask with all 32 bits set reads as -1, and writing -1 sets them all again.
  accessorField<Camera, int>(
      type, "cullingMask", [](const Camera& c) { return static_cast<int>(c.cullingMask); },
      [](Camera& c, int mask) { c.cullingMask = static_cast<std::uint32_t>(mask); });
  accessorField<Camera, float>(
      type, "aspect", [](const Camera& c) { return c.aspect(); }, [](Camera& c, float a) { c.setAspect(a); });
  accessorField<Camera, std::string>(
      type, "clearFlags",
      [](const Camera& c) {
        // Anything but Depth and Nothing reads as "solidColor", one of the words the setter below
        // accepts, so a value read can be written back.
        switch (c.clearFlags) {
          case Camera::ClearFlags::Depth:
            return "depth";
          case Camera::ClearFlags::Nothing:
            return "nothing";
          default:
            return "solidColor";
        }
      },
      [](Camera& c, const std::string& s) {
        if (s == "solidColor")
          c.clearFlags = Camera::ClearFlags::SolidColor;
        else if (s == "depth")
          c.clearFlags = Camera::ClearFlags::Depth;
        else if (s == "nothing")
          c.clearFlags = Camera::ClearFlags::Nothing;
        else
          throw std::invalid_argument("unknown clear flags '" + s + "' (solidColor, depth or nothing)");
      });
  // The lambda outlives this function, so it captures a pointer to the type's info and not the
  // local builder; that info must stay at the same address.
  const TypeInfo* info = &type.info();
  type.configure([info](Camera& c, const json& entry) {
    rejectUnknownKeys(entry, *info, {"clearColor"});
    if (entry.contains("clearColor")) c.clearColor = colorFrom(entry, "clearColor");
  });
}

void registerMeshRenderer() {
  auto type = registerType<MeshRenderer>("MeshRenderer")
                  .field("mesh", &MeshRenderer::mesh)
                  .field("lodMesh", &MeshRenderer::lodMesh)
                  .field("lodPixels", &MeshRenderer::lodPixels)
                  .field("castShadows", &MeshRenderer::castShadows)
                  .field("receiveShadows", &MeshRenderer::receiveShadows);
  // Goes through setMaterialName(), which drops the current material; a created renderer binds the
  // new one at once, so starting values set afterwards no longer reach it.
  accessorField<MeshRenderer, std::string>(
      type, "material", [](const MeshRenderer& r) { return r.materialName(); },
      [](MeshRenderer& r, const std::string& name) { r.setMaterialName(name); });
  // This and the two fields below read and write the starting material, so they do not show later
  // changes to the one in use.
  accessorField<MeshRenderer, std::string>(
      type, "texture", [](const MeshRenderer& r) { return r.initialMaterial().mainTexture().path; },
      [](MeshRenderer& r, const std::string& path) { r.initialMaterial().setMainTexture(TextureRef::resource(path)); });
  accessorField<MeshRenderer, std::string>(
      type, "shader", [](const MeshRenderer& r) { return std::string(shaderKindName(r.initialMaterial().shader())); },
      [](MeshRenderer& r, const std::string& s) { r.initialMaterial().setShader(shaderKindFromName(s)); });
  accessorField<MeshRenderer, int>(
      type, "renderQueue", [](const MeshRenderer& r) { return r.initialMaterial().renderQueue(); },
      [](MeshRenderer& r, int q) { r.initialMaterial().setRenderQueue(q); });
  const TypeInfo* info = &type.info();
  type.configure([info](MeshRenderer& r, const json& entry) {
    rejectUnknownKeys(entry, *info, {"color"});
    if (entry.contains("color")) r.initialMaterial().color = colorFrom(entry, "color");
  });
}

void registerParticleSystem() {
  auto type = registerType<ParticleSystem>("ParticleSystem")
                  .op("play", &ParticleSystem::play)
                  .op("stop", &ParticleSystem::stop)
                  .op("clear", &ParticleSystem::clear)
                  .field("duration", &ParticleSystem::duration)
                  .field("loop", &ParticleSystem::loop)
                  .field("playOnAwake", &ParticleSystem::playOnAwake)
                  .field("emissionRate", &ParticleSystem::emissionRate)
                  .field("burstCount", &ParticleSystem::burstCount)
                  .field("lifetime", &ParticleSystem::lifetime)
                  .field("startSpeed", &ParticleSystem::startSpeed)
                  .field("startSize", &ParticleSystem::startSize)
                  .field("gravity", &ParticleSystem::gravity)
                  .field("coneAngle", &ParticleSystem::coneAngle)
                  .field("shapeRadius", &ParticleSystem::shapeRadius)
                  .field("maxParticles", &ParticleSystem::maxParticles)
                  .field("texture", &ParticleSystem::texture)
                  .field("useRealTime", &ParticleSystem::useRealTime);
  const TypeInfo* info = &type.info();
  type.configure([info](ParticleSystem& p, const json& entry) {
    rejectUnknownKeys(entry, *info, {"startColor", "endColor"});
    // Each colour is optional: giving only "endColor" blends from the default white to it.
    if (entry.contains("startColor")) p.startColor = colorFrom(entry, "startColor");
    if (entry.contains("endColor")) p.endColor = colorFrom(entry, "endColor");
  });
}

}  // namespace

void registerRenderTypes() {
  registerCamera();
  registerMeshRenderer();
  registerParticleSystem();
}

}  // namespace kg
