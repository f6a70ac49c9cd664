// One camera's view of the 3D scene: what it sees, the listeners told about it, then the
// opaque meshes, the blended ones back to front, and the particles.
#include <algorithm>
#include <cmath>
#include <limits>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/RendererImpl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {

namespace {

constexpr int kOpaqueQueueLimit = 2500;  // queues above this are blended and sorted back to front

struct DrawItem {
  const gl::Mesh* mesh;
  MeshRenderer* renderer;  // its material is read when drawn: a listener may have changed it
  Mat4 model;
  float depth;  // distance in front of the camera, of the bounding sphere's centre
  int queue;
  bool mirrored;  // negative scale: the winding turns round
  bool missing;   // the mesh is missing: a magenta cube stands in
};

struct Frustum {
  Vec4 planes[6];

  explicit Frustum(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    planes[0] = row(3) + row(0);
    planes[1] = row(3) - row(0);
    planes[2] = row(3) + row(1);
    planes[3] = row(3) - row(1);
    planes[4] = row(3) + row(2);
    planes[5] = row(3) - row(2);
  }

  /// Whether any of the box `model` makes of the local box `center` ± `halfExtent` lies inside.
  /// Boxes, not bounding spheres: a long floor, a gutter or a wall has a sphere far larger than
  /// itself that reaches into nearly every view, and the mirror's near plane, which lies on the
  /// floor, cuts every floor's sphere but leaves the floor itself wholly beneath it.
  bool sees(const Mat4& model, Vec3 center, Vec3 halfExtent) const {
    const Vec3 c(model * Vec4(center, 1.0f));
    const Vec3 ax(model[0]), ay(model[1]), az(model[2]);
    for (const Vec4& p : planes) {
      const Vec3 n(p);
      const float reach = std::abs(glm::dot(n, ax)) * halfExtent.x + std::abs(glm::dot(n, ay)) * halfExtent.y +
                          std::abs(glm::dot(n, az)) * halfExtent.z;
      if (glm::dot(n, c) + p.w < -reach) return false;
    }
    return true;
  }
};

bool blended(ShaderKind kind) { return kind == ShaderKind::Transparent || kind == ShaderKind::Shadow; }

struct PassInput {
  const Resources* resources;
  std::uint32_t cullingMask;
  Mat4 view;
  Frustum frustum;
  /// Pixels across on the target of a length of one unit at a distance of one unit in front
  /// of the camera (of one unit anywhere, for an orthographic camera).
  float pixelsPerUnit;
  bool orthographic;
};

// How many pixels across a sphere of `radius` whose centre lies `depth` in front of the camera
// covers on the target; a sphere round the camera covers the whole view.
float pixelsAcross(const PassInput& in, float depth, float radius) {
  if (in.orthographic) return 2.0f * radius * in.pixelsPerUnit;
  if (depth <= radius) return std::numeric_limits<float>::infinity();
  return 2.0f * radius * in.pixelsPerUnit / depth;
}

/// Where a camera draws: the screen, or the render texture it targets.
struct PassTarget {
  int textureId = 0;  // the target texture's id, 0 for the screen
  GLuint framebuffer = 0;
  int width = 0, height = 0;
};

/// What a camera sees: meshes to draw, particle systems, and the objects whose listeners want
/// to know before they are drawn.
struct Visible {
  std::vector<DrawItem> items;
  std::vector<ParticleSystem*> systems;
  std::vector<GameObject*> listening;
};

using Impl = GlRenderer::Impl;

void collectVisible(Impl& r, const PassInput& in, GameObject& obj, Visible& out) {
  if (!obj.activeInHierarchy()) return;
  if ((in.cullingMask >> obj.layer()) & 1u) {
    bool seen = false;
    for (const auto& c : obj.components()) {
      if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
        if (!mr->enabled() || mr->mesh.empty()) continue;
        Material* material = mr->sharedMaterial();
        if (!material) continue;
        const gl::Mesh* m = &r.mesh(in.resources, mr->mesh);
        const Mat4 model = obj.transform().localToWorldMatrix();
        const Vec3 s = glm::abs(obj.transform().lossyScale());
        const Vec3 center(model * Vec4(m->center, 1.0f));
        const float radius = m->radius * std::max({s.x, s.y, s.z});
        if (!in.frustum.sees(model, m->center, m->halfExtent)) continue;
        const float depth = -(in.view * Vec4(center, 1.0f)).z;
        // Small in this view: the cheaper mesh of the same shape (when it loads).
        if (!mr->lodMesh.empty() && mr->lodPixels > 0.0f && m != &r.cube &&
            pixelsAcross(in, depth, radius) < mr->lodPixels) {
          const gl::Mesh& low = r.mesh(in.resources, mr->lodMesh);
          if (&low != &r.cube) m = &low;
        }
        out.items.push_back({m, mr, model, depth, material->renderQueue(),
                             glm::determinant(Mat4(glm::mat3(model))) < 0.0f, m == &r.cube});
        seen = true;
      } else if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) {
        // An interface element's particles are drawn by the interface pass, in canvas space.
        if (p->isActiveAndEnabled() && p->particleCount() > 0 && !obj.rectTransform()) out.systems.push_back(p);
      }
    }
    if (seen) {
      for (const auto& c : obj.components()) {
        if (dynamic_cast<RenderObjectListener*>(c.get())) {
          out.listening.push_back(&obj);
          break;
        }
      }
    }
  }
  for (Transform* child : obj.transform().children()) collectVisible(r, in, child->gameObject(), out);
}

