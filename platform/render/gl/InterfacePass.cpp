// The interface over the scene: every canvas in tree order (later siblings on top), in screen
// pixels with the origin at the bottom left.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/RendererImpl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace kg {

namespace {

// A rectangle with its corners in order, and whether it was turned over by a negative scale.
struct ScreenBox {
  Vec2 lo, hi;
  bool flipX, flipY;
};

ScreenBox boxOf(const Rect& r) {
  return {Vec2(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height)),
          Vec2(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height)), r.width < 0.0f, r.height < 0.0f};
}

// Texts are rasterised at their scale on screen in steps of an eighth, so a text that shrinks
// or grows in an animation is redrawn a few times, not in every frame.
float quantizedScale(float s) { return std::max(0.125f, std::round(s * 8.0f) / 8.0f); }

// The point on the edge of the square [-1, 1]² in the direction of `degrees`.
Vec2 squarePoint(float degrees) {
  const Vec2 d(std::cos(degrees * kDeg2Rad), std::sin(degrees * kDeg2Rad));
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

}  // namespace

float GlRenderer::Impl::rasterScale(const Text& text, float scale, float exactScale) {
  TextScale& seen = textScales[&text];
  // Held means not moving at all: an animation easing in or out moves by less than a step of
  // the raster's scale between some frames, and must not be rasterised at each such step.
  if (seen.scale != exactScale) {
    seen.scale = exactScale;
    seen.since = interfaceFrame;
  }
  seen.lastDrawn = interfaceFrame;
  // A text whose scale changes from frame to frame (an element growing or shrinking with a
  // screen change) is drawn from its picture at rest, scaled, rather than rasterised again at
  // every step of the animation; once its scale holds, it is rasterised at that scale.
  return scale == 1.0f || interfaceFrame - seen.since >= 2 ? scale : 1.0f;
}

