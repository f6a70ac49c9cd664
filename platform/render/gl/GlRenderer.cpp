#include "platform/render/gl/GlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/FrameProbe.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/render/gl/RendererImpl.h"
#include "platform/resources/ImageDecode.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {

namespace {

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Lambert with a sky/ground ambient and a soft highlight, in display values: the pictures are
// painted for the screen, so they are lit as they are.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uSpecular;
uniform vec3 uCameraPosition;
#ifdef MIRROR
uniform sampler2D uReflectionTex;
uniform vec2 uTargetSize;
uniform float uReflection;
#endif
out vec4 fragColor;
void main() {
  vec4 tex = texture(uMainTex, vUv);
  vec4 base = tex * uColor;
  vec3 n = normalize(vNormal);
  vec3 toLight = -uLightDirection;
  float diffuse = max(dot(n, toLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  // The 48th power by multiplying (x^3, then squared four times): the same value as pow(), and
  // far cheaper where the processor draws (a logarithm and an exponential per pixel otherwise).
  float h = max(dot(n, normalize(toEye + toLight)), 0.0);
  float h3 = h * h * h;
  float h6 = h3 * h3;
  float h12 = h6 * h6;
  float h24 = h12 * h12;
  float highlight = diffuse > 0.0 ? h24 * h24 * uSpecular : 0.0;
  vec3 rgb = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * highlight;
#ifdef MIRROR
  vec3 mirrored = texture(uReflectionTex, gl_FragCoord.xy / uTargetSize).rgb;
  fragColor = vec4(mix(rgb, mirrored, uReflection * tex.a), 1.0);
#else
  fragColor = vec4(rgb, base.a);
#endif
}
)";

const char* const kUnlitFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uMainTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUv) * uColor; }
)";

const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUv) * vColor; }
)";

// A plain fill: the sprite's colour with no picture to read, the same value as the sprite
// program gives with the white picture, in about two thirds of the time where the processor
// draws (a dimmed screen behind a menu covers every pixel).
const char* const kSolidFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The scene's smaller picture over the whole screen: one triangle that covers it, and the
// plainest fragment shader, which a software renderer runs on its fastest path.
const char* const kStretchVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kStretchFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUv); }
)";

gl::Texture solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  const unsigned char px[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
  return gl::uploadRgba(px, 2, 2, a != 255);
}

// A round dot that fades to nothing at its rim: particles without a picture.
gl::Texture makeSoftDot() {
  constexpr int n = 64;
  std::vector<unsigned char> px(n * n * 4);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
      const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const float a = (1.0f - d) * (1.0f - d);
      unsigned char* p = &px[static_cast<std::size_t>((y * n + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(std::lround(a * 255.0f));
    }
  }
  return gl::uploadRgba(px.data(), n, n, true);
}

gl::Mesh uploadMesh(const MeshData& data) {
  gl::Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  m.center = (data.boundsMin + data.boundsMax) * 0.5f;
  m.radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
  m.halfExtent = (data.boundsMax - data.boundsMin) * 0.5f;
  return m;
}

// `mipmapFilter` is the minifying filter of a sampler with mipmaps (GL_LINEAR_MIPMAP_LINEAR or
// GL_LINEAR_MIPMAP_NEAREST); without, pictures are filtered from their one level.
GLuint makeSampler(GLint wrap, GLenum mipmapFilter, float anisotropy) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(mipmapFilter));
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (anisotropy > 1.0f) glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  return s;
}

}  // namespace

// --- construction -----------------------------------------------------------------------

namespace {
// A program with its samplers bound to their texture units (the main texture 0, a reflection 1).
std::unique_ptr<gl::Program> buildProgram(const char* name, const char* vertex, const std::string& fragment) {
  auto p = std::make_unique<gl::Program>(name, vertex, fragment);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(p->id());
  glUniform1i(p->uniform("uMainTex"), 0);
  if (const GLint reflection = p->uniform("uReflectionTex"); reflection >= 0) glUniform1i(reflection, 1);
  glUseProgram(static_cast<GLuint>(current));
  return p;
}
}  // namespace

