#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/PictureLoader.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiTypes.h"
#include "support/SceneFixture.h"

// Events are pushed the way the window system delivers them.
#include <SDL2/SDL.h>

#include "support/PngWrite.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
using kg::Vec3;

// --- meshes ------------------------------------------------------------------------------

TEST(WindowMeshData, ReadsTheFaceFormsAndTriangulatesPolygons) {
  const kg::MeshData m = kg::parseObj(
      "# a quad and a triangle\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 -1\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\n"  // a quad: two triangles sharing corners
      "f -4//1 -3//1 -2//1\n"        // negative indices, no uv
      "o ignored\ns off\n",
      "quad.obj");
  EXPECT_EQ(m.triangleCount(), 3u);
  EXPECT_EQ(m.vertices.size(), 7u);  // four corners with uvs, three without
  EXPECT_EQ(m.vertices[2].uv, kg::Vec2(1, 1));
  EXPECT_EQ(m.vertices[0].normal, Vec3(0, 0, -1));
  EXPECT_EQ(m.boundsMin, Vec3(0, 0, 0));
  EXPECT_EQ(m.boundsMax, Vec3(1, 1, 0));
}

TEST(WindowMeshData, FacesWithoutNormalsFaceOutwards) {
  // The stand-in cube's faces carry no normals: each must get one pointing away from the centre.
  const kg::MeshData cube = kg::unitCube();
  ASSERT_EQ(cube.triangleCount(), 12u);
  for (std::size_t t = 0; t < cube.indices.size(); t += 3) {
    const kg::MeshVertex& a = cube.vertices[cube.indices[t]];
    const Vec3 centre =
        (a.position + cube.vertices[cube.indices[t + 1]].position + cube.vertices[cube.indices[t + 2]].position) / 3.0f;
    EXPECT_GT(glm::dot(a.normal, centre), 0.1f) << "triangle " << t / 3;
  }
}

