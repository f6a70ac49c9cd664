/*
 * Turns a camera's transform and lens settings into view and projection matrices, then uses them
 * to map points between world, viewport and pixels. Both matrices are worked out on each call
 * unless an override is set, so nothing needs refreshing after the transform or lens changes. The
 * screen functions scale by the target's size and hand over to their viewport counterparts.
 * Drawing and texture requests go through one shared RenderDevice pointer and are dropped while it
 * is null.
 */
#include "platform/render/Camera.h"

#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {

namespace {

using DVec4 = glm::dvec4;
using DMat4 = glm::dmat4;

double sgn(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// Clip space (x, y, z) of NDC back to the space the matrix came from, divided by w.
glm::dvec3 unproject(const DMat4& inverse, double x, double y, double z) {
  const DVec4 p = inverse * DVec4(x, y, z, 1.0);
  // The inverse of a perspective projection yields a w other than 1, so x, y and z are not a
  // position until divided by it.
  return glm::dvec3(p) / p.w;
}

RenderDevice*& currentDevice() {
  static RenderDevice* device = nullptr;
  return device;
}

// Render and picture textures draw from this one counter, so their ids cannot collide on the
// device. The first id is 1, which leaves 0 free to mean "no texture".
int nextTextureId() {
  static int last = 0;
  return ++last;
}

}  // namespace

// Only swaps the pointer: textures created earlier are not made again on the new device.
void setRenderDevice(RenderDevice* device) { currentDevice() = device; }
RenderDevice* renderDevice() { return currentDevice(); }

int createRenderTexture(int width, int height, int depthBits) {
  assert(width > 0 && height > 0 && "a render texture needs a size");
  const int id = nextTextureId();
  if (RenderDevice* device = renderDevice()) device->createRenderTexture(id, width, height, depthBits);
  return id;
}

int createPictureTexture(int width, int height, const unsigned char* rgba) {
  assert(width > 0 && height > 0 && rgba && "a picture needs pixels");
  const int id = nextTextureId();
  if (RenderDevice* device = renderDevice()) device->createPictureTexture(id, width, height, rgba);
  return id;
}

void destroyRuntimeTexture(int id) {
  if (RenderDevice* device = renderDevice()) device->destroyTexture(id);
}

void setInvertCulling(bool inverted) {
  if (RenderDevice* device = renderDevice()) device->setInvertCulling(inverted);
}

void prepareTexts(GameObject& root) {
  if (RenderDevice* device = renderDevice()) device->prepareTexts(root);
}

float verticalFovForHorizontal(float horizontalDeg, float aspect) {
  assert(aspect > 0 && "aspect must be positive");
  // Angles do not scale with the aspect, but the tangents of the half angles do. For 90 degrees at
  // aspect 2: tan 45 = 1, halved to 0.5, whose arctangent is 26.57, giving about 53.13 degrees.
  const double half = 0.5 * static_cast<double>(horizontalDeg) * kDeg2Rad;
  return static_cast<float>(2.0 * std::atan(std::tan(half) / aspect) * kRad2Deg);
}

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  const int h = pixelHeight();
  // A target without height, such as a screen size not set yet, counts as square to avoid dividing
  // by zero.
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

void Camera::setTargetTexture(int textureId, int width, int height) {
  assert((textureId == 0 || (width > 0 && height > 0)) && "a target texture needs a size");
  targetTexture_ = textureId;
  // Id 0 zeroes the stored size whatever was passed, since pixelWidth and pixelHeight then read
  // the screen's size instead.
  targetWidth_ = textureId ? width : 0;
  targetHeight_ = textureId ? height : 0;
}

int Camera::pixelWidth() const { return targetTexture_ ? targetWidth_ : scene().services().screenWidth; }
int Camera::pixelHeight() const { return targetTexture_ ? targetHeight_ : scene().services().screenHeight; }

Mat4 Camera::worldToCameraMatrix() const {
  if (view_) return *view_;
  const Transform& t = transform();
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  const Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
  // The flip comes after the inverse, so it acts in camera space: a point 5 units ahead is first
  // (0, 0, 5), then (0, 0, -5).
  return flipZ * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
  if (projection_) return *projection_;
  const float a = aspect();
  const float n = nearClipPlane;
  const float f = farClipPlane;
  Mat4 p(0.0f);  // p[column][row]
  if (orthographic) {
    const float h = orthographicSize;
    const float w = h * a;
    p[0][0] = 1.0f / w;
    p[1][1] = 1.0f / h;
    p[2][2] = -2.0f / (f - n);
    // With near 1 and far 3 the depth terms are -1 and -2, so z = -1 maps to -1 and z = -3 maps to
    // 1.
    p[3][2] = -(f + n) / (f - n);
    p[3][3] = 1.0f;
  } else {
    const float cot = 1.0f / std::tan(0.5f * fieldOfView * kDeg2Rad);
    p[0][0] = cot / a;
    p[1][1] = cot;
    p[2][2] = (f + n) / (n - f);
    // Copies -z into clip w, so the later divide by w shrinks things with distance. With near 1
    // and far 3 the depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, z = -3 gives 3 / 3 = 1.
    p[2][3] = -1.0f;
    p[3][2] = 2.0f * f * n / (n - f);
  }
  return p;
}

Mat4 Camera::calculateObliqueMatrix(Vec4 clipPlane) const {
  // The third row of the projection becomes the plane scaled so that the far corner of the
  // frustum opposite the plane stays at NDC z = 1; then the plane itself lands on z = -1.
  DMat4 p(projectionMatrix());
  const DVec4 c(clipPlane);
  // The far corner on the plane's positive side, taken back to camera space; its clip w is 1.
  const DVec4 q = glm::inverse(p) * DVec4(sgn(c.x), sgn(c.y), 1.0, 1.0);
  const DVec4 scaled = c * (2.0 / glm::dot(c, q));
  // The new z row is the scaled plane minus the w row. On the plane this leaves z = -w, so NDC -1;
  // at q the scaled plane gives 2, and 2 - 1 = 1 keeps that corner on the far side.
  for (int col = 0; col < 4; ++col) p[col][2] = scaled[col] - p[col][3];
  return Mat4(p);
}

Ray Camera::viewportPointToRay(Vec2 viewport) const {
  // Inverting projection times view in one go takes clip space straight to world space. Doubles
  // limit the rounding loss when the far plane is much further away than the near one.
  const DMat4 inv = glm::inverse(DMat4(projectionMatrix()) * DMat4(worldToCameraMatrix()));
  const double x = 2.0 * viewport.x - 1.0;
  const double y = 2.0 * viewport.y - 1.0;
  const glm::dvec3 nearPoint = unproject(inv, x, y, -1.0);
  const glm::dvec3 farPoint = unproject(inv, x, y, 1.0);
  return Ray{Vec3(nearPoint), Vec3(glm::normalize(farPoint - nearPoint))};
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
  return viewportPointToRay(pixels / Vec2(static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())));
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
  // Along the camera-space line through the point between the near and far planes, to the
  // depth asked for; camera space looks down -z.
  const DMat4 invProjection = glm::inverse(DMat4(projectionMatrix()));
  const double x = 2.0 * v.x - 1.0;
  const double y = 2.0 * v.y - 1.0;
  const glm::dvec3 a = unproject(invProjection, x, y, -1.0);
  const glm::dvec3 b = unproject(invProjection, x, y, 1.0);
  // Camera z is negative ahead, hence -v.z. With near 1, far 3 and depth 2, t = (-2 + 1) / (-3 +
  // 1) = 0.5. Depths outside the planes give t below 0 or above 1 and simply extend the line.
  const double t = (-static_cast<double>(v.z) - a.z) / (b.z - a.z);
  const glm::dvec3 inCamera = a + (b - a) * t;
  const DVec4 world = glm::inverse(DMat4(worldToCameraMatrix())) * DVec4(inCamera, 1.0);
  return Vec3(world);
}