GlRenderer::Impl::Impl(Lighting& l)
    : lighting(l),
      litProgram([] { return buildProgram("lit", kMeshVertex, std::string("#version 330 core\n") + kLitFragment); }),
      unlitProgram([] { return buildProgram("unlit", kMeshVertex, kUnlitFragment); }),
      mirrorProgram([] {
        return buildProgram("mirrorFloor", kMeshVertex, std::string("#version 330 core\n#define MIRROR 1\n") + kLitFragment);
      }),
      stretchProgram([] { return buildProgram("stretch", kStretchVertex, kStretchFragment); }),
      solidProgram([] { return buildProgram("solid", kSpriteVertex, kSolidFragment); }) {
  spriteProgram = buildProgram("sprite", kSpriteVertex, kSpriteFragment);
  probe::finishHook = [] { glFinish(); };  // the frame probe's stages wait for the driver

  // The lane is seen at a grazing angle: anisotropic filtering keeps its boards sharp where
  // the graphics card does it for free. Where the processor draws, a picture is filtered from
  // its nearest mipmap level instead of blending two: a third less work for every textured
  // pixel, and the same picture to the eye (the levels of a board or a wall hardly differ).
  software = gl::softwareRenderer();
  const bool anisotropic = !software && (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                         epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"));
  const GLenum mipmapFilter = software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  repeatSampler = makeSampler(GL_REPEAT, mipmapFilter, anisotropic ? 4.0f : 0.0f);
  clampSampler = makeSampler(GL_CLAMP_TO_EDGE, mipmapFilter, 0.0f);
  plainSampler = makeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR, 0.0f);

  white = solid(255, 255, 255, 255);
  black = solid(0, 0, 0, 255);
  magenta = solid(255, 0, 255, 255);
  softDot = makeSoftDot();
  cube = uploadMesh(unitCube());

  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteVbo);
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  const auto stride = static_cast<GLsizei>(sizeof(ColorVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColorVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColorVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColorVertex, r)));
  glBindVertexArray(0);
}

GlRenderer::Impl::~Impl() {
  for (auto& [path, t] : resourceTextures) gl::deleteTexture(t.texture);
  for (auto& [path, t] : pendingTextures) gl::deleteTexture(t);
  for (auto& [id, t] : runtimeTextures) gl::deleteTexture(t);
  for (auto& [key, t] : standIns) gl::deleteTexture(t);
  for (auto& [path, m] : meshes) gl::deleteMesh(m);
  for (gl::Texture* t : {&white, &black, &magenta, &softDot, &sceneBuffer}) gl::deleteTexture(*t);
  gl::deleteMesh(cube);
  for (GLuint s : {repeatSampler, clampSampler, plainSampler}) glDeleteSamplers(1, &s);
  glDeleteBuffers(1, &spriteVbo);
  glDeleteVertexArrays(1, &spriteVao);
}

// --- resources --------------------------------------------------------------------------

void GlRenderer::Impl::buildOneProgram() {
  for (LazyProgram* p : {&litProgram, &unlitProgram, &mirrorProgram, &solidProgram}) {
    if (!p->built()) {
      p->get();
      return;
    }
  }
}

void GlRenderer::Impl::warnOnce(const std::string& key, const std::string& message) {
  if (warned.insert(key).second) logWarning(message);
}

const gl::Texture& GlRenderer::Impl::resourceTexture(const Resources* resources, const std::string& path) {
  const auto it = resourceTextures.find(path);
  if (it != resourceTextures.end()) {
    it->second.lastUsed = frameNumber;
    return it->second.texture.name ? it->second.texture : magenta;
  }

  const std::string file = resources ? resources->tryResolve(path) : std::string();
  if (file.empty()) {
    warnOnce(path, "missing texture '" + path + "'" + (resources ? " (looked in " + resources->assetsDir() + ")" : ""));
    resourceTextures.emplace(path, ResourceTexture{gl::Texture{}, frameNumber});
    return magenta;
  }
  if (warmingUp) return standIn(file);
  // Decoded ahead on the worker (waited for if it is not done yet), or here and now.
  probe::Scope p("texture load on first draw", true);
  gl::Picture picture;
  if (!pictures.take(path, picture)) picture = gl::decodePicture(file);
  return storeTexture(path, file, picture);
}