TEST(WindowMeshData, BadDataNamesTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case c : {Case{"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "bad.obj:3: index 3 out of range"},
                       Case{"v 0 0 zero\n", "bad.obj:1: 'zero' is not a number"},
                       Case{"v 0 0 0\nf 1 1\n", "bad.obj:2: a face needs three corners"}}) {
    try {
      kg::parseObj(c.text, "bad.obj");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const kg::MeshError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

// --- the window --------------------------------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // A pixel by game coordinates: origin bottom-left, y up.
  glm::ivec3 at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture readPng(const std::string& file) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
  if (!data) return p;
  p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
  stbi_image_free(data);
  return p;
}

::testing::AssertionResult near(glm::ivec3 actual, glm::ivec3 expected, int tolerance) {
  const glm::ivec3 d = glm::abs(actual - expected);
  if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

const char* kCubeObj =
    "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
    "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
    "f 1 2 3 4\nf 5 8 7 6\nf 1 4 8 5\nf 6 7 3 2\nf 3 7 8 4\nf 6 2 1 5\n";

// A camera 5 units in front of a red cube; on the canvas (designed at the window's size) a
// green picture in the lower left corner and a white title at the top.
const char* kScene = R"({ "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
    "components": [ { "type": "Camera", "fieldOfView": 60, "clearColor": [0.1, 0.1, 0.2] } ] },
  { "name": "cube", "position": [0, 0, 0], "scale": [2, 2, 2],
    "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "color": [1, 0, 0] } ] },
  { "name": "lost", "position": [0.9, -1.8, -1], "rotation": [20, 30, 0], "scale": [0.5, 0.5, 0.5],
    "components": [ { "type": "MeshRenderer", "mesh": "Meshes/nothing" } ] },
  { "name": "Canvas", "rect": {},
    "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
    "children": [
      { "name": "Badge", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                   "anchoredPosition": [10, 10], "sizeDelta": [60, 60] },
        "components": [ { "type": "Image", "sprite": "Textures/UI/green" } ] },
      { "name": "Title", "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                   "anchoredPosition": [0, -10], "sizeDelta": [-20, 60] },
        "components": [ { "type": "Text", "text": "KEGLARO", "fontSize": 36, "bold": true,
                          "alignment": "middleCenter" } ] } ] } ] })";

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    kg::setLogLevel(kg::LogLevel::Error);
    kg::registerRenderTypes();
    kg::registerUiTypes();
    dir = fs::temp_directory_path() / ("keglaro_window_test_" + std::to_string(::getpid()) + "_" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "assets/Meshes");
    fs::create_directories(dir / "assets/Textures/UI");
    std::ofstream(dir / "assets/Meshes/cube.obj") << kCubeObj;
    const unsigned char green[4 * 4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(stbi_write_png((dir / "assets/Textures/UI/green.png").c_str(), 4, 4, 4, green, 16));
    resources = std::make_unique<kg::Resources>((dir / "assets").string(), dir.string());
    f.services.resources = resources.get();
    f.services.screenWidth = 270;
    f.services.screenHeight = 480;

    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // unless asked for another (x11 under Xvfb)
    kg::WindowOptions options;
    options.width = 270;
    options.height = 480;
    options.targetFps = 0;
    options.renderScale = 1.0f;  // the same pictures however slow the machine
    window = kg::Window::open(options);  // throws, failing the test, when there is no window
  }

  void TearDown() override {
    window.reset();
    if (HasFailure()) {
      std::printf("the pictures are in %s\n", dir.c_str());  // to be looked at
      return;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // One frame of the loop and its picture, read back from a screenshot.
  Picture frame(const std::string& name) {
    window->pollEvents(f.input);
    f.frame();
    window->present(f.scene);
    const std::string file = (dir / (name + ".png")).string();
    window->screenshot(file);
    return readPng(file);
  }

  fs::path dir;
  std::unique_ptr<kg::Resources> resources;
  kgtest::SceneFixture f;
  std::unique_ptr<kg::Window> window;
};

TEST_F(WindowTest, DrawsTheSceneAndTheInterfaceIntoTheScreenshot) {
  kg::loadSceneText(kScene, "window.json", f.scene);
  const Picture p = frame("first");
  ASSERT_EQ(p.width, 270);
  ASSERT_EQ(p.height, 480);

  const glm::ivec3 centre = p.at(135, 240);
  EXPECT_GT(centre.r, 120) << "the lit red cube fills the middle";
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);
  EXPECT_TRUE(near(p.at(40, 40), {0, 255, 0}, 2)) << "the green picture in the lower left";
  EXPECT_TRUE(near(p.at(135, 20), {26, 26, 51}, 2)) << "the camera's clear colour where nothing is drawn";

  // The missing mesh stands in as a magenta cube at its place, below the red one.
  const kg::Camera& camera = *kg::Camera::main(f.scene);
  const Vec3 lost = camera.worldToScreenPoint(f.scene.find("lost").transform().position());
  const glm::ivec3 magenta = p.at(static_cast<int>(lost.x), static_cast<int>(lost.y));
  EXPECT_GT(magenta.r, 100);
  EXPECT_GT(magenta.b, 100);
  EXPECT_LT(magenta.g, 40);

  // The title: letters, so neither one colour nor empty, and all within its rectangle.
  int lit = 0, dark = 0;
  for (int y = 420; y < 470; ++y) {
    for (int x = 10; x < 260; ++x) {
      const glm::ivec3 c = p.at(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++lit;
      if (c.r < 60) ++dark;
    }
  }
  EXPECT_GT(lit, 300) << "white strokes of the title";
  EXPECT_GT(dark, 3000) << "background between the letters";

  // Moving the cube out of view shows the background where it was.
  f.scene.find("cube").transform().setPosition({6, 0, 0});
  const Picture q = frame("second");
  EXPECT_TRUE(near(q.at(135, 240), {26, 26, 51}, 2));
  EXPECT_TRUE(near(q.at(40, 40), {0, 255, 0}, 2));
}

TEST_F(WindowTest, AnOpaquePicturePackedAheadIsOnTheGpuAsTheDriverWouldHaveMadeIt) {
  // 5 x 3 pixels without alpha, with channel values either side of each 5- and 6-bit step.
  std::vector<unsigned char> rgb;
  const unsigned char values[] = {0, 3, 4, 7, 8, 127, 128, 131, 132, 200, 251, 252, 255, 1, 250};
  for (int i = 0; i < 15; ++i) rgb.insert(rgb.end(), {values[i], values[(i + 5) % 15], values[(i + 11) % 15]});
  const std::string file = (dir / "assets/Textures/opaque.png").string();
  ASSERT_TRUE(stbi_write_png(file.c_str(), 5, 3, 3, rgb.data(), 5 * 3));
  const kg::gl::Picture picture = kg::gl::decodePicture(file);
  ASSERT_TRUE(picture.error.empty()) << picture.error;
  EXPECT_TRUE(picture.packed);
  ASSERT_EQ(picture.levels.size(), 3u);  // 5 x 3, 2 x 1, 1 x 1
  EXPECT_EQ(picture.levels[0].size(), 5u * 3u * 2u) << "two bytes a pixel";

  // The same picture at 8 bits a channel, converted by the driver as it takes it.
  std::vector<unsigned char> rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  kg::gl::Texture packed = kg::gl::uploadPicture(picture);
  kg::gl::Texture converted = kg::gl::uploadRgba(rgba.data(), 5, 3, false);
  auto levelOf = [](const kg::gl::Texture& t, int level, int pixels) {
    std::vector<unsigned short> out(static_cast<std::size_t>(pixels));
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
  };
  const int pixels[] = {15, 2, 1};
  for (int level = 0; level < 3; ++level)
    EXPECT_EQ(levelOf(packed, level, pixels[level]), levelOf(converted, level, pixels[level])) << "level " << level;
  EXPECT_EQ(kg::gl::textureBytes(packed), kg::gl::textureBytes(converted));
  GLint red = 0, green = 0;
  glBindTexture(GL_TEXTURE_2D, packed.name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &green);
  EXPECT_EQ(red, 5) << "kept at 16 bits a pixel";
  EXPECT_EQ(green, 6);
  kg::gl::deleteTexture(packed);
  kg::gl::deleteTexture(converted);
}

TEST_F(WindowTest, TheFirstFrameOfASceneShowsItsOwnPicturesAndNothingOfTheProgramsBuiltBeforeIt) {
  // A yellow cube in the middle, seen by a camera that clears only depth: where nothing is drawn
  // the window keeps what it had (black). With a software renderer the scene is first drawn small
  // in a corner with grey stand-ins for its pictures; none of that may show.
  const unsigned char yellow[4 * 4 * 3] = {255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255,
                                           255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255,
                                           0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0};
  ASSERT_TRUE(stbi_write_png((dir / "assets/Textures/yellow.png").c_str(), 4, 4, 3, yellow, 12));
  const char* scene = R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
      "components": [ { "type": "Camera", "fieldOfView": 60, "clearFlags": "depth" } ] },
    { "name": "cube", "position": [0, 0, 0], "scale": [2, 2, 2],
      "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "texture": "Textures/yellow" } ] } ] })";
  kg::loadSceneText(scene, "window.json", f.scene);
  const Picture p = frame("first");
  const glm::ivec3 centre = p.at(135, 240);
  EXPECT_GT(centre.r, 120) << "the cube shows its yellow picture, not a grey stand-in";
  EXPECT_GT(centre.g, 120);
  EXPECT_LT(centre.b, 40);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_TRUE(near(p.at(x, y), {0, 0, 0}, 0)) << "at " << x << ", " << y;
}

TEST_F(WindowTest, PicturesOfHiddenElementsAreReadyBeforeTheyFirstShow) {
  // The badge starts hidden; its picture is decoded and uploaded in the frames before it shows,
  // so it still shows after its file is gone (read only when first drawn, it would be magenta).
  std::string scene = kScene;
  const std::string badge = R"("name": "Badge",)";
  scene.replace(scene.find(badge), badge.size(), R"("name": "Badge", "active": false,)");
  kg::loadSceneText(scene, "window.json", f.scene);
  for (int i = 0; i < 5; ++i) frame("hidden");
  fs::remove(dir / "assets/Textures/UI/green.png");
  f.scene.find("Canvas/Badge").setActive(true);
  EXPECT_TRUE(near(frame("shown").at(40, 40), {0, 255, 0}, 2)) << "the green picture in the lower left";
}

TEST_F(WindowTest, LargePicturesAreOnTheGpuOnlyWhileSomethingShowsThem) {
  // A 512 x 512 blue picture without alpha on a hidden badge: not decoded ahead (small ones are,
  // as above).
  std::vector<unsigned char> blue(512 * 512 * 3);
  for (std::size_t i = 0; i < blue.size(); i += 3) blue[i + 2] = 255;
  ASSERT_TRUE(stbi_write_png((dir / "assets/Textures/UI/big.png").c_str(), 512, 512, 3, blue.data(), 512 * 3));
  std::string scene = kScene;
  const std::string badge = R"("name": "Badge",)";
  scene.replace(scene.find(badge), badge.size(), R"("name": "Badge", "active": false,)");
  const std::string green = "Textures/UI/green";
  scene.replace(scene.find(green), green.size(), "Textures/UI/big");
  kg::loadSceneText(scene, "window.json", f.scene);
  auto resident = [&](const std::string& path) {
    for (const auto& [p, bytes] : window->renderer().residentTextures())
      if (p == path) return bytes;
    return std::size_t{0};
  };
  for (int i = 0; i < 5; ++i) frame("hidden");
  EXPECT_EQ(resident("Textures/UI/big"), 0u) << "a large picture nothing shows is not on the GPU";

  // Shown: decoded on the worker, so the badge may be missing from a frame or two, never magenta.
  f.scene.find("Canvas/Badge").setActive(true);
  bool shown = false;
  for (int i = 0; i < 60 && !shown; ++i) {
    const glm::ivec3 c = frame("shown").at(40, 40);
    EXPECT_FALSE(near(c, {255, 0, 255}, 40)) << "frame " << i;
    shown = near(c, {0, 0, 255}, 2);
  }
  EXPECT_TRUE(shown) << "the blue picture in the lower left";
  // Kept at 16 bits a pixel, having no alpha, with its smaller levels.
  std::size_t bytes = 0;
  for (int side = 512; side >= 1; side /= 2) bytes += static_cast<std::size_t>(side) * side * 2;
  EXPECT_EQ(resident("Textures/UI/big"), bytes);

  // Hidden again: let go of a few seconds later, and loaded again when it shows again.
  f.scene.find("Canvas/Badge").setActive(false);
  for (int i = 0; i < 200; ++i) {
    window->pollEvents(f.input);
    f.frame();
    window->present(f.scene);
  }
  EXPECT_EQ(resident("Textures/UI/big"), 0u);
  f.scene.find("Canvas/Badge").setActive(true);
  shown = false;
  for (int i = 0; i < 60 && !shown; ++i) shown = near(frame("back").at(40, 40), {0, 0, 255}, 2);
  EXPECT_TRUE(shown);
}

TEST_F(WindowTest, ObjectsSmallOnScreenDrawTheirCheaperMesh) {
  // The cheaper mesh is a flat bar across the cube's middle, so the picture tells which is drawn.
  std::ofstream(dir / "assets/Meshes/bar.obj") << "v -0.5 -0.1 -0.5\nv 0.5 -0.1 -0.5\nv 0.5 0.1 -0.5\nv -0.5 0.1 -0.5\n"
                                                  "f 1 2 3 4\n";
  // The cube (scale 2) 5 units in front of the camera: its bounding sphere is about 288 pixels
  // across on the 480-pixel-high screen.
  kg::loadSceneText(R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
      "components": [ { "type": "Camera", "fieldOfView": 60, "clearColor": [0, 0, 0] } ] },
    { "name": "thing", "scale": [2, 2, 2],
      "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "lodMesh": "Meshes/bar", "lodPixels": 200,
                        "shader": "unlit" } ] } ] })",
                    "lod.json", f.scene);
  auto& renderer = f.scene.find("thing").requireComponent<kg::MeshRenderer>();
  struct Case {
    float lodPixels;
    std::string lodMesh;
    bool cubeDrawn;
    const char* why;
  };
  const Case cases[] = {
      {200.0f, "Meshes/bar", true, "larger on screen than lodPixels: the full mesh"},
      {400.0f, "Meshes/bar", false, "smaller on screen than lodPixels: the cheaper mesh"},
      {400.0f, "Meshes/none", true, "a cheaper mesh that does not load: the full mesh, not a stand-in"},
      {0.0f, "Meshes/bar", true, "no size given: always the full mesh"},
  };
  for (const Case& c : cases) {
    renderer.lodPixels = c.lodPixels;
    renderer.lodMesh = c.lodMesh;
    const Picture p = frame("lod");
    EXPECT_TRUE(near(p.at(135, 240), {255, 255, 255}, 2)) << c.why << ": the middle is drawn either way";
    EXPECT_TRUE(near(p.at(135, 320), c.cubeDrawn ? glm::ivec3(255, 255, 255) : glm::ivec3(0, 0, 0), 2)) << c.why;
  }
}

