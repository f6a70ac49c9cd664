// Inside the renderer only: the state behind GlRenderer, defined across the renderer's sources
// by concern (resources, scene passes, interface).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/PictureLoader.h"
#include "platform/render/gl/TextCache.h"
#include "platform/scene/Transform.h"

namespace kg {

class Resources;
class GameObject;
class RectTransform;
class Image;
class RawImage;
class Text;
class ParticleSystem;

/// Vertex of the interface and of particles: position, texture coordinate, colour.
struct ColorVertex {
  float x, y, z;
  float u, v;
  float r, g, b, a;
};

/// A draw of the interface: consecutive quads with the same texture go in one call.
struct UiBatch {
  GLuint texture = 0;
  GLuint sampler = 0;
  std::vector<ColorVertex> vertices;
};

struct GlRenderer::Impl {
  explicit Impl(Lighting& lighting);
  ~Impl();

  // --- resources (GlRenderer.cpp) ---
  /// The texture of a resource path, loaded on first use (waited for when it is being decoded
  /// ahead); magenta when missing.
  const gl::Texture& resourceTexture(const Resources* resources, const std::string& path);
  /// The same, except that a large picture not on the GPU yet is decoded on the worker and this
  /// returns nullptr until it is ready (the interface leaves the element out for those frames
  /// rather than hold up the frame).
  const gl::Texture* readyTexture(const Resources* resources, const std::string& path);
  /// A run-time texture by id, or nullptr.
  const gl::Texture* runtimeTexture(int id) const;
  /// The texture a material property refers to, or `fallback` for an empty reference.
  const gl::Texture& materialTexture(const Resources* resources, const TextureRef& ref, const gl::Texture& fallback);
  const gl::Mesh& mesh(const Resources* resources, const std::string& path);
  void warnOnce(const std::string& key, const std::string& message);

  // --- the 3D scene (ScenePass.cpp) ---
  void renderCamera(Camera& camera);

  // --- the interface (InterfacePass.cpp) ---
  void drawInterface(Scene& scene, int width, int height);
  /// Draws an element and its children; `placement` maps the element's unturned screen
  /// rectangle to the screen (the turns of its ancestors about their pivots).
  void drawElement(GameObject& obj, float canvasScale, const glm::mat3& placement);
  void drawImage(const Image& image, Vec4 color, float canvasScale);
  void drawRawImage(const RawImage& image, Vec4 color);
  void drawInterfaceParticles(const ParticleSystem& ps, float canvasScale, float alpha);
  /// Returns the right end of the drawn text on screen (x, pixels), or the aligned start of
  /// an empty text: where a typing caret goes.
  float drawText(const Text& text, Vec4 color, float canvasScale);
  /// What a text's picture is made at when drawn at `scale` screen pixels a canvas unit: its
  /// size in pixels, its rectangle, where it wraps, its column (0 left) and row (0 upper).
  struct TextRaster {
    int pixelSize = 0;
    float boxWidth = 0, boxHeight = 0;
    int wrapWidth = 0;
    int column = 0, row = 0;
  };
  static TextRaster textRaster(const Text& text, float scale);
  /// Paths of the interface elements whose texts are to be made ahead (prepareTexts), and the
  /// step that makes some of them each frame, after the interface is drawn.
  std::vector<std::string> textsToPrepare;
  void prepareQueuedTexts(Scene& scene);
  /// The scale (beyond the canvas's) to rasterise `text` at when it shows at `scale` on screen
  /// (in steps of an eighth; `exactScale` unrounded).
  float rasterScale(const Text& text, float scale, float exactScale);
  /// The exact scale each text was last drawn at, since which interface frame, and when last drawn.
  struct TextScale {
    float scale = 1.0f;
    long since = 0;
    long lastDrawn = 0;
  };
  std::unordered_map<const Text*, TextScale> textScales;
  long interfaceFrame = 0;
  void drawCaret(const Text& text, float x, Vec4 color, float canvasScale);
  void quad(const gl::Texture& texture, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Vec4 color);
  void triangles(const gl::Texture& texture, const std::vector<ColorVertex>& vertices);
  /// The sampler for a texture: tiled or clamped, with mipmaps when it has them.
  GLuint samplerFor(const gl::Texture& texture, bool tiled) const;
  void flushInterface();
  void makeSolidSampler();
  /// The layout area of the canvas being drawn (pixels) and, when it is narrower than the
  /// screen, the colours of the plain panels that cover all of it (dims and backdrops), in
  /// drawing order: they are carried out to the screen's sides after the canvas.
  Rect canvasArea{};
  bool canvasNarrow = false;
  std::vector<Vec4> marginFills;
  /// The placement of the element being drawn; applied to every interface vertex.
  glm::mat3 elementPlacement{1.0f};
  bool elementTurned = false;

  Lighting& lighting;

  /// A program built when first asked for (or by buildOneProgram), so the start-up screen,
  /// which draws only the interface, does not wait for the 3D programs.
  class LazyProgram {
   public:
    explicit LazyProgram(std::function<std::unique_ptr<gl::Program>()> make) : make_(std::move(make)) {}
    gl::Program* get() {
      if (!program_) program_ = make_();
      return program_.get();
    }
    gl::Program* operator->() { return get(); }
    bool built() const { return program_ != nullptr; }