void GlRenderer::Impl::drawInterface(Scene& scene, int width, int height) {
  ++interfaceFrame;
  if (interfaceFrame % 120 == 0) {
    std::erase_if(textScales, [&](const auto& entry) { return interfaceFrame - entry.second.lastDrawn > 120; });
  }
  interfaceProjection = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  interfaceProgram = 0;  // bound with the projection by the first batch
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glActiveTexture(GL_TEXTURE0);
  makeSolidSampler();

  for (GameObject* root : scene.roots()) {
    auto* canvas = root->getComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    canvas->applyScale();  // the screen may have changed since the canvas's own frame step
    // A layout centred on a wider screen is cut at its own edges, so what slides out of it to
    // hide stays hidden, as on a screen of its own shape.
    const Rect area = root->requireRectTransform().screenRect();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::floor(area.x)), static_cast<GLint>(std::floor(area.y)),
              static_cast<GLsizei>(std::ceil(area.width)), static_cast<GLsizei>(std::ceil(area.height)));
    canvasArea = area;
    canvasNarrow = area.width < static_cast<float>(width) - 1.0f;
    marginFills.clear();
    drawElement(*root, canvas->scaleFactor(), glm::mat3(1.0f));
    flushInterface();
    glDisable(GL_SCISSOR_TEST);
    // Beside a centred layout, its full-screen dims and backdrops go on to the window's edges.
    elementPlacement = glm::mat3(1.0f);
    elementTurned = false;
    for (const Vec4& fill : marginFills) {
      quad(white, {0.0f, area.y}, {area.x, area.y + area.height}, {0, 0}, {1, 1}, fill);
      quad(white, {area.x + area.width, area.y}, {static_cast<float>(width), area.y + area.height}, {0, 0}, {1, 1}, fill);
    }
    flushInterface();
    canvasNarrow = false;
  }
  flushInterface();
  prepareQueuedTexts(scene);

  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::makeSolidSampler() {
  if (solidSampler.id) return;
  glGenSamplers(1, &solidSampler.id);
  glSamplerParameteri(solidSampler.id, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(solidSampler.id, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(solidSampler.id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(solidSampler.id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlRenderer::Impl::drawElement(GameObject& obj, float canvasScale, const glm::mat3& parentPlacement) {
  if (!obj.activeInHierarchy()) return;
  glm::mat3 placement = parentPlacement;
  if (const RectTransform* rt = obj.rectTransform()) {
    // A turn about the element's pivot (its z angle), carried down to its children.
    const float angle = rt->localEulerAngles().z;
    if (std::fabs(angle) > 1e-3f && std::fabs(angle - 360.0f) > 1e-3f) {
      const Rect r = rt->screenRect();
      const Vec2 pivot = r.min() + rt->pivot * Vec2(r.width, r.height);
      const float c = std::cos(angle * kDeg2Rad), s = std::sin(angle * kDeg2Rad);
      const glm::mat3 turn(c, s, 0, -s, c, 0, pivot.x - c * pivot.x + s * pivot.y, pivot.y - s * pivot.x - c * pivot.y, 1);
      placement = parentPlacement * turn;
    }
  }
  elementPlacement = placement;
  elementTurned = placement != glm::mat3(1.0f);
  if (obj.rectTransform()) {
    const Selectable* control = obj.getComponent<Selectable>();
    for (const auto& c : obj.components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !g->enabled()) continue;
      Vec4 color = g->color;
      if (control && control->enabled()) color *= control->tint();
      color.a *= effectiveAlpha(obj);
      if (color.a <= 0.0f) continue;
      if (const auto* image = dynamic_cast<const Image*>(g)) {
        drawImage(*image, color, canvasScale);
      } else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
        drawRawImage(*raw, color);
      } else if (const auto* text = dynamic_cast<const Text*>(g)) {
        const float end = drawText(*text, color, canvasScale);
        // The caret of a focused input field, after the text it shows.
        const Transform* parent = obj.transform().parent();
        const InputField* field = parent ? parent->gameObject().getComponent<InputField>() : nullptr;
        if (field && field->shownText() == text && field->caretVisible()) drawCaret(*text, end, color, canvasScale);
      }
    }
    for (const auto& c : obj.components()) {
      if (const auto* particles = dynamic_cast<const ParticleSystem*>(c.get()))
        drawInterfaceParticles(*particles, canvasScale, effectiveAlpha(obj));
    }
  }
  for (Transform* child : obj.transform().children()) drawElement(child->gameObject(), canvasScale, placement);
}

// Particles of an interface element: their world offsets from the emitter are canvas units,
// drawn about the element's centre (x right, y up), above what the element itself shows.
void GlRenderer::Impl::drawInterfaceParticles(const ParticleSystem& ps, float canvasScale, float alpha) {
  if (!ps.isActiveAndEnabled() || ps.particleCount() == 0 || alpha <= 0.0f) return;
  const Rect r = ps.gameObject().requireRectTransform().screenRect();
  const Vec2 centre = r.min() + Vec2(r.width, r.height) * 0.5f;
  const Vec3 emitter = ps.transform().position();
  const gl::Texture& tex = ps.texture.empty() ? softDot : resourceTexture(ps.scene().services().resources, ps.texture);
  for (const Particle& p : ps.particles()) {
    Vec4 c = ps.colorOf(p);
    c.a *= alpha;
    if (c.a <= 0.0f) continue;
    const Vec2 at = centre + Vec2(p.position.x - emitter.x, p.position.y - emitter.y) * canvasScale;
    const Vec2 half(p.size * 0.5f * canvasScale);
    quad(tex, at - half, at + half, {0.0f, 0.0f}, {1.0f, 1.0f}, c);
  }
}

void GlRenderer::Impl::drawImage(const Image& image, Vec4 color, float canvasScale) {
  ScreenBox box = boxOf(image.gameObject().requireRectTransform().screenRect());
  if (box.hi.x <= box.lo.x || box.hi.y <= box.lo.y) return;
  if (canvasNarrow && image.sprite.empty() && image.type != ImageType::Filled && !elementTurned &&
      box.lo.x <= canvasArea.x + 1.0f && box.hi.x >= canvasArea.x + canvasArea.width - 1.0f &&
      box.lo.y <= canvasArea.y + 1.0f && box.hi.y >= canvasArea.y + canvasArea.height - 1.0f) {
    marginFills.push_back(color);
  }
  const gl::Texture* ready = image.sprite.empty() ? &white : readyTexture(image.scene().services().resources, image.sprite);
  if (!ready) return;  // a large picture still being decoded: shown from the frame it is ready
  const gl::Texture& tex = *ready;

  if (image.preserveAspect && !image.sprite.empty() && tex.width > 0 && tex.height > 0) {
    // The largest box of the picture's shape inside the rectangle, centred.
    const Vec2 size = box.hi - box.lo;
    const float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
    const Vec2 fit = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    const Vec2 mid = (box.lo + box.hi) * 0.5f;
    box.lo = mid - fit * 0.5f;
    box.hi = mid + fit * 0.5f;
  }
  // Texture coordinates of the box's corners (a turned-over box shows the picture mirrored).
  auto uvAt = [&](Vec2 f) { return Vec2(box.flipX ? 1.0f - f.x : f.x, box.flipY ? 1.0f - f.y : f.y); };

  const bool sliced = image.type == ImageType::Sliced && !image.sprite.empty() && tex.width > 0 && tex.height > 0 &&
                      (image.border.x > 0 || image.border.y > 0 || image.border.z > 0 || image.border.w > 0);
  if (sliced) {
    // Nine pieces: the corners keep their size on screen (shrinking with the element's own
    // scale, as everything in it does), the edges and the middle stretch.
    const Rect local = image.gameObject().requireRectTransform().rect();
    const Vec2 size = box.hi - box.lo;
    const float sx = local.width != 0.0f ? size.x / (std::abs(local.width) * canvasScale) : 1.0f;
    const float sy = local.height != 0.0f ? size.y / (std::abs(local.height) * canvasScale) : 1.0f;
    const float k = image.borderScale * canvasScale;
    const Vec4 b = image.border;
    const auto xs = sliceLines(box.lo.x, box.hi.x, (box.flipX ? b.z : b.x) * k * sx, (box.flipX ? b.x : b.z) * k * sx);
    const auto ys = sliceLines(box.lo.y, box.hi.y, (box.flipY ? b.w : b.y) * k * sy, (box.flipY ? b.y : b.w) * k * sy);
    const float tw = static_cast<float>(tex.width), th = static_cast<float>(tex.height);
    const float us[4] = {0.0f, b.x / tw, 1.0f - b.z / tw, 1.0f};
    const float vs[4] = {0.0f, b.y / th, 1.0f - b.w / th, 1.0f};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
        // Pieces are placed in screen order; a turned-over box takes them mirrored.
        const int uc = box.flipX ? 2 - col : col, vr = box.flipY ? 2 - row : row;
        Vec2 uvLo(us[uc], vs[vr]), uvHi(us[uc + 1], vs[vr + 1]);
        if (box.flipX) std::swap(uvLo.x, uvHi.x);
        if (box.flipY) std::swap(uvLo.y, uvHi.y);
        quad(tex, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, uvLo, uvHi, color);
      }
    }
    return;
  }
  if (image.type != ImageType::Filled) {
    quad(tex, box.lo, box.hi, uvAt({0, 0}), uvAt({1, 1}), color);
    return;
  }
  const float amount = clamp01(image.fillAmount);
  if (amount <= 0.0f) return;
  const Vec2 size = box.hi - box.lo;
  switch (image.fillMethod) {
    case FillMethod::Horizontal: {
      const bool fromRight = image.fillOrigin == 1;
      const float f0 = fromRight ? 1.0f - amount : 0.0f, f1 = fromRight ? 1.0f : amount;
      quad(tex, {box.lo.x + size.x * f0, box.lo.y}, {box.lo.x + size.x * f1, box.hi.y}, uvAt({f0, 0}), uvAt({f1, 1}),
           color);
      return;
    }
    case FillMethod::Vertical: {
      const bool fromTop = image.fillOrigin == 1;
      const float f0 = fromTop ? 1.0f - amount : 0.0f, f1 = fromTop ? 1.0f : amount;
      quad(tex, {box.lo.x, box.lo.y + size.y * f0}, {box.hi.x, box.lo.y + size.y * f1}, uvAt({0, f0}), uvAt({1, f1}),
           color);
      return;
    }
    case FillMethod::Radial360: {
      // A fan from the centre, swept from the origin side (0 bottom, 1 right, 2 top, 3 left),
      // with a point at every corner passed so the edges stay straight.
      static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
      const float a0 = kStart[std::clamp(image.fillOrigin, 0, 3)];
      const float dir = image.fillClockwise ? -1.0f : 1.0f;
      const float a1 = a0 + dir * 360.0f * amount;
      std::vector<float> angles{a0};
      int k = image.fillClockwise ? static_cast<int>(std::ceil((a0 - 45.0f) / 90.0f)) - 1
                                  : static_cast<int>(std::floor((a0 - 45.0f) / 90.0f)) + 1;
      for (float c = 45.0f + 90.0f * static_cast<float>(k); image.fillClockwise ? c > a1 : c < a1;
           c = 45.0f + 90.0f * static_cast<float>(k)) {
        angles.push_back(c);
        k += image.fillClockwise ? -1 : 1;
      }
      angles.push_back(a1);
      const Vec2 mid = (box.lo + box.hi) * 0.5f;
      auto vertex = [&](Vec2 sq) {
        const Vec2 p = mid + sq * size * 0.5f;
        const Vec2 uv = uvAt(sq * 0.5f + 0.5f);
        return ColorVertex{p.x, p.y, 0.0f, uv.x, uv.y, color.r, color.g, color.b, color.a};
      };
      std::vector<ColorVertex> fan;
      for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        fan.push_back(vertex({0.0f, 0.0f}));
        fan.push_back(vertex(squarePoint(angles[i])));
        fan.push_back(vertex(squarePoint(angles[i + 1])));
      }
      triangles(tex, fan);
      return;
    }
  }
}