Vec3 Camera::screenToWorldPoint(Vec3 p) const {
  return viewportToWorldPoint(
      Vec3(p.x / static_cast<float>(pixelWidth()), p.y / static_cast<float>(pixelHeight()), p.z));
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  const DVec4 inCamera = DMat4(worldToCameraMatrix()) * DVec4(glm::dvec3(world), 1.0);
  const DVec4 clip = DMat4(projectionMatrix()) * inCamera;
  const double x = clip.x / clip.w;
  const double y = clip.y / clip.w;
  // The depth comes from camera space rather than clip space, so it is in world units and
  // viewportToWorldPoint can take it back unchanged.
  return Vec3(static_cast<float>(0.5 * x + 0.5), static_cast<float>(0.5 * y + 0.5), static_cast<float>(-inCamera.z));
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Vec3 v = worldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

void Camera::render() {
  if (RenderDevice* device = renderDevice()) device->renderCamera(*this);
}

Camera* Camera::main(const Scene& scene) {
  for (GameObject* obj : scene.findWithTag("MainCamera")) {
    if (Camera* cam = obj->getComponent<Camera>(); cam && cam->isActiveAndEnabled()) return cam;
  }
  for (GameObject* root : scene.roots()) {
    for (Camera* cam : root->getComponentsInChildren<Camera>())
      if (cam->enabled()) return cam;
  }
  return nullptr;
}

}  // namespace kg
