// A camera on a scene object: its lens, where it draws, and the mapping between screen
// pixels and the world. Drawing itself belongs to the renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {

class Scene;
class Camera;
class GameObject;
struct MeshData;

/// The drawing side of cameras and run-time textures. The window's renderer installs itself;
/// without one (headless) render requests draw nothing and texture ids are still handed out, so
/// the game runs the same with or without a window. Ids come from createRenderTexture and
/// createPictureTexture below, never from the device itself.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  /// Makes texture `id`: `width` x `height` colour pixels with a depth buffer of `depthBits`
  /// (0, 16 or 24) that a camera can render into and materials can sample.
  virtual void createRenderTexture(int id, int width, int height, int depthBits) = 0;
  /// Makes texture `id` from RGBA pixels, rows top first (a downloaded picture).
  virtual void createPictureTexture(int id, int width, int height, const unsigned char* rgba) = 0;
  /// Frees texture `id`; unknown ids are ignored.
  virtual void destroyTexture(int id) = 0;
  /// Draws `camera` now into its target.
  virtual void renderCamera(Camera& camera) = 0;
  /// Swaps which winding counts as a front face (a mirrored view turns every face round).
  virtual void setInvertCulling(bool inverted) = 0;
  /// Uploads a mesh decoded ahead of time (a background scene load) into the cache of its
  /// resource path, so the first frame that draws it does not read the file. Devices without
  /// such a cache ignore it.
  virtual void preloadMesh(const std::string& /*path*/, const MeshData& /*mesh*/) {}
  /// A picture decoded ahead of time, uploaded in slices so no frame takes long: start makes
  /// the texture with `levels` mipmap levels (each half the last, down to 1 x 1); rows fills
  /// `count` rows of a level from row `y` (RGBA, bottom row first, `width` pixels a row); done
  /// puts it into the cache of its resource path. A path already cached is left alone.
  virtual void preloadTextureStart(const std::string& /*path*/, int /*width*/, int /*height*/, int /*levels*/,
                                   bool /*hasAlpha*/) {}
  virtual void preloadTextureRows(const std::string& /*path*/, int /*level*/, int /*y*/, int /*width*/,
                                  int /*count*/, const unsigned char* /*rgba*/) {}
  virtual void preloadTextureDone(const std::string& /*path*/) {}
  /// The interface texts under `root` (shown or not) are about to show: the device makes their
  /// pictures in the frames before, a few at a time, so the frame that first shows them does not
  /// make them all at once. Devices without text pictures ignore it.
  virtual void prepareTexts(GameObject& /*root*/) {}
};

/// Installs the device cameras draw with (not owned; nullptr removes it).
void setRenderDevice(RenderDevice* device);
RenderDevice* renderDevice();
/// A new render texture's id (> 0), made on the device if there is one. The caller owns it and
/// frees it with destroyRuntimeTexture.
int createRenderTexture(int width, int height, int depthBits = 16);
/// A new texture from RGBA pixels (rows top first), as createRenderTexture.
int createPictureTexture(int width, int height, const unsigned char* rgba);
void destroyRuntimeTexture(int id);
/// See RenderDevice::setInvertCulling; nothing happens without a device.
void setInvertCulling(bool inverted);
/// See RenderDevice::prepareTexts; nothing happens without a device.
void prepareTexts(GameObject& root);

/// Mixed into a Component that wants to know when a camera is about to draw its object's
/// renderers: told once per camera pass in which one of them is in view (and its layer in the
/// camera's mask), before that pass draws anything, while the component is enabled and its
/// object active. The lane mirror renders its reflection here; rendering another camera from
/// here is allowed. On a software renderer the first frame of a scene has extra passes, drawn
/// small before the real ones so the renderer builds its programs ahead (GlRenderer).
class RenderObjectListener {
 public:
  virtual ~RenderObjectListener() = default;
  virtual void onWillRenderObject(Camera& camera) = 0;
};

/// A half-line in world space; `direction` has unit length.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

/// The vertical view angle, in degrees, that shows the horizontal angle `horizontalDeg` on a
/// screen of `aspect` (width ÷ height).
float verticalFovForHorizontal(float horizontalDeg, float aspect);