// Listeners go first: a mirror renders its reflection (another camera pass) from here.
void notifyListeners(const std::vector<GameObject*>& listening, Camera& camera) {
  for (GameObject* obj : listening) {
    for (std::size_t i = 0; i < obj->components().size(); ++i) {
      Component* c = obj->components()[i].get();
      if (auto* l = dynamic_cast<RenderObjectListener*>(c); l && c->isActiveAndEnabled()) l->onWillRenderObject(camera);
    }
  }
}

void beginTarget(const PassTarget& target, const Camera& camera) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  switch (camera.clearFlags) {
    case Camera::ClearFlags::SolidColor: {
      const Vec4 c = camera.clearColor;
      glClearColor(c.r, c.g, c.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case Camera::ClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearFlags::Nothing:
      break;
  }
}

// Opaque near to far (less overdraw), blended far to near; queues keep their order.
void drawMeshes(Impl& r, const PassInput& in, const PassTarget& target, std::vector<DrawItem>& items,
                const Mat4& viewProjection, Vec3 eye) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.queue > kOpaqueQueueLimit ? a.depth > b.depth : a.depth < b.depth;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glBindSampler(1, r.plainSampler);

  gl::Program* current = nullptr;
  for (const DrawItem& item : items) {
    const Material* material = item.renderer->sharedMaterial();
    if (!material) continue;
    const Material& mat = *material;
    const ShaderKind kind = item.missing ? ShaderKind::Lit : mat.shader();
    gl::Program* program = kind == ShaderKind::MirrorFloor                             ? r.mirrorProgram.get()
                           : (kind == ShaderKind::Unlit || kind == ShaderKind::Shadow) ? r.unlitProgram.get()
                                                                                       : r.litProgram.get();
    if (program != current) {
      current = program;
      glUseProgram(program->id());
      glUniformMatrix4fv(program->uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
      if (program != r.unlitProgram.get()) {
        glUniform3fv(program->uniform("uLightDirection"), 1, glm::value_ptr(r.lighting.direction));
        glUniform3fv(program->uniform("uLightColor"), 1, glm::value_ptr(r.lighting.color));
        glUniform3fv(program->uniform("uSkyAmbient"), 1, glm::value_ptr(r.lighting.skyAmbient));
        glUniform3fv(program->uniform("uGroundAmbient"), 1, glm::value_ptr(r.lighting.groundAmbient));
        glUniform3fv(program->uniform("uCameraPosition"), 1, glm::value_ptr(eye));
      }
    }

    if (blended(kind)) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    if (kind == ShaderKind::Shadow) {
      glEnable(GL_POLYGON_OFFSET_FILL);  // lies on the lane without fighting it
      glPolygonOffset(-1.0f, -2.0f);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glFrontFace(r.invertCulling != item.mirrored ? GL_CW : GL_CCW);

    const TextureRef& mainRef = mat.mainTexture();
    const gl::Texture& main = item.missing ? r.magenta
                              : mainRef.id != 0 && mainRef.id == target.textureId
                                  ? r.black
                                  : r.materialTexture(in.resources, mainRef, r.white);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, main.name);
    glBindSampler(0, r.samplerFor(main, true));
    if (program == r.mirrorProgram.get()) {
      const TextureRef& ref = mat.texture(Material::kReflectionTexture);
      const gl::Texture* reflection = nullptr;
      if (!ref.empty() && !(ref.id != 0 && ref.id == target.textureId)) reflection = &r.materialTexture(in.resources, ref, r.black);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, reflection ? reflection->name : r.black.name);
      glActiveTexture(GL_TEXTURE0);
      glUniform2f(program->uniform("uTargetSize"), static_cast<float>(target.width), static_cast<float>(target.height));
      glUniform1f(program->uniform("uReflection"), reflection ? GlRenderer::kMirrorReflection : 0.0f);
    }

    if (program != r.unlitProgram.get()) {
      // Blended surfaces here are decals (shadows, trails): no polish highlight on them.
      glUniform1f(program->uniform("uSpecular"), kind == ShaderKind::Transparent ? 0.0f : r.lighting.specular);
    }
    glUniformMatrix4fv(program->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    glUniformMatrix3fv(program->uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    const Vec4 color = item.missing ? Vec4(1.0f) : mat.color;
    glUniform4fv(program->uniform("uColor"), 1, glm::value_ptr(color));
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++r.meshDraws;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glFrontFace(GL_CCW);
}

// Particles: camera-facing quads, systems and particles back to front.
void drawParticles(Impl& r, const PassInput& in, std::vector<ParticleSystem*>& systems, const Mat4& viewProjection,
                   const Mat4& cameraToWorld) {
  if (systems.empty()) return;
  const Mat4& view = in.view;
  const Vec3 right(cameraToWorld[0]), up(cameraToWorld[1]);
  auto depthOf = [&](Vec3 p) { return -(view * Vec4(p, 1.0f)).z; };
  std::stable_sort(systems.begin(), systems.end(), [&](ParticleSystem* a, ParticleSystem* b) {
    return depthOf(a->transform().position()) > depthOf(b->transform().position());
  });
  glUseProgram(r.spriteProgram->id());
  glUniformMatrix4fv(r.spriteProgram->uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBindVertexArray(r.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.spriteVbo);
  std::vector<std::pair<float, const Particle*>> order;
  std::vector<ColorVertex> vertices;
  for (ParticleSystem* ps : systems) {
    const gl::Texture& tex = ps->texture.empty() ? r.softDot : r.resourceTexture(in.resources, ps->texture);
    const bool additive = !tex.hasAlpha;
    glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    order.clear();
    for (const Particle& p : ps->particles()) order.emplace_back(depthOf(p.position), &p);
    if (!additive) {
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    vertices.clear();
    for (const auto& [depth, p] : order) {
      const Vec4 c = ps->colorOf(*p);
      const Vec3 hr = right * (p->size * 0.5f), hu = up * (p->size * 0.5f);
      const Vec3 corners[4] = {p->position - hr - hu, p->position + hr - hu, p->position + hr + hu,
                               p->position - hr + hu};
      const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int k : {0, 1, 2, 0, 2, 3}) {
        vertices.push_back({corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y, c.r, c.g, c.b, c.a});
      }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex.name);
    glBindSampler(0, r.samplerFor(tex, false));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColorVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  }
}

}  // namespace

void GlRenderer::Impl::renderCamera(Camera& camera) {
  PassTarget target{camera.targetTexture(), screenFramebuffer, screenWidth, screenHeight};
  if (target.textureId != 0) {
    const gl::Texture* t = runtimeTexture(target.textureId);
    if (!t || !t->framebuffer) {
      warnOnce("target#" + std::to_string(target.textureId), "camera '" + camera.gameObject().path() +
                                                                  "' renders into unknown texture " +
                                                                  std::to_string(target.textureId));
      return;
    }
    target.framebuffer = t->framebuffer;
    target.width = t->width;
    target.height = t->height;
  }
  if (target.width <= 0 || target.height <= 0) return;

  Scene& scene = camera.scene();
  const Mat4 view = camera.worldToCameraMatrix();
  const Mat4 viewProjection = camera.projectionMatrix() * view;
  const Mat4 cameraToWorld = glm::inverse(view);
  const Vec3 eye(cameraToWorld[3]);
  const Mat4 projection = camera.projectionMatrix();
  const PassInput in{scene.services().resources, camera.cullingMask, view, Frustum(viewProjection),
                     std::abs(projection[1][1]) * 0.5f * static_cast<float>(target.height),
                     projection[2][3] == 0.0f};

  Visible visible;
  for (GameObject* root : scene.roots()) collectVisible(*this, in, *root, visible);
  notifyListeners(visible.listening, camera);
  beginTarget(target, camera);
  drawMeshes(*this, in, target, visible.items, viewProjection, eye);
  drawParticles(*this, in, visible.systems, viewProjection, cameraToWorld);

  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace kg