TEST_F(WindowTest, AMeshWhollyOutOfViewIsNotDrawnThoughItsBoundingSphereReachesIn) {
  // A wide, thin plate lying behind the camera (as a floor lies under the mirror's near plane):
  // its bounding sphere, about 103 units across its middle, reaches far into the view.
  kg::loadSceneText(R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
      "components": [ { "type": "Camera", "fieldOfView": 60, "clearColor": [0, 0, 0] } ] },
    { "name": "shown", "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "shader": "unlit" } ] },
    { "name": "plate", "position": [0, -3, -35], "scale": [200, 0.1, 50],
      "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "color": [1, 0, 0], "shader": "unlit" } ] } ] })",
                    "cull.json", f.scene);
  const Picture behind = frame("behind");
  EXPECT_EQ(window->renderer().meshDrawCount(), 1u) << "only the cube in front is drawn";
  EXPECT_TRUE(near(behind.at(135, 240), {255, 255, 255}, 2));
  // Turned round in front of the camera and below it, the plate is drawn and shows.
  f.scene.find("plate").transform().setPosition({0, -3, 30});
  const Picture ahead = frame("ahead");
  EXPECT_EQ(window->renderer().meshDrawCount(), 2u);
  int red = 0;
  for (int y = 0; y < 480; ++y) red += near(ahead.at(135, y), {255, 0, 0}, 2) ? 1 : 0;
  EXPECT_GT(red, 20) << "the plate in view";
}

TEST_F(WindowTest, ATextGrowingInIsNotRasterisedAtEveryStep) {
  kg::loadSceneText(R"({ "objects": [
    { "name": "Canvas", "rect": {},
      "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [ { "name": "Title", "rect": { "anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                                 "sizeDelta": [-20, 80] },
                      "components": [ { "type": "Text", "text": "PLAY", "fontSize": 40, "bold": true,
                                        "alignment": "middleCenter" } ] } ] } ] })",
                    "grow.json", f.scene);
  kg::Transform& title = f.scene.find("Canvas/Title").transform();
  const kg::GlRenderer& renderer = window->renderer();
  // Growing from half its size to its own, a step of an eighth each frame: one picture, at
  // rest, drawn scaled.
  for (int k = 0; k <= 4; ++k) {
    const float s = 0.5f + 0.125f * static_cast<float>(k);
    title.setLocalScale({s, s, 1.0f});
    frame("grow");
  }
  EXPECT_EQ(renderer.textPictureCount(), 1u) << "the text at rest only";
  Picture p = frame("grown");
  int lit = 0;
  for (int y = 220; y < 260; ++y)
    for (int x = 0; x < 270; ++x) lit += p.at(x, y).x > 128 ? 1 : 0;
  EXPECT_GT(lit, 200) << "the text shows";
  // Held at another scale, it is rasterised at that scale.
  title.setLocalScale({0.5f, 0.5f, 1.0f});
  for (int k = 0; k < 3; ++k) frame("held");
  EXPECT_EQ(renderer.textPictureCount(), 2u) << "a picture at half the size once the scale holds";
}