/// The game's axes: +z forward, +y up, +x right; the camera looks along its transform's +z.
/// Camera space follows OpenGL (looking down -z), and projections map to clip space with NDC z
/// in [-1, 1]. Screen points are pixels of the camera's target, origin bottom-left, y up;
/// viewport points are the same as fractions 0..1. Matrices apply to column vectors.
/// Every enabled camera on an active object draws each frame, in increasing depth.
class Camera : public Component {
 public:
  /// How the target is cleared before drawing.
  enum class ClearFlags { SolidColor, Depth, Nothing };

  /// Vertical view angle in degrees (perspective cameras).
  float fieldOfView = 60.0f;
  /// Distances of the near and far clip planes along the view axis, world units.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  /// Half the height of the view in world units (orthographic cameras).
  float orthographicSize = 5.0f;
  /// Layers drawn: bit n is layer n; all layers by default.
  std::uint32_t cullingMask = 0xFFFFFFFFu;
  /// Cameras draw in increasing depth; a later one draws over an earlier one.
  float depth = 0.0f;
  ClearFlags clearFlags = ClearFlags::SolidColor;
  /// RGBA, 0..1.
  Vec4 clearColor{0.19f, 0.30f, 0.47f, 1.0f};

  /// Width ÷ height: the target's, unless set.
  float aspect() const;
  void setAspect(float aspect) { aspect_ = aspect; }
  void resetAspect() { aspect_.reset(); }

  /// Renders into the texture of this id (0: the screen) of `width` × `height` pixels.
  /// The id belongs to the renderer; the camera only carries it.
  void setTargetTexture(int textureId, int width, int height);
  int targetTexture() const { return targetTexture_; }
  /// Size of the target in pixels: the texture's, or the screen's (Services).
  int pixelWidth() const;
  int pixelHeight() const;

  /// World to camera space: the inverse of the camera's position and rotation (scale ignored)
  /// with z flipped, so the camera looks down -z. Unless overridden.
  Mat4 worldToCameraMatrix() const;
  void setWorldToCameraMatrix(const Mat4& m) { view_ = m; }
  void resetWorldToCameraMatrix() { view_.reset(); }
  Mat4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

  /// Camera to clip space from the lens settings (OpenGL style), unless overridden.
  Mat4 projectionMatrix() const;
  void setProjectionMatrix(const Mat4& m) { projection_ = m; }
  void resetProjectionMatrix() { projection_.reset(); }

  /// This camera's projection with its near plane replaced by `clipPlane`, a plane
  /// (a, b, c, d) in camera space whose positive side is kept (a·x + b·y + c·z + d ≥ 0):
  /// points on the plane land at NDC z = -1. The far plane tilts with it. Nothing is changed.
  Mat4 calculateObliqueMatrix(Vec4 clipPlane) const;

  /// The ray from the near plane through the screen point, in world space.
  Ray screenPointToRay(Vec2 pixels) const;
  Ray viewportPointToRay(Vec2 viewport) const;
  /// The world point under the screen point (x, y in pixels) at z world units in front of
  /// the camera along its forward axis.
  Vec3 screenToWorldPoint(Vec3 pixelsAndDepth) const;
  Vec3 viewportToWorldPoint(Vec3 viewportAndDepth) const;
  /// The inverse: (x, y) in pixels and z the distance in front of the camera along its
  /// forward axis (negative behind it).
  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 worldToViewportPoint(Vec3 world) const;

  /// Draws this camera now into its target, also while it is disabled: a disabled camera draws
  /// only when asked, which is how a mirror drives its own camera. Nothing happens headless.
  void render();

  /// The enabled camera on an active object tagged "MainCamera"; failing that, the first
  /// enabled camera on an active object in tree order; nullptr when there is none.
  static Camera* main(const Scene& scene);

 private:
  std::optional<float> aspect_;
  std::optional<Mat4> view_;
  std::optional<Mat4> projection_;
  int targetTexture_ = 0;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
};

}  // namespace kg
