/*
 * Draws a mirrored view of the scene just before a camera draws the surface, and hands the picture
 * to the surface's materials. One pass runs through onWillRenderObject: the texture is made ready,
 * the viewer's lens settings are copied to the reflection camera, and its view, clip plane and
 * projection are set before it renders. Each of these steps uses what an earlier one left behind,
 * so their order matters. A static flag shared by the mirrors keeps one reflection pass from
 * starting another.
 */
#include "presentation/DiffuseReflection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace keglaro {

// Shared by every mirror, so two facing mirrors cannot call each other without end. It is a plain
// bool with no lock, so passes have to run on one thread.
bool DiffuseReflection::s_InsideRendering = false;

// Does nothing more if onDisable has already freed the texture, since the id is 0 by then.
DiffuseReflection::~DiffuseReflection() { destroyReflectionTexture(); }

void DiffuseReflection::onCreate() {
  thisRenderer = gameObject().getComponent<kg::MeshRenderer>();
  kg::GameObject* holder = scene().tryFind("cameraReflection");
  if (!holder) throw kg::SceneError("DiffuseReflection on '" + gameObject().path() + "' needs an object 'cameraReflection'");
  cameraReflection = &holder->requireComponent<kg::Camera>();
  // Only this mirror draws it, once per pass, explicitly.
  cameraReflection->setEnabled(false);
}