   private:
    std::function<std::unique_ptr<gl::Program>()> make_;
    std::unique_ptr<gl::Program> program_;
  };
  LazyProgram litProgram;
  LazyProgram unlitProgram;
  LazyProgram mirrorProgram;
  LazyProgram stretchProgram;  // the scene's smaller picture onto the screen
  std::unique_ptr<gl::Program> spriteProgram;  // particles and the interface
  /// The interface's plain fills, once built (until then the sprite program draws them).
  LazyProgram solidProgram;
  GLuint interfaceProgram = 0;  // the program bound for the interface's batches; 0: none yet
  /// Builds one program not built yet, if any: after the first picture, a frame at a time.
  void buildOneProgram();

  /// A sampler object deleted with the renderer.
  struct OwnedSampler {
    GLuint id = 0;
    OwnedSampler() = default;
    OwnedSampler(const OwnedSampler&) = delete;
    OwnedSampler& operator=(const OwnedSampler&) = delete;
    ~OwnedSampler() {
      if (id) glDeleteSamplers(1, &id);
    }
  };
  /// Plain interface rectangles (the white texture, the same colour at every texel): the
  /// nearest texel, which a software renderer fetches at about half the cost of a filtered one.
  OwnedSampler solidSampler;

  GLuint repeatSampler = 0;  // scene textures: tiled, mipmapped
  GLuint clampSampler = 0;   // interface pictures: no wrap-around at the edges
  GLuint plainSampler = 0;   // textures without mipmaps: render targets, texts
  gl::Texture white, black, magenta, softDot;
  gl::Mesh cube;

  /// A texture read from the assets and the last frame that drew it.
  struct ResourceTexture {
    gl::Texture texture;
    long lastUsed = 0;
  };
  std::unordered_map<std::string, ResourceTexture> resourceTextures;
  /// Frames drawn (drawFrame calls), for the age of textures.
  long frameNumber = 0;
  /// Lets go of large textures no frame has drawn for kReleaseFrames and no active object of
  /// `scene` names (checked every so often).
  void releaseUnusedTextures(Scene& scene);
  static constexpr long kReleaseFrames = 120;
  std::unordered_map<std::string, gl::Texture> pendingTextures;  // preloads still being filled
  std::unordered_map<int, gl::Texture> runtimeTextures;
  std::unordered_map<std::string, gl::Mesh> meshes;
  std::unordered_set<std::string> warned;

  GLuint spriteVao = 0;
  GLuint spriteVbo = 0;
  std::size_t spriteVboBytes = 0;
  UiBatch batch;
  Mat4 interfaceProjection{1.0f};
  gl::TextCache texts;

  // Where the screen's cameras draw: the framebuffer of the current (or last) frame.
  GLuint screenFramebuffer = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  bool invertCulling = false;
  std::size_t meshDraws = 0;  // meshes drawn since the frame began

  // The screen's 3D picture at a lower scale (setSceneScale): colour and depth, made at the
  // scaled size of the screen, let go at full scale.
  float sceneScale = 1.0f;
  gl::Texture sceneBuffer;
  /// Makes the scaled picture for a screen of `width` x `height`; false when the driver cannot
  /// draw into it (the scene is then drawn at full size).
  bool useSceneBuffer(int width, int height);
  /// `picture` (the scaled picture) over the bound framebuffer's `width` x `height`, filtered.
  void stretchPicture(const gl::Texture& picture, int width, int height);

  // --- pictures decoded ahead (GlRenderer.cpp) ---
  /// Starts decoding, on a worker, every picture the scene's renderers, images and particles
  /// name that is not loaded yet, so none is read in the frame that first shows it: all those
  /// of active objects, and the small ones of inactive objects (a large one waits until it
  /// shows). Once per scene.
  void preloadTextures(Scene& scene);
  /// Uploads at most one picture that has finished decoding: a few milliseconds a frame.
  void uploadReadyTexture();
  const gl::Texture& storeTexture(const std::string& path, const std::string& file, gl::Picture& picture);
  gl::PictureLoader pictures;
  std::unordered_set<std::string> onDemandPictures;  // requested by readyTexture, not taken yet

  // --- the programs a scene draws with, built before its pictures (GlRenderer.cpp) ---
  /// On a software renderer, every program variant a frame needs is compiled as it is first drawn,
  /// and the compiler's code and work memory come on top of the pictures loaded in that frame. So
  /// the first frame of a scene draws its cameras beforehand at a 32nd of the size, into a corner
  /// of the window and into a small picture like the scene's own at a lower scale, which is
  /// stretched into that corner as the scaled picture is onto the screen, with stand-ins for the
  /// pictures not loaded yet; the compiler's code is handed back before the pictures come.
  void warmUpScene(const std::vector<Camera*>& cameras, GLuint windowFramebuffer);
  /// A tiny mipmapped texture in the format, and with the power-of-two sides or not, that `file`
  /// would have (what the software renderer's variants are chosen by).
  const gl::Texture& standIn(const std::string& file);
  bool software = false;  // drawn by a software renderer
  bool warmingUp = false;
  bool warmUpDue = false;  // a scene came whose first frame with a camera on screen warms up
  std::unordered_map<int, gl::Texture> standIns;  // by standIn's key
  const Scene* preloadedScene = nullptr;
  std::string preloadedSceneName;
};

}  // namespace kg
