/*
 * Checks the numbers behind rendering: camera projections, material sharing and particle
 * simulation, with nothing compared as an image. CameraTest registers the render types and
 * supplies the scene fixture, and the material and particle fixtures build on it. Camera tests
 * place cameras by hand and map points between world and screen. The others mostly load small JSON
 * scenes, then inspect the materials or step the particles frame by frame. Expected pixels assume
 * a screen of 1080 by 1920.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/resources/SceneLoader.h"
#include "support/SceneFixture.h"

namespace {

using kg::Vec3;
using kg::Vec4;

// Tangent of half a 60 degree view. At depth 10 such a view reaches 10 * kTan30 = 5.77 above and
// below its centre.
constexpr float kTan30 = 0.57735027f;

// The tolerance bounds the distance between the two points, not each coordinate on its own.
void expectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
  EXPECT_LT(glm::length(a - b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                     << b.y << ", " << b.z << ")";
}

// --- Camera -----------------------------------------------------------------------------

TEST(CameraFov, VerticalAngleKeepsTheHorizontalViewOfTallScreens) {
  struct Case {
    float aspect;
    float vertical;
    float tolerance;
  };
  // The vertical angle is 2 * atan(tan(horizontal / 2) / aspect). For 9:16 that is 0.32476 /
  // 0.5625 = 0.57735, the tangent of 30 degrees, so 60. A narrower screen needs a taller angle to
  // keep the same width in view.
  for (const Case c :
       {Case{0.5f, 66.0f, 0.05f}, Case{1080.0f / 2340.0f, 70.3f, 0.05f}, Case{9.0f / 16.0f, 60.0f, 0.001f}}) {
    EXPECT_NEAR(kg::verticalFovForHorizontal(35.98346f, c.aspect), c.vertical, c.tolerance) << "aspect " << c.aspect;
  }
}

class CameraTest : public testing::Test {
 protected:
  void SetUp() override {
    kg::setLogLevel(kg::LogLevel::Error);
    // The types must be known before a scene text can name them. This runs before each test, so
    // registering has to bear being repeated within one process.
    kg::registerRenderTypes();
  }
  // The camera belongs to the scene's object, so the reference is good only as long as that object
  // lives.
  kg::Camera& makeCamera(Vec3 position, Vec3 euler, const char* name = "camera") {
    kg::GameObject& obj = f.scene.createObject(name);
    obj.transform().setPosition(position);
    obj.transform().setEulerAngles(euler);
    return obj.addComponent<kg::Camera>();
  }
  kgtest::SceneFixture f;
};

TEST_F(CameraTest, ScreenPointsAndWorldPointsMapBothWays) {
  struct Lens {
    const char* name;
    bool orthographic;
    float fieldOfView;
    float aspect;  // 0: the screen's
  };
  const Vec3 position(2.0f, 9.0f, -48.0f);
  for (const Lens lens :
       {Lens{"perspective 60", false, 60.0f, 0.0f}, Lens{"perspective 66, aspect 0.5", false, 66.0f, 0.5f},
        Lens{"orthographic", true, 60.0f, 0.0f}}) {
    SCOPED_TRACE(lens.name);
    kg::Camera& cam = makeCamera(position, {9.5f, 20.0f, 3.0f});
    cam.orthographic = lens.orthographic;
    cam.fieldOfView = lens.fieldOfView;
    if (lens.aspect > 0) cam.setAspect(lens.aspect);
    const Vec3 forward = cam.transform().forward();

    // Pixel (540, 960) is the middle of the screen, where the ray must run straight along the
    // camera's forward axis in both kinds of projection.
    const kg::Ray centre = cam.screenPointToRay({540.0f, 960.0f});
    expectNear(centre.direction, forward, 1e-4f, "ray through the centre");
    expectNear(centre.origin, position + forward * cam.nearClipPlane, 1e-3f, "ray origin on the near plane");
    // The third coordinate is the depth measured from the camera itself, not from the near plane
    // where the ray starts.
    expectNear(cam.screenToWorldPoint({540.0f, 960.0f, 5.0f}), position + forward * 5.0f, 1e-3f,
               "depth 5 at the centre");

    for (const kg::Vec2 px : {kg::Vec2(0, 0), kg::Vec2(1080, 1920), kg::Vec2(100, 1500), kg::Vec2(900, 300)}) {
      for (const float depth : {0.5f, 5.0f, 80.0f}) {
        const Vec3 world = cam.screenToWorldPoint({px.x, px.y, depth});
        // Depth is the part of the offset that lies along forward, so a point near a corner is
        // farther away than its depth says. The tolerance grows with depth because rounding errors
        // do too.
        EXPECT_NEAR(glm::dot(world - position, forward), depth, 1e-3f * depth);
        expectNear(cam.worldToScreenPoint(world), {px.x, px.y, depth}, 0.05f, "back to the screen");
        const kg::Ray ray = cam.screenPointToRay(px);
        // With a unit direction this dot product is the distance along the ray to the spot nearest
        // the point. If pointAt then returns the point itself, the ray passes through it.
        const float along = glm::dot(world - ray.origin, ray.direction);
        expectNear(ray.pointAt(along), world, 1e-3f * depth, "the ray passes through the point");
      }
    }
  }
}

TEST_F(CameraTest, ProjectionSpansTheViewAngleAcrossItsTarget) {
  // Looking along +z from the origin: +x is right and +y is up on the screen.
  kg::Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
  const float aspect = 1080.0f / 1920.0f;
  EXPECT_FLOAT_EQ(cam.aspect(), aspect);
  // Screen y grows upward, so the top edge is 1920 and not 0. The z that comes back is the depth,
  // 10.
  expectNear(cam.worldToScreenPoint({0, 10 * kTan30, 10}), {540, 1920, 10}, 0.05f, "top edge");
  // Half the width in view is half the height times the aspect: 5.77 * 0.5625 = 3.25 at depth 10.
  expectNear(cam.worldToScreenPoint({10 * kTan30 * aspect, 0, 10}), {1080, 960, 10}, 0.05f, "right edge");
  expectNear(Vec3(cam.worldToCameraMatrix() * Vec4(1, 2, 10, 1)), {1, 2, -10}, 1e-5f, "camera space looks down -z");

  // With a target texture the aspect and the pixel coordinates follow the texture's size: its
  // right edge is at 256 and its middle row at 128.
  cam.setTargetTexture(7, 256, 256);  // a square render texture
  EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
  expectNear(cam.worldToScreenPoint({10 * kTan30, 0, 10}), {256, 128, 10}, 0.01f, "right edge of the texture");
  // The override widens the view but not the target, so a point twice as far to the side now lands
  // on the same edge pixel.
  cam.setAspect(2.0f);
  expectNear(cam.worldToScreenPoint({20 * kTan30, 0, 10}), {256, 128, 10}, 0.01f, "aspect override");
  cam.resetAspect();
  // Texture 0 goes back to the screen. The aspect override had to be dropped as well for the
  // screen's own 0.5625 to return.
  cam.setTargetTexture(0, 0, 0);
  EXPECT_FLOAT_EQ(cam.aspect(), aspect);

  // Multiplying from the left scales the projected x and y by 2, so half the former height reaches
  // the top edge. Depth is left alone and still reads 10.
  const kg::Mat4 zoomed = glm::scale(kg::Mat4(1.0f), Vec3(2, 2, 1)) * cam.projectionMatrix();
  cam.setProjectionMatrix(zoomed);
  expectNear(cam.worldToScreenPoint({0, 5 * kTan30, 10}), {540, 1920, 10}, 0.05f, "projection override");
  cam.resetProjectionMatrix();
  expectNear(cam.worldToScreenPoint({0, 10 * kTan30, 10}), {540, 1920, 10}, 0.05f, "projection reset");
}

TEST_F(CameraTest, ObliqueNearPlaneClipsExactlyAtThePlane) {
  // Camera above a floor, looking down; keep only what is below the plane y = 2 (its normal
  // points down, away from the camera).
  kg::Camera& cam = makeCamera({0, 5, -10}, {20, 0, 0});
  const kg::Mat4 view = cam.worldToCameraMatrix();
  const Vec3 onPlane(0, 2, 0);
  const Vec3 normal(0, -1, 0);
  // The point takes w = 1 so that the camera's position counts; the normal below takes w = 0 so
  // that it is only turned.
  const Vec3 cpos(view * Vec4(onPlane, 1));
  const Vec3 cnormal = glm::normalize(Vec3(view * Vec4(normal, 0)));
  // The plane is given in camera space as its normal and an offset that makes the sum zero for
  // points on it. The camera, 3 above the plane, is on the negative side; the positive side is
  // kept.
  const kg::Mat4 oblique = cam.calculateObliqueMatrix(Vec4(cnormal, -glm::dot(cpos, cnormal)));
  // Dividing by w gives the depth in the OpenGL range, where -1 is the near plane and anything
  // smaller is cut off.
  auto ndcZ = [&](Vec3 world) {
    const Vec4 clip = oblique * view * Vec4(world, 1);
    return clip.z / clip.w;
  };
  // These points lie at different depths from the camera, yet all must come out at -1, which shows
  // that the near plane itself was tilted onto y = 2.
  for (const Vec3 p : {Vec3(0, 2, 0), Vec3(3, 2, 5), Vec3(-2, 2, 12), Vec3(1, 2, -7)}) {
    EXPECT_NEAR(ndcZ(p), -1.0f, 1e-4f) << "on the plane at " << p.x << ", " << p.y << ", " << p.z;
  }
  const float below = ndcZ({0, 0.5f, 5});
  EXPECT_GT(below, -1.0f);
  EXPECT_LT(below, 1.0f);
  EXPECT_LT(ndcZ({0, 3, 5}), -1.0f) << "above the plane is clipped";
  // The sideways mapping is the camera's own.
  const kg::Mat4 p = cam.projectionMatrix();
  // glm indexes by column, then row. Only row 2, which yields z, may differ; with x, y and w
  // unchanged, every point keeps its pixel.
  for (int col = 0; col < 4; ++col) {
    EXPECT_FLOAT_EQ(oblique[col][0], p[col][0]);
    EXPECT_FLOAT_EQ(oblique[col][1], p[col][1]);
    EXPECT_FLOAT_EQ(oblique[col][3], p[col][3]);
  }
}

// The tag wins over creation order, since the tagged camera is made second. Once it is disabled,
// an enabled camera without the tag stands in, and with no camera at all the result is null.
TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(kg::Camera::main(f.scene), nullptr);
  kg::Camera& reflection = makeCamera({0, 0, 0}, {0, 0, 0}, "cameraReflection");
  kg::Camera& main = makeCamera({0, 0, 0}, {0, 0, 0}, "camera");
  main.gameObject().setTag("MainCamera");
  EXPECT_EQ(kg::Camera::main(f.scene), &main);
  main.setEnabled(false);
  EXPECT_EQ(kg::Camera::main(f.scene), &reflection);
}

// --- Materials and renderers ------------------------------------------------------------

class MaterialTest : public CameraTest {
 protected:
  kg::MeshRenderer& renderer(const char* name) { return f.scene.find(name).requireComponent<kg::MeshRenderer>(); }
};

// Both lanes name laneWood but give different colours, which shows whose values count. The pin
// names no material.
const char* kLaneScene = R"({"objects": [
  {"name": "laneWood1", "components": [{"type": "MeshRenderer", "mesh": "Meshes/lane", "material": "laneWood",
                                        "color": [0.8, 0.6, 0.4], "texture": "Textures/ground0"}]},
  {"name": "laneWood2", "components": [{"type": "MeshRenderer", "mesh": "Meshes/lane", "material": "laneWood",
                                        "color": [1, 0, 0]}]},
  {"name": "wiperShadow", "components": [{"type": "MeshRenderer", "mesh": "Meshes/quad", "material": "shadow",
                                          "shader": "shadow", "color": [1, 1, 1, 0]}]},
  {"name": "pin", "components": [{"type": "MeshRenderer", "mesh": "Meshes/pin", "color": [0, 1, 0]}]}]})";

TEST_F(MaterialTest, RenderersNamingAMaterialShareItAndMaterialMakesAnInstance) {
  kg::loadSceneText(kLaneScene, "lane scene", f.scene);
  kg::MeshRenderer& lane1 = renderer("laneWood1");
  kg::MeshRenderer& lane2 = renderer("laneWood2");
  kg::Material* shared = lane1.sharedMaterial();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(lane2.sharedMaterial(), shared);
  EXPECT_EQ(kg::MaterialLibrary::find(f.scene, "laneWood").get(), shared);
  EXPECT_EQ(shared->color, Vec4(0.8f, 0.6f, 0.4f, 1.0f)) << "the first renderer's values make the material";
  EXPECT_EQ(shared->mainTexture(), kg::TextureRef::resource("Textures/ground0"));

  // Written through one renderer and read through the other: both hold the same object.
  lane2.sharedMaterial()->color = {0.2f, 0.2f, 0.2f, 1.0f};
  lane2.sharedMaterial()->setMainTexture(kg::TextureRef::runtime(5));
  EXPECT_EQ(lane1.sharedMaterial()->color, Vec4(0.2f, 0.2f, 0.2f, 1.0f));
  EXPECT_EQ(lane1.sharedMaterial()->mainTexture(), kg::TextureRef::runtime(5));

  // The first call to material() copies the shared material, with its current values, and puts the
  // copy in the renderer's place. From then on changes to laneWood no longer reach lane2, nor its
  // changes lane1.
  kg::Material& own = lane2.material();
  EXPECT_NE(&own, shared);
  EXPECT_EQ(&lane2.material(), &own) << "made once";
  EXPECT_EQ(lane2.sharedMaterial(), &own) << "the renderer draws with its instance";
  EXPECT_EQ(own.mainTexture(), kg::TextureRef::runtime(5));
  own.color = {1, 0, 0, 1};
  EXPECT_EQ(lane1.sharedMaterial()->color, Vec4(0.2f, 0.2f, 0.2f, 1.0f));

  kg::Material* shadow = renderer("wiperShadow").sharedMaterial();
  EXPECT_EQ(shadow->shader(), kg::ShaderKind::Shadow);
  EXPECT_EQ(shadow->renderQueue(), 3000);
  // A fourth number sets the alpha, while colours given as three numbers get 1.
  EXPECT_EQ(shadow->color.a, 0.0f);
  kg::Material* pin = renderer("pin").sharedMaterial();
  EXPECT_EQ(pin->color, Vec4(0, 1, 0, 1)) << "no name: a material of its own";
  EXPECT_EQ(pin->renderQueue(), 2000);
  EXPECT_FALSE(pin->hasTexture(kg::Material::kReflectionTexture));
  // Whether a material has this texture slot depends on its shader kind alone: no texture is
  // assigned here, yet the answer changes.
  pin->setShader(kg::ShaderKind::MirrorFloor);
  EXPECT_TRUE(pin->hasTexture(kg::Material::kReflectionTexture));
}

TEST_F(MaterialTest, SharedMaterialsGoAwayWithTheirScene) {
  // The first round ends by painting the shared material black. A material that outlived its scene
  // would bring that black into the second round.
  for (int round = 0; round < 2; ++round) {
    kg::Scene scene("lane", f.services);
    kg::loadSceneText(kLaneScene, "lane scene", scene);
    kg::Material* shared = scene.find("laneWood1").requireComponent<kg::MeshRenderer>().sharedMaterial();
    EXPECT_EQ(shared->color, Vec4(0.8f, 0.6f, 0.4f, 1.0f)) << "round " << round;
    shared->color = {0, 0, 0, 1};
  }
}

TEST_F(MaterialTest, BadRendererSettingsNameTheSetting) {
  struct Case {
    const char* entry;
    const char* named;
  };
  // An unknown key, an unknown shader name and a colour with too few numbers. The error must quote
  // the key or the value at fault.
  for (const Case c : {Case{R"("colour": [1, 1, 1])", "colour"}, Case{R"("shader": "glossy")", "glossy"},
                       Case{R"("color": [1, 2])", "color"}}) {
    // A new scene for each case, so that nothing from a failed load carries over to the next.
    kg::Scene scene("bad", f.services);
    const std::string text =
        std::string(R"({"objects": [{"name": "pin", "components": [{"type": "MeshRenderer", )") + c.entry + "}]}]}";
    try {
      kg::loadSceneText(text, "bad scene", scene);
      ADD_FAILURE() << "expected an error for " << c.entry;
    } catch (const kg::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

// --- Particles --------------------------------------------------------------------------

class ParticleTest : public CameraTest {
 protected:
  // The settings are pasted in after a comma, so they must be at least one JSON member, without
  // enclosing braces. The system returned belongs to the scene of the fixture passed in.
  kg::ParticleSystem& load(const std::string& settings, kgtest::SceneFixture& in) {
    kg::loadSceneText(R"({"objects": [{"name": "ParticleParent", "rotation": [-90, 0, 0], "children": [
        {"name": "Particle", "components": [{"type": "ParticleSystem", )" +
                          settings + "}]}]}]}",
                      "particle scene", in.scene);
    return in.scene.find("ParticleParent/Particle").requireComponent<kg::ParticleSystem>();
  }
  // One frame of the loop as far as particles go.
  static void frame(kgtest::SceneFixture& in) {
    // The scene's hooks run first, then the particles. Both time steps are passed on because each
    // system chooses between game time and real time.
    in.frame();
    kg::advanceParticles(in.scene, in.clock.deltaTime(), in.clock.unscaledDeltaTime());
  }
};

TEST_F(ParticleTest, BurstAndRateEmitAndAOneShotSystemEnds) {
  kg::ParticleSystem& ps = load(R"("burstCount": 10, "emissionRate": 20, "duration": 1, "loop": false,
                                   "lifetime": 0.5, "startSpeed": 3, "coneAngle": 30)",
                                f);
  frame(f);
  EXPECT_EQ(ps.particleCount(), 10u) << "the burst leaves at once";
  // Emitted upward (the parent turns forward to +y), inside the cone.
  for (const kg::Particle& p : ps.particles()) {
    // The dot product of two unit vectors is the cosine of the angle between them, so at least cos
    // 30 means within 30 degrees of straight up.
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), Vec3(0, 1, 0)), std::cos(30.0f * kg::kDeg2Rad) - 1e-5f);
  }
  for (int n = 0; n < 44; ++n) frame(f);  // 0.75 s: the burst has died, 0.5 s of the rate lives
  // The rate keeps 20 * 0.5 = 10 particles alive. One either way is allowed for where the
  // emissions fall between frames.
  EXPECT_NEAR(static_cast<float>(ps.particleCount()), 10.0f, 1.0f);
  EXPECT_TRUE(ps.isEmitting());
  for (int n = 0; n < 16; ++n) frame(f);  // past the 1 s cycle
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying()) << "until the last particle dies";
  // 31 frames are a little more than the 0.5 s lifetime, enough for the last particle emitted to
  // die.
  for (int n = 0; n < 31; ++n) frame(f);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_FALSE(ps.isPlaying());
  ps.play();
  frame(f);
  EXPECT_EQ(ps.particleCount(), 10u) << "a new cycle bursts again";
}

TEST_F(ParticleTest, ColourOverLifeAndGravity) {
  kg::ParticleSystem& ps = load(R"("burstCount": 1, "emissionRate": 0, "lifetime": 2, "startSpeed": 0,
      "gravity": 10, "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0])",
                                f);
  frame(f);
  for (int n = 0; n < 60; ++n) frame(f);
  ASSERT_EQ(ps.particleCount(), 1u);
  const kg::Particle& p = ps.particles().front();
  // The particle does not age in the frame that emits it, so the 60 frames after it make exactly 1
  // s, half of its life and the middle of the colour range.
  EXPECT_NEAR(p.age, 1.0f, 1e-4f);
  const Vec4 c = ps.colorOf(p);
  EXPECT_NEAR(c.r, 0.5f, 1e-3f);
  EXPECT_NEAR(c.b, 0.5f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);
  // 10 * 1 * 1 / 2 = 5 downward along y, although the parent is turned. Adding up gravity in steps
  // of 1/60 s can be off by about 0.083, which the tolerance allows.
  EXPECT_NEAR(p.position.y, -5.0f, 0.1f) << "half of g t squared";
}

TEST_F(ParticleTest, RealTimeSystemsRunWhilePausedAndSimulateTakesOver) {
  kg::ParticleSystem& game = load(R"("emissionRate": 60, "lifetime": 10)", f);
  kg::GameObject& other = f.scene.createObject("onPause");
  kg::ParticleSystem& real = other.addComponent<kg::ParticleSystem>();
  real.emissionRate = 60;
  real.lifetime = 10;
  real.useRealTime = true;
  f.clock.setTimeScale(0);
  for (int n = 0; n < 31; ++n) frame(f);
  // With the time scale at 0 the game-time system gets steps of zero length, while the real-time
  // one emits 60 * 0.5 = 30.
  EXPECT_EQ(game.particleCount(), 0u);
  EXPECT_NEAR(static_cast<float>(real.particleCount()), 30.0f, 1.0f);

  game.simulate(0.5f, true);
  EXPECT_TRUE(game.isPaused());
  EXPECT_NEAR(static_cast<float>(game.particleCount()), 30.0f, 1.0f);
  // Time runs again, so only the pause left by simulate can be holding the count at 30.
  f.clock.setTimeScale(1);
  for (int n = 0; n < 10; ++n) frame(f);
  EXPECT_NEAR(static_cast<float>(game.particleCount()), 30.0f, 1.0f) << "paused after simulate";
  // play() resumes rather than restarts: 30 particles plus 10 frames' worth make 40, and with a
  // lifetime of 10 s none has died.
  game.play();
  for (int n = 0; n < 10; ++n) frame(f);
  EXPECT_NEAR(static_cast<float>(game.particleCount()), 40.0f, 1.0f);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  const std::string settings = R"("burstCount": 20, "emissionRate": 30, "coneAngle": 180, "shapeRadius": 2)";
  // A second, separate scene and clock. The settings name no seed, so both systems rely on
  // starting from the same default.
  kgtest::SceneFixture again;
  kg::ParticleSystem& a = load(settings, f);
  kg::ParticleSystem& b = load(settings, again);
  for (int n = 0; n < 30; ++n) {
    frame(f);
    frame(again);
  }
  // Stops the test on a mismatch, as the loop indexes both lists by the first one's count.
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (std::size_t i = 0; i < a.particleCount(); ++i) {
    EXPECT_EQ(a.particles()[i].position, b.particles()[i].position) << i;
  }
  // Guards the comparison above, which would also pass if every particle were given the same
  // values.
  EXPECT_NE(a.particles()[0].velocity, a.particles()[1].velocity) << "directions are drawn";
}

}  // namespace