const gl::Texture* GlRenderer::Impl::readyTexture(const Resources* resources, const std::string& path) {
  if (resourceTextures.contains(path) || !resources) return &resourceTexture(resources, path);
  if (pictures.requested(path)) {
    // Waited for when decoded ahead for the scene (it shows from the start); not when asked
    // for here as it first showed.
    if (onDemandPictures.contains(path) && !pictures.ready(path)) return nullptr;
    return &resourceTexture(resources, path);
  }
  const std::string file = resources->tryResolve(path);
  if (file.empty() || !isLargePicture(file)) return &resourceTexture(resources, path);
  pictures.request(path, file);
  onDemandPictures.insert(path);
  return nullptr;
}

const gl::Texture& GlRenderer::Impl::storeTexture(const std::string& path, const std::string& file,
                                                  gl::Picture& picture) {
  gl::Texture t;  // stays empty (drawn magenta) when the picture is missing or unreadable
  if (picture.error.empty()) {
    t = gl::uploadPicture(picture);
    if (!t.name) warnOnce(path, "texture " + file + " cannot be uploaded");
  } else {
    warnOnce(path, picture.error);
  }
  picture.levels.clear();
  picture.levels.shrink_to_fit();  // the GPU has its own copy
  onDemandPictures.erase(path);
  const gl::Texture& stored = resourceTextures.emplace(path, ResourceTexture{t, frameNumber}).first->second.texture;
  return stored.name ? stored : magenta;
}

namespace {
// Calls `use(path, shown)` for every picture the scene's renderers, images and particles name;
// `shown` when the object is active. A renderer names the picture of the material it draws with
// now (the game may have chosen another one as it started).
template <typename Use>
void visitScenePictures(Scene& scene, Use&& use) {
  auto visit = [&](auto& self, GameObject& obj) -> void {
    const bool shown = obj.activeInHierarchy();
    for (const auto& c : obj.components()) {
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
        const Material* m = r->sharedMaterial();
        use((m ? *m : r->initialMaterial()).mainTexture().path, shown);
      } else if (auto* image = dynamic_cast<Image*>(c.get())) {
        use(image->sprite, shown);
      } else if (auto* raw = dynamic_cast<RawImage*>(c.get())) {
        use(raw->texture, shown);
      } else if (auto* particles = dynamic_cast<ParticleSystem*>(c.get())) {
        use(particles->texture, shown);
      }
    }
    for (Transform* child : obj.transform().children()) self(self, child->gameObject());
  };
  for (GameObject* root : scene.roots()) visit(visit, *root);
}
}  // namespace

void GlRenderer::Impl::releaseUnusedTextures(Scene& scene) {
  std::vector<std::string> stale;  // large and not drawn lately
  for (const auto& [path, t] : resourceTextures) {
    if (t.texture.name && static_cast<long>(t.texture.width) * t.texture.height >= kLargePicturePixels &&
        frameNumber - t.lastUsed > kReleaseFrames)
      stale.push_back(path);
  }
  if (stale.empty()) return;  // the scene is walked only when something may go
  // Kept however long since drawn: what an active object names (a wall out of view now comes
  // back into view as the camera turns, and reading it then would hold up that frame).
  std::unordered_set<std::string> named;
  visitScenePictures(scene, [&](const std::string& path, bool shown) {
    if (shown && !path.empty()) named.insert(path);
  });
  bool released = false;
  for (const std::string& path : stale) {
    if (named.contains(path)) continue;
    const auto it = resourceTextures.find(path);
    gl::deleteTexture(it->second.texture);
    resourceTextures.erase(it);  // read again when it is next drawn
    released = true;
  }
  if (released) releaseFreedMemory();
}

void GlRenderer::Impl::preloadTextures(Scene& scene) {
  const Resources* resources = scene.services().resources;
  if (!resources) return;
  visitScenePictures(scene, [&](const std::string& path, bool shown) {
    if (path.empty() || resourceTextures.contains(path) || pictures.requested(path)) return;
    const std::string file = resources->tryResolve(path);
    if (file.empty() || (!shown && isLargePicture(file))) return;
    pictures.request(path, file);
  });
}