void GlRenderer::Impl::drawRawImage(const RawImage& image, Vec4 color) {
  const ScreenBox box = boxOf(image.gameObject().requireRectTransform().screenRect());
  if (box.hi.x <= box.lo.x || box.hi.y <= box.lo.y) return;
  const gl::Texture* tex = &white;
  if (image.textureHandle != 0) {
    tex = runtimeTexture(image.textureHandle);
    if (!tex) {
      warnOnce(
          "texture#" + std::to_string(image.textureHandle),
          "no run-time texture " + std::to_string(image.textureHandle) + " for '" + image.gameObject().path() + "'");
      tex = &magenta;
    }
  } else if (!image.texture.empty()) {
    tex = readyTexture(image.scene().services().resources, image.texture);
    if (!tex) return;  // a large picture still being decoded
  }
  const Rect& uv = image.uvRect;
  Vec2 uvLo(uv.x, uv.y), uvHi(uv.x + uv.width, uv.y + uv.height);
  if (box.flipX) std::swap(uvLo.x, uvHi.x);
  if (box.flipY) std::swap(uvLo.y, uvHi.y);
  quad(*tex, box.lo, box.hi, uvLo, uvHi, color);
}

void GlRenderer::Impl::drawCaret(const Text& text, float x, Vec4 color, float canvasScale) {
  const ScreenBox box = boxOf(text.gameObject().requireRectTransform().screenRect());
  const float h = text.fontSize * 1.1f * canvasScale;
  const float w = std::max(2.0f, text.fontSize * 0.08f * canvasScale);
  const float mid = (box.lo.y + box.hi.y) * 0.5f;
  x = std::clamp(x, box.lo.x, box.hi.x - w);
  quad(white, {x, mid - h * 0.5f}, {x + w, mid + h * 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, color);
}

GlRenderer::Impl::TextRaster GlRenderer::Impl::textRaster(const Text& text, float scale) {
  const Rect local = text.gameObject().requireRectTransform().rect();
  TextRaster r;
  r.pixelSize = static_cast<int>(std::lround(text.fontSize * scale));
  r.boxWidth = std::abs(local.width) * scale;
  r.boxHeight = std::abs(local.height) * scale;
  r.wrapWidth = text.wrap && r.boxWidth >= 1.0f ? static_cast<int>(std::floor(r.boxWidth)) : 0;  // as Text::lineCount
  r.column = static_cast<int>(text.alignment) % 3;
  r.row = static_cast<int>(text.alignment) / 3;
  return r;
}

void GlRenderer::prepareTexts(GameObject& root) {
  Impl& m = *impl_;
  const std::string path = root.path();
  if (std::find(m.textsToPrepare.begin(), m.textsToPrepare.end(), path) == m.textsToPrepare.end())
    m.textsToPrepare.push_back(path);
}

void GlRenderer::Impl::prepareQueuedTexts(Scene& scene) {
  // Half a millisecond a frame, and at least one text: a screen's few texts are ready well
  // within the twenty-odd frames of the transition before it.
  constexpr double kBudgetMs = 0.5;
  const auto start = std::chrono::steady_clock::now();
  bool madeOne = false;
  while (!textsToPrepare.empty()) {
    GameObject* root = scene.tryFind(textsToPrepare.front());
    // Their canvas's scale: what the texts are drawn at on screen when at rest.
    const Canvas* canvas = nullptr;
    for (GameObject* up = root; up; up = up->parent())
      if (const auto* c = up->getComponent<Canvas>()) canvas = c;
    if (root && canvas && canvas->scaleFactor() > 0.0f) {
      for (const Text* text : root->getComponentsInChildren<Text>(true)) {
        if (text->text.empty() || text->fontSize <= 0.0f || !text->gameObject().rectTransform()) continue;
        const TextRaster r = textRaster(*text, canvas->scaleFactor());
        const auto align = static_cast<gl::TextAlign>(r.column);
        if (texts.has(text->text, r.pixelSize, text->bold, r.wrapWidth, align, text->lineSpacing)) continue;
        if (madeOne &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > kBudgetMs)
          return;
        texts.get(text->text, r.pixelSize, text->bold, r.wrapWidth, align, text->lineSpacing);
        madeOne = true;
      }
    }
    textsToPrepare.erase(textsToPrepare.begin());
  }
}

float GlRenderer::Impl::drawText(const Text& text, Vec4 color, float canvasScale) {
  const RectTransform& rt = text.gameObject().requireRectTransform();
  const ScreenBox box = boxOf(rt.screenRect());
  const int align = static_cast<int>(text.alignment) % 3;
  const float emptyAt = align == 0 ? box.lo.x : align == 1 ? (box.lo.x + box.hi.x) * 0.5f : box.hi.x;
  if (text.text.empty() || text.fontSize <= 0.0f || canvasScale <= 0.0f) return emptyAt;
  const Rect local = rt.rect();
  // The scale of this element on screen beyond the canvas's own (scale animations).
  const float sx = local.width != 0.0f ? (box.hi.x - box.lo.x) / (std::abs(local.width) * canvasScale) : 1.0f;
  const float sy = local.height != 0.0f ? (box.hi.y - box.lo.y) / (std::abs(local.height) * canvasScale) : 1.0f;
  if (sx <= 0.0f || sy <= 0.0f) return emptyAt;
  const float q = rasterScale(text, quantizedScale(std::max(sx, sy)), std::max(sx, sy));

  const TextRaster raster = textRaster(text, canvasScale * q);
  const float boxWidth = raster.boxWidth, boxHeight = raster.boxHeight;
  const int column = raster.column, row = raster.row;
  const gl::TextBlock* block = texts.get(text.text, raster.pixelSize, text.bold, raster.wrapWidth,
                                         static_cast<gl::TextAlign>(column), text.lineSpacing);
  if (!block) return emptyAt;

  const float bw = static_cast<float>(block->width), bh = static_cast<float>(block->height);
  float x = column == 0 ? 0.0f : column == 1 ? (boxWidth - bw) * 0.5f : boxWidth - bw;
  // A clipped text too wide for its box shows its start, or its end.
  if (text.clip && bw > boxWidth) x = text.showEnd ? boxWidth - bw : 0.0f;
  const float y = row == 0 ? boxHeight - bh : row == 1 ? (boxHeight - bh) * 0.5f : 0.0f;
  // From the raster's scale to the screen; at rest that is 1 and the text lands on whole pixels.
  const float fx = sx / q, fy = sy / q;
  Vec2 lo(box.lo.x + x * fx, box.lo.y + y * fy);
  if (std::abs(fx - 1.0f) < 1e-3f && std::abs(fy - 1.0f) < 1e-3f) lo = glm::round(lo);
  const Vec2 hi = lo + Vec2(bw * fx, bh * fy);
  gl::Texture tex;
  tex.name = block->texture;
  tex.width = block->width;
  tex.height = block->height;
  // Shrunk well below its raster (a scale animation on its way in or out): its smaller levels.
  tex.mipmapped = fx < 0.75f || fy < 0.75f;
  if (!text.clip) {
    quad(tex, lo, hi, {0.0f, 0.0f}, {1.0f, 1.0f}, color);
    return hi.x;
  }
  // Cut the quad and its texture coordinates to the box.
  const Vec2 clo = glm::max(lo, box.lo), chi = glm::min(hi, box.hi);
  if (chi.x <= clo.x || chi.y <= clo.y) return std::clamp(hi.x, box.lo.x, box.hi.x);
  const Vec2 span = hi - lo;
  quad(tex, clo, chi, (clo - lo) / span, (chi - lo) / span, color);
  return chi.x;
}

void GlRenderer::Impl::quad(const gl::Texture& texture, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Vec4 color) {
  const ColorVertex a{lo.x, lo.y, 0, uvLo.x, uvLo.y, color.r, color.g, color.b, color.a};
  const ColorVertex b{hi.x, lo.y, 0, uvHi.x, uvLo.y, color.r, color.g, color.b, color.a};
  const ColorVertex c{hi.x, hi.y, 0, uvHi.x, uvHi.y, color.r, color.g, color.b, color.a};
  const ColorVertex d{lo.x, hi.y, 0, uvLo.x, uvHi.y, color.r, color.g, color.b, color.a};
  triangles(texture, {a, b, c, a, c, d});
}

void GlRenderer::Impl::triangles(const gl::Texture& texture, const std::vector<ColorVertex>& vertices) {
  const GLuint sampler = texture.name == white.name ? solidSampler.id : samplerFor(texture, false);
  if (batch.texture != texture.name || batch.sampler != sampler) {
    flushInterface();
    batch.texture = texture.name;
    batch.sampler = sampler;
  }
  const std::size_t first = batch.vertices.size();
  batch.vertices.insert(batch.vertices.end(), vertices.begin(), vertices.end());
  if (!elementTurned) return;
  for (std::size_t v = first; v < batch.vertices.size(); ++v) {
    ColorVertex& vertex = batch.vertices[v];
    const glm::vec3 p = elementPlacement * glm::vec3(vertex.x, vertex.y, 1.0f);
    vertex.x = p.x;
    vertex.y = p.y;
  }
}

void GlRenderer::Impl::flushInterface() {
  if (batch.vertices.empty()) return;
  gl::Program& program = batch.texture == white.name && solidProgram.built() ? *solidProgram.get() : *spriteProgram;
  if (program.id() != interfaceProgram) {
    glUseProgram(program.id());
    glUniformMatrix4fv(program.uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(interfaceProjection));
    interfaceProgram = program.id();
  }
  glBindTexture(GL_TEXTURE_2D, batch.texture);
  glBindSampler(0, batch.sampler);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(ColorVertex)),
               batch.vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size()));
  batch.vertices.clear();
}

void GlRenderer::warmUp(unsigned framebuffer, int width, int height) {
  Impl& m = *impl_;
  m.screenFramebuffer = framebuffer;
  m.interfaceProjection =
      glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  m.interfaceProgram = 0;
  glBindVertexArray(m.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
  glActiveTexture(GL_TEXTURE0);
  m.makeSolidSampler();
  m.elementPlacement = glm::mat3(1.0f);
  m.elementTurned = false;
  const Vec2 size(static_cast<float>(width), static_cast<float>(height));
  m.quad(m.white, {0, 0}, size, {0, 0}, {1, 1}, {1, 1, 1, 0.5f});
  m.quad(m.softDot, {0, 0}, size * 0.5f, {0, 0}, {1, 1}, {1, 1, 1, 1});
  m.flushInterface();
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
}

}  // namespace kg