// Keeps component order and skips components that are not renderers, as well as renderers without
// a material.
std::vector<kg::Material*> DiffuseReflection::floorMaterials() const {
  std::vector<kg::Material*> out;
  for (const auto& c : gameObject().components()) {
    auto* r = dynamic_cast<kg::MeshRenderer*>(c.get());
    kg::Material* m = r ? r->sharedMaterial() : nullptr;
    if (m && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  }
  return out;
}

void DiffuseReflection::onDisable() {
  // The floor must not go on sampling a texture that is gone.
  if (m_ReflectionTexture != 0) {
    // Only materials still holding this mirror's own texture are cleared, as another mirror
    // sharing one may have put its own there. This has to come before the destroy call, which
    // resets the id compared here.
    for (kg::Material* material : floorMaterials()) {
      if (material->texture(kg::Material::kReflectionTexture) == kg::TextureRef::runtime(m_ReflectionTexture)) {
        material->setTexture(kg::Material::kReflectionTexture, {});
      }
    }
  }
  destroyReflectionTexture();
}

void DiffuseReflection::destroyReflectionTexture() {
  if (m_ReflectionTexture == 0) return;
  kg::destroyRuntimeTexture(m_ReflectionTexture);
  m_ReflectionTexture = 0;
}

void DiffuseReflection::onWillRenderObject(kg::Camera& camera) {
  if (!isActiveAndEnabled() || !thisRenderer || !thisRenderer->enabled() || !thisRenderer->sharedMaterial()) return;
  curCamera = &camera;

  // The reflection camera's own pass over this surface, or another mirror's: draw the surface
  // with whatever reflection it already holds.
  if (s_InsideRendering) return;
  // Raised only after the early return above, so a nested call never creates a Release and cannot
  // clear the flag or the culling of the outer pass.
  s_InsideRendering = true;
  // Let go however this pass ends: one failed draw must not stop every mirror for good.
  struct Release {
    ~Release() {
      kg::setInvertCulling(false);
      s_InsideRendering = false;
    }
  } release;

  CreateMirrorObjects();

  const kg::Vec3 pos = transform().position();
  const kg::Vec3 normal = glm::normalize(transform().up());

  UpdateCameraModes(*curCamera, cameraReflection);

  kg::Mat4 reflection(0.0f);
  CalculateReflectionMatrix(reflection, mirrorPlane(pos, normal, m_ClipPlaneOffset));
  // Kept in a local because a nested call during render() can point curCamera at the reflection
  // camera; code after render() must not read curCamera.
  const kg::Vec3 oldPos = curCamera->transform().position();
  const kg::Vec3 newPos(reflection * kg::Vec4(oldPos, 1.0f));
  // Read from right to left: a world point is first mirrored, then taken into the viewer's space.
  // It must be set before CameraSpacePlane, which reads this matrix back.
  cameraReflection->setWorldToCameraMatrix(curCamera->worldToCameraMatrix() * reflection);

  // Nothing below the mirror may show in it: the near plane becomes the mirror plane.
  const kg::Vec4 clipPlane = CameraSpacePlane(*cameraReflection, pos, normal, 1.0f);
  cameraReflection->setProjectionMatrix(curCamera->calculateObliqueMatrix(clipPlane));

  // With m_ReflectLayers at -1 the cast gives 0xFFFFFFFF, and clearing bit 4 leaves 0xFFFFFFEF.
  cameraReflection->cullingMask = static_cast<std::uint32_t>(m_ReflectLayers) & ~(1u << kNeverReflectedLayer);
  cameraReflection->setTargetTexture(m_ReflectionTexture, m_TextureSize, m_TextureSize);

  // The mirrored view turns every face round.
  kg::setInvertCulling(true);
  kg::Transform& reflectionTransform = cameraReflection->transform();
  reflectionTransform.setPosition(newPos);
  const kg::Vec3 euler = curCamera->transform().eulerAngles();
  reflectionTransform.setEulerAngles(kg::Vec3(0.0f, euler.y, euler.z));
  cameraReflection->render();
  reflectionTransform.setPosition(oldPos);
  kg::setInvertCulling(false);

  // Every material of the floor takes the reflection: whatever shares one (the pin deck, the
  // neighbouring lanes) shows it too, whichever floor picture is on.
  for (kg::Material* material : floorMaterials()) {
    if (material->hasTexture(kg::Material::kReflectionTexture)) {
      material->setTexture(kg::Material::kReflectionTexture, kg::TextureRef::runtime(m_ReflectionTexture));
    }
  }
}

// Moves each point twice its signed distance back through the plane, which is exact only for a
// unit normal. For the plane (0, 1, 0, -0.07), [1][1] is -1 and [3][1] is 0.14, so a point at
// height 2 lands at -1.86.
void DiffuseReflection::CalculateReflectionMatrix(kg::Mat4& reflectionMat, kg::Vec4 plane) {
  const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
  // glm is column-major: reflectionMat[column][row].
  reflectionMat[0][0] = 1.0f - 2.0f * a * a;
  reflectionMat[1][0] = -2.0f * a * b;
  reflectionMat[2][0] = -2.0f * a * c;
  reflectionMat[3][0] = -2.0f * d * a;

  reflectionMat[0][1] = -2.0f * b * a;
  reflectionMat[1][1] = 1.0f - 2.0f * b * b;
  reflectionMat[2][1] = -2.0f * b * c;
  reflectionMat[3][1] = -2.0f * d * b;

  reflectionMat[0][2] = -2.0f * c * a;
  reflectionMat[1][2] = -2.0f * c * b;
  reflectionMat[2][2] = 1.0f - 2.0f * c * c;
  reflectionMat[3][2] = -2.0f * d * c;

  reflectionMat[0][3] = 0.0f;
  reflectionMat[1][3] = 0.0f;
  reflectionMat[2][3] = 0.0f;
  reflectionMat[3][3] = 1.0f;
}

// For a surface at height 1 facing up with offset 0.07, d is -1.07, so points at height 1.07 lie
// on the plane.
kg::Vec4 DiffuseReflection::mirrorPlane(kg::Vec3 pos, kg::Vec3 normal, float clipPlaneOffset) {
  return kg::Vec4(normal, -glm::dot(normal, pos) - clipPlaneOffset);
}

// The point is transformed with w = 1 and the normal with w = 0, so the camera's translation moves
// only the point. The last component is chosen so that the transformed point gives zero in the
// plane equation.
kg::Vec4 DiffuseReflection::cameraSpacePlane(const kg::Mat4& worldToCamera, kg::Vec3 pos, kg::Vec3 normal,
                                              float sideSign, float clipPlaneOffset) {
  const kg::Vec3 offsetPos = pos + normal * clipPlaneOffset;
  const kg::Vec3 cpos(worldToCamera * kg::Vec4(offsetPos, 1.0f));
  const kg::Vec3 cnormal = glm::normalize(kg::Vec3(worldToCamera * kg::Vec4(normal, 0.0f))) * sideSign;
  return kg::Vec4(cnormal, -glm::dot(cpos, cnormal));
}

kg::Vec4 DiffuseReflection::CameraSpacePlane(const kg::Camera& cam, kg::Vec3 pos, kg::Vec3 normal,
                                              float sideSign) const {
  return cameraSpacePlane(cam.worldToCameraMatrix(), pos, normal, sideSign, m_ClipPlaneOffset);
}

void DiffuseReflection::UpdateCameraModes(const kg::Camera& src, kg::Camera* dest) {
  if (!dest) return;
  // Clear flags and background stay the reflection camera's own.
  dest->farClipPlane = src.farClipPlane;
  dest->nearClipPlane = src.nearClipPlane;
  dest->orthographic = src.orthographic;
  dest->fieldOfView = src.fieldOfView;
  dest->setAspect(src.aspect());
  dest->orthographicSize = src.orthographicSize;
}

// Called at the start of each pass. A size of zero or less is overwritten with 256, so the warning
// is not repeated on the next pass.
void DiffuseReflection::CreateMirrorObjects() {
  if (m_TextureSize <= 0) {
    kg::logWarning("DiffuseReflection on '" + gameObject().path() + "': texture size " + std::to_string(m_TextureSize) +
                   " is not a size; using 256");
    m_TextureSize = 256;
  }
  // The id is tested as well as the size: after onDisable the old size still matches, but the
  // texture is gone and has to be made again.
  if (m_ReflectionTexture != 0 && m_TextureSize == m_OldReflectionTextureSize) return;
  destroyReflectionTexture();
  m_ReflectionTexture = kg::createRenderTexture(m_TextureSize, m_TextureSize, kDepthBits);
  kg::logDebug("__MirrorReflection" + std::to_string(m_ReflectionTexture) + ": " + std::to_string(m_TextureSize) +
               " x " + std::to_string(m_TextureSize) + " for '" + gameObject().path() + "'");
  m_OldReflectionTextureSize = m_TextureSize;
}

}  // namespace keglaro