// The processors each thread of the software renderer may run on, by thread.
std::vector<std::vector<int>> rendererThreadAffinities() {
  std::vector<std::vector<int>> out;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream commFile(task.path() / "comm");
    std::string comm;
    std::getline(commFile, comm);
    if (comm.rfind("llvmpipe-", 0) != 0) continue;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof(set), &set) != 0)
      continue;
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
    out.push_back(cpus);
  }
  return out;
}

TEST_F(WindowTest, SoftwareRendererThreadsEachKeepAProcessorOfTheirOwn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  const int processors = CPU_COUNT(&allowed);
  if (processors < 2 || rendererThreadAffinities().size() < 2)
    GTEST_SKIP() << "needs a software renderer with two drawing threads and two processors";
  const std::vector<std::vector<int>> spread = rendererThreadAffinities();
  std::vector<int> used;
  for (const std::vector<int>& cpus : spread) {
    ASSERT_EQ(cpus.size(), 1u) << "each drawing thread is kept to one processor";
    EXPECT_TRUE(CPU_ISSET(cpus[0], &allowed)) << "one the game may use";
    used.push_back(cpus[0]);
  }
  std::sort(used.begin(), used.end());
  EXPECT_EQ(std::unique(used.begin(), used.end()) - used.begin(),
            static_cast<long>(std::min(spread.size(), static_cast<std::size_t>(processors))))
      << "no two on one processor while another is free";
  EXPECT_EQ(window->rendererThreadProcessors().size(), spread.size());
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
  EXPECT_TRUE(CPU_EQUAL(&own, &allowed)) << "the game's own thread stays free";

  // Turned off, the system places them: a new window's threads may run anywhere allowed.
  window.reset();
  kg::WindowOptions options;
  options.width = 270;
  options.height = 480;
  options.targetFps = 0;
  options.spreadRendererThreads = false;
  window = kg::Window::open(options);
  EXPECT_TRUE(window->rendererThreadProcessors().empty());
  for (const std::vector<int>& cpus : rendererThreadAffinities())
    EXPECT_EQ(static_cast<int>(cpus.size()), processors);
}