void GlRenderer::Impl::warmUpScene(const std::vector<Camera*>& cameras, GLuint windowFramebuffer) {
  const GLuint framebuffer = screenFramebuffer;
  const int width = screenWidth, height = screenHeight;
  // The same shape, a 32nd of the size: drawing it costs next to nothing but the compiling.
  const int w = std::max(1, width / 32), h = std::max(1, height / 32);
  // Into the window and into a picture like the scene's own at a lower scale, whichever this
  // frame draws into: the scale changes as the game runs.
  gl::Texture scaled = gl::renderTarget(w, h, GL_DEPTH24_STENCIL8);
  warmingUp = true;
  std::vector<GLuint> targets{windowFramebuffer};
  if (scaled.framebuffer) targets.push_back(scaled.framebuffer);
  for (GLuint target : targets) {
    screenFramebuffer = target;
    screenWidth = w;
    screenHeight = h;
    for (Camera* c : cameras) renderCamera(*c);
  }
  warmingUp = false;
  screenFramebuffer = framebuffer;
  screenWidth = width;
  screenHeight = height;
  if (scaled.framebuffer) {  // and the program that puts a scaled picture on the screen
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
    stretchPicture(scaled, w, h);
  }
  gl::deleteTexture(scaled);
  // Nothing of it stays on screen for a camera that does not clear.
  glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFinish();  // the variants are compiled as the draws run
  releaseCompilerCode();
  releaseFreedMemory();
}

const gl::Texture& GlRenderer::Impl::standIn(const std::string& file) {
  int w = 0, h = 0;
  bool alpha = true;
  if (!imageFileShape(file, w, h, alpha)) return magenta;
  auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  const int key = (alpha ? 1 : 0) | (pot(w) ? 2 : 0) | (pot(h) ? 4 : 0);
  auto it = standIns.find(key);
  if (it == standIns.end()) {
    const int sw = pot(w) ? 4 : 3, sh = pot(h) ? 4 : 3;
    std::vector<unsigned char> px(static_cast<std::size_t>(sw * sh * 4), 128);
    it = standIns.emplace(key, gl::uploadRgba(px.data(), sw, sh, alpha)).first;
  }
  return it->second;
}

void GlRenderer::Impl::uploadReadyTexture() {
  std::string path;
  gl::Picture picture;
  if (!pictures.takeReady(path, picture)) return;
  if (!resourceTextures.contains(path)) storeTexture(path, path, picture);
  if (pictures.pendingCount() == 0) releaseFreedMemory();  // the decoding's buffers, now all freed
}

const gl::Texture* GlRenderer::Impl::runtimeTexture(int id) const {
  const auto it = runtimeTextures.find(id);
  return it == runtimeTextures.end() ? nullptr : &it->second;
}

const gl::Texture& GlRenderer::Impl::materialTexture(const Resources* resources, const TextureRef& ref,
                                                     const gl::Texture& fallback) {
  if (ref.id != 0) {
    if (const gl::Texture* t = runtimeTexture(ref.id)) return *t;
    warnOnce("texture#" + std::to_string(ref.id), "no run-time texture " + std::to_string(ref.id));
    return magenta;
  }
  if (ref.path.empty()) return fallback;
  return resourceTexture(resources, ref.path);
}

const gl::Mesh& GlRenderer::Impl::mesh(const Resources* resources, const std::string& path) {
  const auto it = meshes.find(path);
  if (it != meshes.end()) return it->second.vao ? it->second : cube;
  gl::Mesh m;  // stays empty (drawn as a cube) when missing or unreadable
  const std::string file = resources ? resources->tryResolve(path) : std::string();
  if (file.empty()) {
    warnOnce(path, "missing mesh '" + path + "'" + (resources ? " (looked in " + resources->assetsDir() + ")" : ""));
  } else {
    try {
      const MeshData data = loadObj(file);
      if (data.indices.empty()) {
        warnOnce(path, "mesh " + file + " has no triangles");
      } else {
        m = uploadMesh(data);
      }
    } catch (const MeshError& e) {
      warnOnce(path, e.what());
    }
  }
  const gl::Mesh& stored = meshes.emplace(path, m).first->second;
  return stored.vao ? stored : cube;
}

GLuint GlRenderer::Impl::samplerFor(const gl::Texture& texture, bool tiled) const {
  if (!texture.mipmapped) return plainSampler;
  return tiled ? repeatSampler : clampSampler;
}

// --- the public face --------------------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>(lighting)) {}

GlRenderer::~GlRenderer() {
  if (renderDevice() == this) setRenderDevice(nullptr);
}

