// The OpenGL 3.3 core renderer: every camera's view of the scene, then the interface on top.
// Library headers stay inside; the window owns one renderer per GL context.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Camera.h"

namespace kg {

class Scene;

/// The look of the 3D scene: one directional light plus a sky/ground ambient, fixed for the
/// whole game. The light's direction is where it travels (unit length).
struct Lighting {
  Vec3 direction = glm::normalize(Vec3(0.25f, -1.0f, 0.45f));  // from above, behind the player
  Vec3 color{0.68f, 0.64f, 0.56f};                             // warm key light
  Vec3 skyAmbient{0.44f, 0.45f, 0.50f};                        // ambient on faces looking up ...
  Vec3 groundAmbient{0.30f, 0.29f, 0.28f};                     // ... and down
  float specular = 0.28f;                                      // strength of the polish highlight
};

/// Draws with the GL context that is current when it is made; every call needs that context
/// current on the calling thread. Meshes ("Meshes/ball", OBJ) and textures ("Textures/3", PNG)
/// come from the scene's Resources, are cached by resource path for the renderer's lifetime, and
/// a missing one is drawn magenta after one warning. Interface texts are rasterised at their
/// size on screen and kept while they are shown.
///
/// Shaders by material kind: "lit" and "transparent" are lit, "unlit" is not, "shadow" is an
/// unlit blend laid just above the surface beneath, and "mirrorFloor" is lit and mixes in its
/// "_ReflectionTex", sampled in screen space, by kMirrorReflection × the main texture's alpha.
/// Opaque queues (up to 2500) draw first, the rest back to front.
/// Particles are camera-facing quads: alpha-blended, or added when their picture has no alpha.
class GlRenderer : public RenderDevice {
 public:
  static constexpr float kMirrorReflection = 0.3f;

  /// Needs a current OpenGL 3.3 core context; throws std::runtime_error naming a shader that
  /// does not build.
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  Lighting lighting;

  /// One picture of `scene` into the framebuffer `framebuffer` (a GL name; 0 is the window) of
  /// `width` x `height` pixels: cameras with a render texture first, then the screen's cameras
  /// in increasing depth, then every canvas.
  void drawFrame(Scene& scene, unsigned framebuffer, int width, int height);

  /// Draws a few throwaway interface quads into `framebuffer` and clears it again, so a driver
  /// that builds its shader variants on first use (Mesa's llvmpipe) does so now, while the
  /// window opens, rather than in the game's first frame.
  void warmUp(unsigned framebuffer, int width, int height);

  /// How many interface texts are rasterised and kept (each text at each size it was drawn at
  /// lately).
  std::size_t textPictureCount() const;
  /// How many text pictures have been made since the renderer was (each rasterisation counts).
  std::size_t textRasterCount() const;

  /// How many meshes the last frame drew, every camera's pass together (the mirror's too).
  std::size_t meshDrawCount() const;

  /// The textures read from the assets that are on the GPU now, by resource path, with the bytes
  /// each holds there (its levels together).
  std::vector<std::pair<std::string, std::size_t>> residentTextures() const;

  /// The width and the height of the screen's 3D picture as a fraction of the screen's (at
  /// most 1): below 1 the screen's cameras draw into a smaller picture that is stretched, with
  /// filtering, onto the screen; the interface is drawn on top at the screen's full size.
  void setSceneScale(float scale);
  float sceneScale() const;
  /// The pixels across and up of the last frame's 3D picture (the screen's at full scale).
  std::pair<int, int> scenePictureSize() const;

  /// RGBA pixels of the framebuffer `framebuffer`, `width` x `height`, bottom row first.
  std::vector<unsigned char> readPixels(unsigned framebuffer, int width, int height) const;

  // RenderDevice
  void createRenderTexture(int id, int width, int height, int depthBits) override;
  void createPictureTexture(int id, int width, int height, const unsigned char* rgba) override;
  void destroyTexture(int id) override;
  /// Into the camera's render texture, or into the framebuffer of the last drawFrame.
  void renderCamera(Camera& camera) override;
  void setInvertCulling(bool inverted) override;
  void preloadMesh(const std::string& path, const MeshData& mesh) override;
  void preloadTextureStart(const std::string& path, int width, int height, int levels, bool hasAlpha) override;
  void preloadTextureRows(const std::string& path, int level, int y, int width, int count,
                          const unsigned char* rgba) override;
  void preloadTextureDone(const std::string& path) override;
  /// Up to about half a millisecond of a frame goes to the texts asked for (at least one), at
  /// the size they show at rest; the rest wait for the next frames.
  void prepareTexts(GameObject& root) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kg
