// The lane mirror: its reflection and clip-plane maths, the guard that keeps mirrors from
// rendering each other, its texture's life, and the real scene in a window with and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/GameWindow.h"
#include "support/Picture.h"

#include "game/GameApp.h"
#include "game/GameTypes.h"
#include "game/mainScript.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/window/Window.h"
#include "presentation/DiffuseReflection.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using keglaro::DiffuseReflection;

void expectNear(kg::Vec3 a, kg::Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// ---------------------------------------------------------------------------------------------
// The maths.

TEST(ReflectionMaths, AFloorAtHeightHMirrorsAboutAPlaneJustAboveIt) {
  struct Case {
    float h, offset;
  };
  // Heights on both sides of zero catch a wrong sign in the plane's w, and the zero offset shows
  // that the gap above the floor comes from the argument and is not built in.
  for (const Case c : {Case{0.0f, 0.07f}, Case{2.5f, 0.07f}, Case{-3.5f, 0.07f}, Case{1.0f, 0.0f}}) {
    const std::string at = "h = " + std::to_string(c.h) + ", offset " + std::to_string(c.offset);
    const kg::Vec4 plane = DiffuseReflection::mirrorPlane({4.0f, c.h, -20.0f}, {0, 1, 0}, c.offset);
    // The plane holds the points where dot(normal, p) + w is zero. For h = 2.5 and offset 0.07, w
    // is -2.57, so the plane lies at y = 2.57. The x and z of the floor point drop out because the
    // normal has only a y part.
    EXPECT_NEAR(plane.w, -c.h - c.offset, 1e-5f) << at;
    // Starting from all zeros rather than the identity means an element the function forgets to
    // write shows up as a wrong image.
    kg::Mat4 m(0.0f);
    DiffuseReflection::CalculateReflectionMatrix(m, plane);
    for (const kg::Vec3 p : {kg::Vec3(0, 0.85f, -58.5f), kg::Vec3(1.2f, 3.0f, 90.078f), kg::Vec3(-4, -1, 7)}) {
      const kg::Vec3 image(m * kg::Vec4(p, 1.0f));
      // With h = 0 and offset 0.07, a point at y = 0.85 lands at 0.14 - 0.85 = -0.71, while x and
      // z stay as they were.
      expectNear(image, {p.x, 2.0f * (c.h + c.offset) - p.y, p.z}, at);
      expectNear(kg::Vec3(m * kg::Vec4(image, 1.0f)), p, at + ": twice is the identity");
    }
    // Directions turn over their vertical part only.
    expectNear(kg::Vec3(m * kg::Vec4(1, 1, 1, 0)), {1, -1, 1}, at);
  }
}

TEST(ReflectionMaths, ATiltedMirrorKeepsItsPlaneAndFlipsItsNormal) {
  // The normal has to be of unit length, or the offset of 0.07 would not be a distance. None of
  // its parts is zero, so the terms that mix the axes are tested too, which an upright normal
  // leaves at zero.
  const kg::Vec3 n = glm::normalize(kg::Vec3(1, 2, -0.5f));
  const kg::Vec3 p(3, 1, 4);
  const kg::Vec4 plane = DiffuseReflection::mirrorPlane(p, n, 0.07f);
  kg::Mat4 m(0.0f);
  DiffuseReflection::CalculateReflectionMatrix(m, plane);
  // The mirror passes through the floor point moved along the normal by the offset, so this point
  // stays fixed and p itself does not.
  const kg::Vec3 onPlane = p + n * 0.07f;
  expectNear(kg::Vec3(m * kg::Vec4(onPlane, 1.0f)), onPlane, "a point on the mirror stays");
  expectNear(kg::Vec3(m * kg::Vec4(onPlane + n * 2.0f, 1.0f)), onPlane - n * 2.0f, "a point above lands below");
  // A reflection has determinant -1, which reverses the winding of triangles. That is why the pass
  // has to invert culling while it draws the reflection.
  EXPECT_LT(glm::determinant(m), 0.0f) << "a reflection turns handedness";
}

TEST(ReflectionMaths, TheClipPlaneIsTheMirrorPlaneInCameraSpace) {
  struct Case {
    const char* name;
    kg::Vec3 camera;
    kg::Vec3 euler;
  };
  const kg::Vec3 floor(0, 0, 0), up(0, 1, 0);
  for (const Case c : {Case{"identity", {0, 0, 0}, {0, 0, 0}}, Case{"main menu", {0, 9, -48}, {9.5f, 0, 0}},
                       Case{"in game", {0, 7, -68.5f}, {12, 0, 0}}, Case{"turned", {-40, 3.2f, -66}, {8, 35, 4}}}) {
    // World to camera as the camera makes it: the inverse of its placement, z flipped.
    const kg::Mat4 placement = glm::translate(kg::Mat4(1.0f), c.camera) * glm::mat4_cast(kg::quatFromEuler(c.euler));
    // The product applies from right to left: first into the camera's own space, then the z flip.
    // Swapping the factors would flip world z before the camera's placement is undone.
    const kg::Mat4 view = glm::scale(kg::Mat4(1.0f), kg::Vec3(1, 1, -1)) * glm::inverse(placement);
    const kg::Vec4 plane = DiffuseReflection::cameraSpacePlane(view, floor, up, 1.0f, 0.07f);
    const kg::Vec4 world = DiffuseReflection::mirrorPlane(floor, up, 0.07f);
    // Rotation, translation and an axis flip keep lengths, so the normal must still be a unit
    // vector. Only then do the dot products below measure distance.
    EXPECT_NEAR(glm::length(kg::Vec3(plane)), 1.0f, 1e-5f) << c.name;
    for (const kg::Vec3 p : {kg::Vec3(2, 0.07f, 30), kg::Vec3(0, 3, 88), kg::Vec3(-1, -0.5f, -50)}) {
      const kg::Vec4 inCamera = view * kg::Vec4(p, 1.0f);
      // The three points lie on, above and below the mirror: their distances are 0, 2.93 and
      // -0.57. The tolerance is wider than elsewhere because float rounding grows with coordinates
      // near 100.
      EXPECT_NEAR(glm::dot(plane, inCamera), glm::dot(world, kg::Vec4(p, 1.0f)), 1e-3f)
          << c.name << ": same signed distance in both spaces";
    }
    const kg::Vec4 flipped = DiffuseReflection::cameraSpacePlane(view, floor, up, -1.0f, 0.07f);
    // A side sign of -1 turns the whole plane round, so the point at height 3 measures -2.93
    // instead of 2.93.
    EXPECT_NEAR(glm::dot(flipped, view * kg::Vec4(0, 3, 88, 1)), -(3.0f - 0.07f), 1e-3f) << c.name << ": side sign";
  }
}

// ---------------------------------------------------------------------------------------------
// The pass, on the real scene, with a render device that stands in for the window's: like the
// GL renderer it tells each listening floor before it draws a camera.

class RecordingDevice : public kg::RenderDevice {
 public:
  // The device is the global render device for exactly as long as it lives. The destructor clears
  // the pointer so that no later draw reaches a dead object, and the scene must outlive the device
  // because only a reference is held.
  explicit RecordingDevice(kg::Scene& scene) : scene_(scene) { kg::setRenderDevice(this); }
  ~RecordingDevice() override { kg::setRenderDevice(nullptr); }

  struct Pass {
    std::string camera;
    // The culling state at the moment this camera itself would draw, after any reflections nested
    // inside it have finished.
    bool invertedCulling;
    std::uint32_t cullingMask;
    int target;
  };
  std::vector<Pass> passes;
  std::map<int, int> liveTextures;  // id -> size
  // Kept apart from liveTextures so that a test can tell a reused texture from one destroyed and
  // made again under the same id.
  std::vector<int> destroyed;
  bool failNextReflection = false;  // the next draw of the reflection camera throws

  void createRenderTexture(int id, int width, int height, int) override {
    // Reflection textures are expected to be square, so one number is enough to remember the size.
    EXPECT_EQ(width, height);
    liveTextures[id] = width;
  }
  void createPictureTexture(int, int, int, const unsigned char*) override {}
  void destroyTexture(int id) override {
    liveTextures.erase(id);
    destroyed.push_back(id);
  }
  void renderCamera(kg::Camera& camera) override {
    // The throw comes from inside the mirror's own callback, since that is where the reflection
    // camera is rendered. The flag is cleared first, so one draw fails and the following frame can
    // succeed.
    if (failNextReflection && camera.gameObject().name() == "cameraReflection") {
      failNextReflection = false;
      throw std::runtime_error("the draw failed");
    }
    // This loop also runs for the reflection camera, so a mirror is told again in the middle of
    // its own render. The guard has to turn that call away, or renderCamera and onWillRenderObject
    // would call each other without end.
    for (kg::GameObject* root : scene_.roots())
      for (DiffuseReflection* mirror : root->getComponentsInChildren<DiffuseReflection>())
        if (mirror->isActiveAndEnabled()) mirror->onWillRenderObject(camera);
    // Then it would draw: recorded in drawing order, so a reflection comes before its camera.
    passes.push_back({camera.gameObject().name(), inverted_, camera.cullingMask, camera.targetTexture()});
  }
  void setInvertCulling(bool inverted) override { inverted_ = inverted; }

 private:
  kg::Scene& scene_;
  bool inverted_ = false;
};

// The order of the members matters. They are initialised from top to bottom, so the game must
// exist before the references into its scene are taken. They are destroyed from bottom to top, so
// the device unregisters itself before the scene goes.
struct MirrorScene {
  kgtest::Game game;
  kg::Scene& scene = game.scene();
  RecordingDevice device{scene};
  DiffuseReflection& mirror = scene.find("levelParent/laneWood2").requireComponent<DiffuseReflection>();
  kg::Material& floor = *scene.find("levelParent/laneWood2").requireComponent<kg::MeshRenderer>().sharedMaterial();
  kg::Camera& main = *kg::Camera::main(scene);
  kg::Camera& reflection = scene.find("cameraReflection").requireComponent<kg::Camera>();

  // The id the floor would sample, read from the material and not from the mirror, so that the two
  // can be checked against each other. It is 0 once the mirror has let its texture go.
  int floorReflection() const { return floor.texture(kg::Material::kReflectionTexture).id; }
};

TEST(ReflectionPass, TheMainCameraRendersOneReflectionThatDoesNotRecurse) {
  MirrorScene s;
  EXPECT_FALSE(s.reflection.enabled()) << "the reflection camera draws only when the mirror asks";
  EXPECT_EQ(s.floor.shader(), kg::ShaderKind::MirrorFloor);
  EXPECT_EQ(s.floor.mainTexture().path, "Textures/floor0") << "the floor keeps its own picture";

  s.main.render();
  ASSERT_EQ(s.device.passes.size(), 2u) << "the main camera and one reflection, no more";
  const auto& reflected = s.device.passes[0];
  EXPECT_EQ(reflected.camera, "cameraReflection");
  EXPECT_TRUE(reflected.invertedCulling);
  // This check and the next pin the mask to one value: the one bit must be clear and the rest set,
  // which is 0xFFFFFFEF for layer 4.
  EXPECT_EQ(reflected.cullingMask & (1u << DiffuseReflection::kNeverReflectedLayer), 0u)
      << "layer 4 never shows in the reflection";
  EXPECT_EQ(reflected.cullingMask | (1u << DiffuseReflection::kNeverReflectedLayer), 0xFFFFFFFFu);
  EXPECT_NE(reflected.target, 0);
  EXPECT_EQ(reflected.target, s.mirror.reflectionTexture());
  EXPECT_EQ(s.device.passes[1].camera, s.main.gameObject().name());
  EXPECT_FALSE(s.device.passes[1].invertedCulling) << "culling is back to normal after the reflection";
  EXPECT_FALSE(DiffuseReflection::insideRendering());
  EXPECT_EQ(s.floorReflection(), s.mirror.reflectionTexture());
  EXPECT_EQ(s.device.liveTextures.at(s.mirror.reflectionTexture()), s.mirror.m_TextureSize);

  // The reflection camera: mirrored view, the main camera's lens, parked at the main camera.
  const kg::Vec3 eye(s.main.transform().position());
  // Column 3 of a camera-to-world matrix is the eye's position. The reflection lives in this
  // matrix alone, as the transform checked below stays at the unmirrored eye. An eye at height 9
  // would be mirrored to 0.14 - 9 = -8.86.
  const kg::Vec3 mirroredEye(s.reflection.cameraToWorldMatrix()[3]);
  expectNear(mirroredEye, {eye.x, 2.0f * 0.07f - eye.y, eye.z}, "the mirrored eye");
  expectNear(s.reflection.transform().position(), eye, "left at the current camera");
  EXPECT_EQ(s.reflection.fieldOfView, s.main.fieldOfView);
  EXPECT_EQ(s.reflection.farClipPlane, s.main.farClipPlane);
  EXPECT_FLOAT_EQ(s.reflection.aspect(), s.main.aspect());
  // Anything under the mirror lies beyond the near plane: outside clip space.
  const kg::Vec4 below = s.reflection.projectionMatrix() * s.reflection.worldToCameraMatrix() * kg::Vec4(0, -0.5f, 0, 1);
  const kg::Vec4 above = s.reflection.projectionMatrix() * s.reflection.worldToCameraMatrix() * kg::Vec4(0, 1.5f, 0, 1);
  // OpenGL keeps a point when z lies between -w and w. With the mirror at y = 0.07, the first
  // point is 0.57 under it and must fail the near test, while the second is 1.43 over it and must
  // pass.
  EXPECT_LT(below.z, -below.w);
  EXPECT_GT(above.z, -above.w);

  // The next frame reuses the texture.
  const int texture = s.mirror.reflectionTexture();
  s.main.render();
  EXPECT_EQ(s.mirror.reflectionTexture(), texture);
  EXPECT_TRUE(s.device.destroyed.empty());
}

TEST(ReflectionPass, EveryFloorTakesTheReflectionWhicheverPictureIsOn) {
  MirrorScene s;
  s.game.run(0.1f);  // the controller's start-up finds the floor and the alley screen
  keglaro::mainScript& ms = s.game.ms();
  // The expected picture is read from selectedGround after each press, not from the loop counter,
  // so the test does not depend on which ground comes first.
  for (int ground = 0; ground < 4; ++ground) {
    SCOPED_TRACE(ground);
    ms.onClickGroundSelectArrow(1);
    s.main.render();
    ASSERT_NE(s.mirror.reflectionTexture(), 0);
    // The lane, its pin deck and the neighbouring lanes: one floor material, with the mirror in it.
    for (const char* path : {"levelParent/laneWood2", "levelParent/pinDeck", "centre/laneL1/lane", "centre/laneR2/lane"}) {
      SCOPED_TRACE(path);
      const kg::Material& m = *s.scene.find(path).requireComponent<kg::MeshRenderer>().sharedMaterial();
      // Addresses are compared, not contents. Since the renderers share one material object, the
      // single mirror on laneWood2 serves them all by setting one texture slot.
      EXPECT_EQ(&m, &s.floor);
      EXPECT_EQ(m.texture(kg::Material::kReflectionTexture).id, s.mirror.reflectionTexture());
      EXPECT_EQ(m.mainTexture().path, "Textures/floor" + std::to_string(ms.selectedGround));
    }
  }
}

TEST(ReflectionPass, ANewSizeRemakesTheTextureAndDisablingFreesIt) {
  MirrorScene s;
  // The size is set before the first render, so the first texture is already made at 256 and
  // nothing has to be replaced.
  s.mirror.m_TextureSize = 256;
  s.main.render();
  const int small = s.mirror.reflectionTexture();
  ASSERT_EQ(s.device.liveTextures.at(small), 256);

  s.mirror.m_TextureSize = 512;
  s.main.render();
  const int large = s.mirror.reflectionTexture();
  EXPECT_NE(large, small);
  EXPECT_EQ(s.device.liveTextures.count(small), 0u) << "the old texture is destroyed first";
  EXPECT_EQ(s.device.liveTextures.at(large), 512);
  EXPECT_EQ(s.floorReflection(), large) << "the material receives the new texture";

  // Disabling has to free the texture and empty the material's slot at once, as no frame is
  // rendered between this call and the checks.
  s.mirror.setEnabled(false);
  EXPECT_EQ(s.mirror.reflectionTexture(), 0);
  EXPECT_TRUE(s.device.liveTextures.empty());
  EXPECT_EQ(s.floorReflection(), 0) << "the floor does not sample a freed texture";
  s.device.passes.clear();
  s.main.render();
  EXPECT_EQ(s.device.passes.size(), 1u) << "a disabled mirror renders nothing";

  s.mirror.setEnabled(true);
  s.main.render();
  EXPECT_NE(s.mirror.reflectionTexture(), 0);
  // The new texture takes the size still held in m_TextureSize, which disabling did not reset.
  EXPECT_EQ(s.device.liveTextures.at(s.mirror.reflectionTexture()), 512);
}

TEST(ReflectionPass, TwoMirrorsEachRenderTheirOwnAndSkipEachOther) {
  MirrorScene s;
  kg::GameObject& puddle = s.scene.createObject("puddle");
  puddle.transform().setPosition({0, 0.5f, 30});
  // The renderer gets its mesh and shader before it joins the object. Ownership then moves to the
  // object, so the reference taken from addComponent is the one to use afterwards.
  auto made = std::make_unique<kg::MeshRenderer>();
  made->mesh = "Meshes/lane";
  made->initialMaterial().setShader(kg::ShaderKind::MirrorFloor);
  auto& renderer = static_cast<kg::MeshRenderer&>(puddle.addComponent(std::move(made)));
  auto& second = puddle.addComponent<DiffuseReflection>();
  s.scene.runStartHooks();

  s.main.render();
  std::vector<std::string> order;
  for (const auto& p : s.device.passes) order.push_back(p.camera);
  // While one mirror draws its reflection, the device tells the other mirror too, and that call
  // must do nothing. Without a guard shared by both there would be more than these three passes.
  EXPECT_EQ(order, (std::vector<std::string>{"cameraReflection", "cameraReflection", s.main.gameObject().name()}));
  EXPECT_NE(s.device.passes[0].target, s.device.passes[1].target);
  EXPECT_EQ(renderer.sharedMaterial()->texture(kg::Material::kReflectionTexture).id, second.reflectionTexture());
  EXPECT_EQ(s.floorReflection(), s.mirror.reflectionTexture());

  // A renderer switched off skips the pass and changes nothing.
  renderer.setEnabled(false);
  const int held = second.reflectionTexture();
  s.device.passes.clear();
  s.main.render();
  // The mirror component is still enabled, so the device still calls it, and it is the mirror that
  // has to notice its renderer is off. What remains is the lane's reflection and the main camera.
  EXPECT_EQ(s.device.passes.size(), 2u);
  // Unlike disabling the mirror itself, switching off the renderer keeps the texture.
  EXPECT_EQ(second.reflectionTexture(), held);
}

TEST(ReflectionPass, AFailedDrawDoesNotStopTheMirrorForGood) {
  MirrorScene s;
  s.device.failNextReflection = true;
  // The exception travels out through the mirror's callback and the main camera's draw, so the
  // main pass of this frame is not recorded either.
  EXPECT_THROW(s.main.render(), std::runtime_error);
  // The guard must be released while the exception unwinds. Left set, it would make mirrors skip
  // their reflections in later frames.
  EXPECT_FALSE(DiffuseReflection::insideRendering());
  s.device.passes.clear();
  s.main.render();
  ASSERT_EQ(s.device.passes.size(), 2u) << "the next frame draws the reflection again";
  EXPECT_EQ(s.device.passes[0].camera, "cameraReflection");
  // Culling has to be restored on the failing path as well, or this pass would record the inverted
  // state left over from the broken draw.
  EXPECT_FALSE(s.device.passes[1].invertedCulling);
}

// ---------------------------------------------------------------------------------------------
// In a window: the real scene during a throw, drawn with the mirror and without.

using kgtest::Picture;

TEST(ReflectionWindow, TheLaneMirrorsThePinsAndTheBall) {
  // The process id keeps test runs going on side by side out of each other's pictures. The
  // directory is emptied first in case an earlier process had the same id.
  const fs::path dir = fs::temp_directory_path() / ("keglaro-mirror-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  kg::AppOptions options;
  std::string error;
  std::unique_ptr<kg::Window> window = kgtest::openGameWindow(dir / "data", options, error);
  ASSERT_TRUE(window) << "no offscreen window: " << error;
  // The window is handed over to the application below, so this plain pointer is what the test
  // keeps using. It must not be used after the application is gone.
  kg::Window* view = window.get();
  {
    kg::Application app(options, kg::AppPaths{KEGLARO_BINARY_DIR "/assets", KEGLARO_SOURCE_DIR "/scenes"});
    keglaro::connectGame(app);
    app.loadScene("1");
    // A match, the help screen tapped away, and a straight throw; the game advances without
    // drawing, and the window draws the moment the ball is down the lane.
    app.loadScriptText("0.6 call setGameMode 0\n0.7 call setPlayerCount 1\n0.8 call startGame\n"
                       "2.5 tap Canvas/Help\n5.0 swipe 270 150 272 560 0.15\n");
    // The swipe ends at 5.15 seconds, so stopping at 5.75 gives the ball about 0.6 seconds to
    // roll.
    app.runFor(5.75f);
    ASSERT_EQ(keglaro::mainScript::curScreen, "InGame");
    app.setPresenter(std::move(window));
    app.frame(kg::Application::kHeadlessFrameTime);
    view->screenshot((dir / "mirror.png").string());

    auto& mirror = app.scene().find("levelParent/laneWood2").requireComponent<DiffuseReflection>();
    EXPECT_NE(mirror.reflectionTexture(), 0) << "the window's frame rendered a reflection";
    mirror.setEnabled(false);
    // Presenting draws the scene without advancing the game. Another app.frame would move the
    // ball, and the pictures would then differ for reasons other than the mirror.
    view->present(app.scene());
    view->screenshot((dir / "plain.png").string());
  }

  Picture with, without;
  ASSERT_TRUE(with.load(dir / "mirror.png"));
  ASSERT_TRUE(without.load(dir / "plain.png"));
  ASSERT_EQ(with.w, without.w);
  // The lane around the pins and the ball shows their images; the top of the screen (the
  // backdrop and the scorecard) is the same picture.
  EXPECT_GT(with.meanDifference(without, 0.3f, 0.35f, 0.7f, 0.75f), 3.0f) << "no reflection on the lane";
  // The rectangle is given in fractions of the picture, here the full width and the top 15
  // percent. A small difference is allowed, far below the 3.0 demanded on the lane.
  EXPECT_LT(with.meanDifference(without, 0.0f, 0.0f, 1.0f, 0.15f), 0.5f) << "the mirror changed more than the lane";
  if (!HasFailure() && !std::getenv("KEGLARO_KEEP_PICTURES")) fs::remove_all(dir);
}

}  // namespace
