// The polished lane's mirror: each camera that is about to draw the floor first renders the
// scene once more from the mirrored viewpoint into a texture, which the floor's material blends in.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"

namespace kg {
class Material;
class MeshRenderer;
}  // namespace kg

namespace keglaro {

/// On the object whose MeshRenderer draws the mirror surface (the lane floor). The mirror plane
/// runs through the object's world position with its world up axis as the normal. Needs the
/// scene object "cameraReflection" with a Camera (creation throws kg::SceneError without one);
/// that camera is switched off at creation and drawn only from here. The reflection goes to
/// the texture "_ReflectionTex" of every shared material of the object's renderers ("mirrorFloor"
/// materials), and so to everything that shares them.
/// Scene fields: "m_DisablePixelLights", "m_TextureSize", "m_ClipPlaneOffset", "m_ReflectLayers".
class DiffuseReflection : public kg::Component, public kg::RenderObjectListener {
 public:
  /// Objects on this layer never show in a reflection, whatever m_ReflectLayers says.
  static constexpr int kNeverReflectedLayer = 4;
  /// Depth buffer of the reflection texture, bits.
  static constexpr int kDepthBits = 16;

  /// Per-pixel lights off while the reflection renders. The renderer lights everything with
  /// its one directional light and has no per-pixel light budget, so this has nothing to turn
  /// off today; it is kept as a scene setting.
  bool m_DisablePixelLights = true;
  /// Width and height of the reflection texture, pixels (> 0). A change takes effect on the
  /// next pass, which remakes the texture.
  int m_TextureSize = 256;
  /// How far the mirror (and clip) plane lies above the surface along its normal, world units.
  float m_ClipPlaneOffset = 0.07f;
  /// Layers drawn in the reflection: bit n for layer n; -1 is all of them.
  int m_ReflectLayers = -1;

  ~DiffuseReflection() override;

  void onCreate() override;
  /// Frees the reflection texture (and takes it off the floor's material); the next pass
  /// after re-enabling makes a new one.
  void onDisable() override;
  void onWillRenderObject(kg::Camera& camera) override;

  /// The reflection about `plane` (a, b, c, d: the points with a·x + b·y + c·z + d = 0, unit
  /// normal), for column vectors, written into `reflectionMat`.
  static void CalculateReflectionMatrix(kg::Mat4& reflectionMat, kg::Vec4 plane);
  /// The mirror plane through `pos` with unit normal `normal`, lifted `clipPlaneOffset` along it.
  static kg::Vec4 mirrorPlane(kg::Vec3 pos, kg::Vec3 normal, float clipPlaneOffset);
  /// The plane through `pos` + `normal` × `clipPlaneOffset` with normal `normal` × `sideSign`,
  /// in the space that `worldToCamera` maps to, as (normal, distance).
  static kg::Vec4 cameraSpacePlane(const kg::Mat4& worldToCamera, kg::Vec3 pos, kg::Vec3 normal, float sideSign,
                                   float clipPlaneOffset);

  /// The texture the reflection is rendered into (0 before the first pass and while disabled).
  /// Owned by this component.
  int reflectionTexture() const { return m_ReflectionTexture; }
  /// Whether some mirror is rendering its reflection right now.
  static bool insideRendering() { return s_InsideRendering; }

 private:
  /// The shared materials of every renderer on this object, each once.
  std::vector<kg::Material*> floorMaterials() const;
  void CreateMirrorObjects();
  void destroyReflectionTexture();
  static void UpdateCameraModes(const kg::Camera& src, kg::Camera* dest);
  kg::Vec4 CameraSpacePlane(const kg::Camera& cam, kg::Vec3 pos, kg::Vec3 normal, float sideSign) const;

  kg::MeshRenderer* thisRenderer = nullptr;  // on this object; not owned
  kg::Camera* cameraReflection = nullptr;    // on "cameraReflection"; not owned
  kg::Camera* curCamera = nullptr;           // the camera of the pass in progress; not owned
  int m_ReflectionTexture = 0;               // runtime texture id; 0: none
  int m_OldReflectionTextureSize = 0;
  static bool s_InsideRendering;
};

}  // namespace keglaro