TEST_F(WindowTest, AScoreIsRasterisedOnlyWhenItsTextChanges) {
  kg::loadSceneText(R"({ "objects": [
    { "name": "Canvas", "rect": {},
      "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [ { "name": "Score", "rect": { "anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [-20, 60] },
                      "components": [ { "type": "Text", "text": "0", "fontSize": 40, "alignment": "middleCenter" } ] } ] } ] })",
                    "score.json", f.scene);
  auto& score = f.scene.find("Canvas/Score").requireComponent<kg::Text>();
  const kg::GlRenderer& renderer = window->renderer();
  frame("score");
  const std::size_t first = renderer.textRasterCount();
  EXPECT_GE(first, 1u);
  // The game writes the score's text every frame; while it reads the same, no new picture.
  for (int k = 0; k < 5; ++k) {
    score.text = std::string("0");
    frame("score");
  }
  EXPECT_EQ(renderer.textRasterCount(), first);
  score.text = "17";
  frame("score");
  EXPECT_EQ(renderer.textRasterCount(), first + 1) << "a new score: one new picture";
  score.text = "0";
  frame("score");
  EXPECT_EQ(renderer.textRasterCount(), first + 1) << "the score before, drawn a moment ago, is kept";
}

TEST_F(WindowTest, TextsAskedForAheadAreMadeAFewAFrameBeforeTheyShow) {
  // A hidden panel of forty texts, asked for ahead: they are made over the next frames, some in
  // each, and the frame that shows the panel makes none.
  std::string texts;
  for (int k = 0; k < 40; ++k) {
    texts += std::string(k ? "," : "") + R"({ "name": "Line)" + std::to_string(k) +
             R"(", "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, )" +
             std::to_string(-10 - 11 * k) + R"(], "sizeDelta": [0, 10] }, "components": [ { "type": "Text", "text": "LINE )" +
             std::to_string(k) + R"( OF THE PANEL, WRAPPED AT ITS WIDTH", "fontSize": 9 } ] })";
  }
  kg::loadSceneText(R"({ "objects": [
    { "name": "Canvas", "rect": {},
      "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [ { "name": "Panel", "active": false, "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1] },
                      "children": [ )" + texts + R"( ] } ] } ] })",
                    "panel.json", f.scene);
  const kg::GlRenderer& renderer = window->renderer();
  kg::GameObject& panel = f.scene.find("Canvas/Panel");
  frame("hidden");
  EXPECT_EQ(renderer.textRasterCount(), 0u) << "nothing shows yet";
  kg::prepareTexts(panel);
  int frames = 0;
  std::size_t last = 0;
  while (frames < 60) {
    frame("preparing");
    ++frames;
    EXPECT_GT(renderer.textRasterCount(), last) << "at least one a frame until all are made";
    last = renderer.textRasterCount();
    if (last >= 40u) break;
  }
  EXPECT_EQ(last, 40u);
  panel.setActive(true);
  frame("shown");
  EXPECT_EQ(renderer.textRasterCount(), 40u) << "the panel's first frame makes no text picture";
}