void GlRenderer::drawFrame(Scene& scene, unsigned framebuffer, int width, int height) {
  Impl& m = *impl_;
  m.screenFramebuffer = framebuffer;
  m.screenWidth = width;
  m.screenHeight = height;

  // Every enabled camera on an active object: render textures first, then the screen, each
  // in increasing depth (stable, so equal depths keep tree order).
  std::vector<Camera*> cameras;
  for (GameObject* root : scene.roots()) {
    for (Camera* c : root->getComponentsInChildren<Camera>())
      if (c->enabled()) cameras.push_back(c);
  }
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    const bool ta = a->targetTexture() != 0, tb = b->targetTexture() != 0;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  const bool anyOnScreen =
      std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) { return c->targetTexture() == 0; });
  if (!anyOnScreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool preloadAfterWarmUp = false;
  if (&scene != m.preloadedScene || scene.name() != m.preloadedSceneName) {
    m.preloadedScene = &scene;
    m.preloadedSceneName = scene.name();
    m.warmUpDue = m.software;
    // With a warm-up this frame, its pictures are read after it, not while it compiles.
    preloadAfterWarmUp = m.warmUpDue && anyOnScreen;
    if (!preloadAfterWarmUp) m.preloadTextures(scene);
  }
  m.meshDraws = 0;
  // At a lower scale the screen's cameras draw into a smaller picture of their own, stretched
  // onto the screen before the interface.
  const bool scaled = m.sceneScale < 1.0f && anyOnScreen && m.useSceneBuffer(width, height);
  if (!scaled) gl::deleteTexture(m.sceneBuffer);
  if (scaled) {
    m.screenFramebuffer = m.sceneBuffer.framebuffer;
    m.screenWidth = m.sceneBuffer.width;
    m.screenHeight = m.sceneBuffer.height;
  }
  if (m.warmUpDue && anyOnScreen) {
    m.warmUpDue = false;
    probe::Scope p("3D warm-up", true);
    m.warmUpScene(cameras, framebuffer);
    m.meshDraws = 0;  // what the frame itself draws
    if (preloadAfterWarmUp) m.preloadTextures(scene);
  }
  for (Camera* c : cameras) {
    probe::Scope p(c->targetTexture() != 0 ? "3D to texture" : "3D", true);
    m.renderCamera(*c);
  }
  if (scaled) {
    m.screenFramebuffer = framebuffer;
    m.screenWidth = width;
    m.screenHeight = height;
    probe::Scope p("3D stretched", true);
    glBindFramebuffer(GL_FRAMEBUFFER, m.screenFramebuffer);
    m.stretchPicture(m.sceneBuffer, width, height);
  }

  {
    probe::Scope p("interface", true);
    m.drawInterface(scene, width, height);
  }
  m.texts.endFrame();
  {
    probe::Scope p("texture upload", true);
    m.uploadReadyTexture();
  }
  if (++m.frameNumber % 30 == 0) m.releaseUnusedTextures(scene);
  m.buildOneProgram();  // the 3D programs not used yet, one a frame after the first picture

  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) m.warnOnce("gl-error", "OpenGL reported error " + std::to_string(error) + " in a frame");
}

void GlRenderer::setSceneScale(float scale) { impl_->sceneScale = std::clamp(scale, 0.1f, 1.0f); }
float GlRenderer::sceneScale() const { return impl_->sceneScale; }
std::pair<int, int> GlRenderer::scenePictureSize() const {
  const gl::Texture& t = impl_->sceneBuffer;
  return t.framebuffer ? std::pair{t.width, t.height} : std::pair{impl_->screenWidth, impl_->screenHeight};
}

bool GlRenderer::Impl::useSceneBuffer(int width, int height) {
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * sceneScale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * sceneScale)));
  if (sceneBuffer.framebuffer && sceneBuffer.width == w && sceneBuffer.height == h) return true;
  gl::deleteTexture(sceneBuffer);
  gl::Texture t = gl::renderTarget(w, h, GL_DEPTH24_STENCIL8);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
  if (!t.framebuffer) {
    warnOnce("scene-buffer", "the scene cannot be drawn at a lower scale: its picture cannot be drawn into");
    return false;
  }
  t.hasAlpha = false;
  sceneBuffer = t;
  return true;
}

void GlRenderer::Impl::stretchPicture(const gl::Texture& picture, int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(stretchProgram->id());
  glBindVertexArray(spriteVao);  // no attributes: the corners come from the vertex number
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture.name);
  glBindSampler(0, plainSampler);  // filtered, no mipmaps
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