TEST_F(WindowTest, CamerasRenderIntoTexturesThatTheInterfaceShows) {
  // A second camera, disabled so that it draws only when asked, renders the cube into a texture
  // that a raw image in the corner shows; the main camera looks away at nothing.
  kg::loadSceneText(R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5], "rotation": [0, 180, 0],
      "components": [ { "type": "Camera", "clearColor": [0, 0, 0] } ] },
    { "name": "Side Camera", "position": [0, 0, -5],
      "components": [ { "type": "Camera", "clearColor": [0, 0, 1] } ] },
    { "name": "cube", "scale": [2, 2, 2],
      "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "color": [1, 1, 0], "shader": "unlit" } ] },
    { "name": "Canvas", "rect": {},
      "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [ { "name": "View", "rect": { "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                "anchoredPosition": [0, 0], "sizeDelta": [100, 100] },
                      "components": [ { "type": "RawImage" } ] } ] } ] })",
                    "texture.json", f.scene);
  kg::Camera& side = f.scene.find("Side Camera").requireComponent<kg::Camera>();
  side.setEnabled(false);
  const int texture = kg::createRenderTexture(64, 64);
  side.setTargetTexture(texture, 64, 64);
  f.scene.find("Canvas/View").requireComponent<kg::RawImage>().textureHandle = texture;

  Picture p = frame("unrendered");
  EXPECT_TRUE(near(p.at(220, 430), {0, 0, 0}, 2)) << "a texture nobody rendered into yet is black";

  side.render();
  p = frame("rendered");
  EXPECT_TRUE(near(p.at(220, 430), {255, 255, 0}, 2)) << "the cube, unlit, in the middle of the side view";
  EXPECT_TRUE(near(p.at(268, 478), {0, 0, 255}, 2)) << "the side camera's clear colour in its corner";
  EXPECT_TRUE(near(p.at(135, 240), {0, 0, 0}, 2)) << "the main camera sees nothing";
  kg::destroyRuntimeTexture(texture);
}

// Stands in for the lane mirror: each time a camera is about to draw its object, it renders
// its own camera into a texture and hands that to the object's material.
struct ReflectionProbe : kg::Component, kg::RenderObjectListener {
  kg::Camera* camera = nullptr;
  int texture = 0;
  int calls = 0;
  void onWillRenderObject(kg::Camera& viewer) override {
    ++calls;
    EXPECT_NE(&viewer, camera) << "the probe's own camera does not see the probe";
    camera->render();
    gameObject().requireComponent<kg::MeshRenderer>().sharedMaterial()->setTexture(kg::Material::kReflectionTexture,
                                                                                   kg::TextureRef::runtime(texture));
  }
};

TEST_F(WindowTest, MirrorFloorsBlendInTheTextureTheirListenerRenders) {
  // Two white cubes side by side, one a mirror floor; the probe's camera sees nothing and
  // clears its texture to blue, so the mirror's face is its lit white blended with blue.
  kg::loadSceneText(R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
      "components": [ { "type": "Camera", "clearColor": [0, 0, 0] } ] },
    { "name": "Probe Camera", "components": [ { "type": "Camera", "cullingMask": 0, "clearColor": [0, 0, 1] } ] },
    { "name": "mirror", "position": [-0.8, 0, 0],
      "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "shader": "mirrorFloor" } ] },
    { "name": "plain", "position": [0.8, 0, 0], "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube" } ] },
    { "name": "unseen", "position": [0, 0, -10],
      "components": [ { "type": "MeshRenderer", "mesh": "Meshes/cube", "shader": "mirrorFloor" } ] } ] })",
                    "mirror.json", f.scene);
  kg::Camera& probeCamera = f.scene.find("Probe Camera").requireComponent<kg::Camera>();
  probeCamera.setEnabled(false);
  const int texture = kg::createRenderTexture(32, 32);
  probeCamera.setTargetTexture(texture, 32, 32);
  ReflectionProbe& probe = f.scene.find("mirror").addComponent<ReflectionProbe>();
  ReflectionProbe& behind = f.scene.find("unseen").addComponent<ReflectionProbe>();
  probe.camera = behind.camera = &probeCamera;
  probe.texture = behind.texture = texture;

  frame("first");  // a software renderer's first frame of a scene also draws it small beforehand
  probe.calls = behind.calls = 0;
  const Picture p = frame("mirror");
  EXPECT_EQ(probe.calls, 1) << "once for the one camera that draws it";
  EXPECT_EQ(behind.calls, 0) << "not for a camera that does not see it";
  const glm::ivec3 mirror = p.at(100, 240), plain = p.at(170, 240);
  EXPECT_GT(plain.r, 100);
  EXPECT_NEAR(mirror.r, plain.r * (1.0f - kg::GlRenderer::kMirrorReflection), 3.0f);
  EXPECT_NEAR(mirror.b, plain.b * (1.0f - kg::GlRenderer::kMirrorReflection) + 255 * kg::GlRenderer::kMirrorReflection,
              3.0f);
  kg::destroyRuntimeTexture(texture);
}