std::size_t GlRenderer::textPictureCount() const { return impl_->texts.size(); }
std::size_t GlRenderer::textRasterCount() const { return impl_->texts.rasterCount(); }

std::size_t GlRenderer::meshDrawCount() const { return impl_->meshDraws; }

std::vector<std::pair<std::string, std::size_t>> GlRenderer::residentTextures() const {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& [path, t] : impl_->resourceTextures)
    if (t.texture.name) out.emplace_back(path, gl::textureBytes(t.texture));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned char> GlRenderer::readPixels(unsigned framebuffer, int width, int height) const {
  std::vector<unsigned char> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

void GlRenderer::createRenderTexture(int id, int width, int height, int depthBits) {
  Impl& m = *impl_;
  if (const auto it = m.runtimeTextures.find(id); it != m.runtimeTextures.end()) gl::deleteTexture(it->second);
  const GLenum depth = depthBits <= 0 ? 0 : depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
  gl::Texture t = gl::renderTarget(width, height, depth);
  glBindFramebuffer(GL_FRAMEBUFFER, m.screenFramebuffer);
  if (!t.framebuffer) {
    logWarning("render texture " + std::to_string(id) + " (" + std::to_string(width) + "x" + std::to_string(height) +
               ") cannot be drawn into");
    return;
  }
  m.runtimeTextures[id] = t;
}

void GlRenderer::createPictureTexture(int id, int width, int height, const unsigned char* rgba) {
  Impl& m = *impl_;
  if (const auto it = m.runtimeTextures.find(id); it != m.runtimeTextures.end()) gl::deleteTexture(it->second);
  m.runtimeTextures[id] = gl::uploadRgba(rgba, width, height, true);
}

void GlRenderer::preloadMesh(const std::string& path, const MeshData& data) {
  Impl& m = *impl_;
  if (m.meshes.count(path) || data.indices.empty()) return;
  m.meshes.emplace(path, uploadMesh(data));
}

void GlRenderer::preloadTextureStart(const std::string& path, int width, int height, int levels, bool hasAlpha) {
  Impl& m = *impl_;
  if (m.resourceTextures.count(path) || m.pendingTextures.count(path) || width <= 0 || height <= 0 || levels < 1) return;
  gl::Texture t;
  t.width = width;
  t.height = height;
  t.hasAlpha = hasAlpha;
  t.mipmapped = levels > 1;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  // Immutable storage where the driver has it: reserved, not filled, so this stays cheap.
  static const bool storage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
  if (storage) {
    glTexStorage2D(GL_TEXTURE_2D, levels, gl::pictureFormat(hasAlpha), width, height);
  } else {
    for (int level = 0; level < levels; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(gl::pictureFormat(hasAlpha)), std::max(1, width >> level),
                   std::max(1, height >> level), 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  m.pendingTextures.emplace(path, t);
}

void GlRenderer::preloadTextureRows(const std::string& path, int level, int y, int width, int count,
                                    const unsigned char* rgba) {
  Impl& m = *impl_;
  const auto it = m.pendingTextures.find(path);
  if (it == m.pendingTextures.end() || !rgba || count <= 0) return;
  glBindTexture(GL_TEXTURE_2D, it->second.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, y, width, count, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlRenderer::preloadTextureDone(const std::string& path) {
  Impl& m = *impl_;
  const auto it = m.pendingTextures.find(path);
  if (it == m.pendingTextures.end()) return;
  gl::Texture t = it->second;
  m.pendingTextures.erase(it);
  if (m.resourceTextures.count(path)) {
    gl::deleteTexture(t);  // drawn before it was ready and read from its file meanwhile
    return;
  }
  m.resourceTextures.emplace(path, Impl::ResourceTexture{t, m.frameNumber});
}

void GlRenderer::destroyTexture(int id) {
  Impl& m = *impl_;
  const auto it = m.runtimeTextures.find(id);
  if (it == m.runtimeTextures.end()) return;
  gl::deleteTexture(it->second);
  m.runtimeTextures.erase(it);
}

void GlRenderer::renderCamera(Camera& camera) { impl_->renderCamera(camera); }

void GlRenderer::setInvertCulling(bool inverted) { impl_->invertCulling = inverted; }

}  // namespace kg