// Names far too long for their field: a clipped text draws nothing outside its rectangle; a
// focused field shows the end of its text and a caret; an interface particle system is drawn in
// the interface, around its element.
TEST_F(WindowTest, ClippedTextsStayInTheirRectangleAndFieldsShowACaret) {
  kg::loadSceneText(R"({ "objects": [
    { "name": "Main Camera", "components": [ { "type": "Camera", "clearColor": [0, 0, 0] } ] },
    { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [
        { "name": "Field", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                     "anchoredPosition": [85, 300], "sizeDelta": [100, 40] },
          "components": [ { "type": "InputField", "text": "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", "textComponent": "Text" } ],
          "children": [ { "name": "Text", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                          "components": [ { "type": "Text", "fontSize": 24, "alignment": "middleCenter", "wrap": false } ] } ] },
        { "name": "Empty", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                     "anchoredPosition": [85, 200], "sizeDelta": [100, 40] },
          "components": [ { "type": "InputField", "text": "", "textComponent": "Text" } ],
          "children": [ { "name": "Text", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                          "components": [ { "type": "Text", "fontSize": 24, "alignment": "middleCenter" } ] } ] },
        { "name": "Sparks", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                      "anchoredPosition": [135, 80], "sizeDelta": [10, 10] },
          "components": [ { "type": "ParticleSystem", "loop": false, "burstCount": 40, "emissionRate": 0,
                            "startSpeed": 0, "startSize": 8, "shapeRadius": 30, "lifetime": 10 } ] } ] } ] })",
                    "clip.json", f.scene);
  auto litIn = [](const Picture& p, int x0, int x1, int y0, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (p.at(x, y).r > 100) ++lit;
    return lit;
  };
  f.frame();  // creation: the burst is armed
  f.scene.find("Sparks").requireComponent<kg::ParticleSystem>().advance(0.1f);
  const Picture p = frame("clip");
  EXPECT_GT(litIn(p, 85, 185, 300, 340), 200) << "the start of the name, in its field";
  EXPECT_EQ(litIn(p, 0, 84, 290, 350) + litIn(p, 187, 270, 290, 350), 0) << "nothing of it outside";
  EXPECT_EQ(litIn(p, 85, 185, 200, 240), 0) << "an empty field without focus shows nothing";
  EXPECT_GT(litIn(p, 105, 165, 50, 110), 20) << "the sparks, around their element";

  f.scene.find("Empty").requireComponent<kg::InputField>().focus();
  const Picture q = frame("caret");
  const int caret = litIn(q, 130, 141, 205, 235);
  EXPECT_GT(caret, 10) << "a caret in the middle of the empty focused field";
  EXPECT_EQ(litIn(q, 85, 125, 200, 240) + litIn(q, 146, 185, 200, 240), 0) << "only the caret";
}

TEST_F(WindowTest, FilledImagesShowTheirShareAndGroupsFadeThem) {
  // Four white squares of 100 x 100 on a black screen: half filled from the left, a quarter
  // filled radially from the bottom going clockwise (the lower left quadrant), under a half
  // transparent group, and a quarter filled upwards.
  auto square = [](int x, int y, const std::string& extra) {
    return R"({ "name": "S)" + std::to_string(x) + std::to_string(y) +
           R"(", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [100, 100] }, )" + extra + "}";
  };
  kg::loadSceneText(
      R"({ "objects": [
    { "name": "Main Camera", "components": [ { "type": "Camera", "clearColor": [0, 0, 0] } ] },
    { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [ )" +
          square(20, 20, R"("components": [ { "type": "Image", "imageType": "filled", "fillAmount": 0.5 } ])") + ", " +
          square(
              150, 20,
              R"("components": [ { "type": "Image", "imageType": "filled", "fillMethod": "radial360", "fillAmount": 0.25 } ])") +
          ", " + square(20, 150, R"("components": [ { "type": "Image" }, { "type": "CanvasGroup", "alpha": 0.5 } ])") +
          ", " +
          square(
              150, 150,
              R"("components": [ { "type": "Image", "imageType": "filled", "fillMethod": "vertical", "fillAmount": 0.25 } ])") +
          R"( ] } ] })",
      "fills.json", f.scene);
  const glm::ivec3 white{255, 255, 255}, black{0, 0, 0};
  struct Case {
    int x, y;
    glm::ivec3 expected;
    const char* what;
  };
  // The first frame draws the plain fills as pictures; from a few frames on, the renderer has
  // a program of their own for them. Both give the same pixels.
  for (const int frames : {1, 8}) {
    for (int i = 1; i < frames; ++i) frame("fills");
    const Picture p = frame("fills");
    for (const Case c : {Case{40, 70, white, "left half"}, Case{100, 70, black, "right half"},
                         Case{170, 40, white, "lower left quadrant"}, Case{230, 100, black, "upper right quadrant"},
                         Case{170, 100, black, "upper left quadrant"}, Case{230, 40, black, "lower right quadrant"},
                         Case{70, 200, {128, 128, 128}, "half faded"}, Case{200, 165, white, "lowest quarter"},
                         Case{200, 200, black, "above the lowest quarter"}}) {
      EXPECT_TRUE(near(p.at(c.x, c.y), c.expected, 2)) << c.what << " after " << frames << " frames";
    }
  }
}

TEST_F(WindowTest, SlicedImagesKeepTheirCornersAtAnySize) {
  // A 24 x 24 sprite: a red frame 4 pixels wide around white. Sliced with 4-pixel borders at 2
  // canvas units a pixel, the frame is 8 pixels wide on screen whatever the rectangle's size;
  // drawn plainly it would stretch with the rectangle.
  std::vector<unsigned char> pixels(24 * 24 * 4);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool edge = x < 4 || x >= 20 || y < 4 || y >= 20;
      unsigned char* px = &pixels[static_cast<std::size_t>(y * 24 + x) * 4];
      px[0] = 255, px[1] = edge ? 0 : 255, px[2] = edge ? 0 : 255, px[3] = 255;
    }
  ASSERT_TRUE(stbi_write_png((dir / "assets/Textures/UI/frame.png").c_str(), 24, 24, 4, pixels.data(), 96));
  auto box = [](const char* name, int x, int y, int w, int h, const char* image) {
    return std::string(R"({ "name": ")") + name +
           R"(", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
           std::to_string(h) + R"(] }, "components": [ )" + image + " ] }";
  };
  const char* sliced =
      R"({ "type": "Image", "sprite": "Textures/UI/frame", "imageType": "sliced", "border": [4, 4, 4, 4], "borderScale": 2 })";
  kg::loadSceneText(
      R"({ "objects": [
    { "name": "Main Camera", "components": [ { "type": "Camera", "clearColor": [0, 0, 0] } ] },
    { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas", "referenceWidth": 270, "referenceHeight": 480 } ],
      "children": [ )" +
          box("Small", 20, 20, 40, 40, sliced) + ", " + box("Wide", 20, 100, 220, 60, sliced) + ", " +
          box("Tall", 20, 200, 60, 200, sliced) + ", " +
          box("Plain", 120, 200, 120, 120, R"({ "type": "Image", "sprite": "Textures/UI/frame" })") + R"( ] } ] })",
      "slices.json", f.scene);
  const Picture p = frame("slices");
  const glm::ivec3 red{255, 0, 0}, white{255, 255, 255};
  struct Case {
    int x, y;
    glm::ivec3 expected;
    const char* what;
  };
  for (const Case c : {Case{23, 40, red, "small: left edge"}, Case{40, 40, white, "small: middle"},
                       Case{56, 40, red, "small: right edge"}, Case{23, 130, red, "wide: left edge"},
                       Case{40, 130, white, "wide: inside the left edge"}, Case{236, 130, red, "wide: right edge"},
                       Case{130, 103, red, "wide: bottom edge"}, Case{130, 156, red, "wide: top edge"},
                       Case{130, 114, white, "wide: just above the bottom edge"},
                       Case{50, 222, white, "tall: above the bottom edge"}, Case{50, 396, red, "tall: top edge"},
                       Case{131, 260, red, "plain: its frame stretches"}}) {
    EXPECT_TRUE(near(p.at(c.x, c.y), c.expected, 12)) << c.what;
  }
}

TEST_F(WindowTest, TurnsThePlayersEventsIntoInput) {
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto poll = [&] {
    const bool open = window->pollEvents(f.input);
    f.input.beginFrame();
    return open;
  };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;  // from the top of the window
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LSHIFT;
  push(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "\xc3\xa9");
  push(e);
  ASSERT_TRUE(poll());
  EXPECT_TRUE(f.input.pointerPressed());
  EXPECT_EQ(f.input.pointerPosition(), kg::Vec2(10.5f, 459.5f)) << "pixel centres, origin bottom left";
  EXPECT_TRUE(f.input.keyPressed("left-shift"));
  EXPECT_EQ(f.input.typedText(), "\xc3\xa9");

  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  push(e);
  e = {};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_AC_BACK;  // the phone's back key
  push(e);
  ASSERT_TRUE(poll());
  EXPECT_TRUE(f.input.pointerReleased());
  EXPECT_TRUE(f.input.backReleased());

  // A finger is the primary pointer too; its place comes as fractions of the window.
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 3;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  push(e);
  e.tfinger.fingerId = 4;  // a second finger is not the pointer
  e.tfinger.x = 0.9f;
  push(e);
  ASSERT_TRUE(poll());
  EXPECT_TRUE(f.input.pointerPressed());
  EXPECT_EQ(f.input.pointerPosition(), kg::Vec2(135.0f, 360.0f));

  e = {};
  e.type = SDL_QUIT;
  push(e);
  EXPECT_FALSE(poll()) << "closing the window ends the game";
}

TEST_F(WindowTest, ReportsTheNewSizeAfterAResize) {
  int w = 0, h = 0;
  window->screenResized(w, h);
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);

  window->setSize(320, 400);
  window->pollEvents(f.input);
  window->screenResized(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 400);

  f.services.screenWidth = w;
  f.services.screenHeight = h;
  kg::loadSceneText(kScene, "window.json", f.scene);
  const Picture p = frame("resized");
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 400);
  EXPECT_GT(p.at(160, 200).r, 120) << "the cube stays in the middle";
}

}  // namespace
