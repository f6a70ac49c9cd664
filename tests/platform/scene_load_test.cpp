// Background scene loads with held activation: progress up to 0.9 while held, the swap when
// allowed, and loads that fail saying which scene and which file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoad.h"
#include "platform/app/PlatformTypes.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory for one test, holding its scene files and the application's data. The
// destructor deletes it from disk, so declare it before the application that reads it, which is
// then destroyed first, and pass it by reference: a copy would delete the directory too.
struct Folder {
  explicit Folder(const std::string& name) {
    dir = fs::temp_directory_path() / ("keglaro-sceneload-" + name + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind when it ended without
    // running the destructor.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
  }
  ~Folder() { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // load opens the file.
  void scene(const std::string& name, const std::string& text) { std::ofstream(dir / "scenes" / (name + ".json")) << text; }
  fs::path dir;
};

// Builds a headless application over the test's own scene folder, with the built assets unless a
// test passes others. Its data directory lies inside the scratch folder and goes away with it.
std::unique_ptr<kg::Application> app(const Folder& f, const std::string& assets = KEGLARO_BINARY_DIR "/assets") {
  kg::registerPlatformTypes();
  kg::AppOptions o;
  o.headless = true;
  o.dataDir = (f.dir / "data").string();
  return std::make_unique<kg::Application>(o, kg::AppPaths{assets, (f.dir / "scenes").string()});
}

// Draws on a mesh, textures, a sprite, a sound and a preload folder, so the load has several kinds
// of asset to prepare.
const char* const kNext = R"({"objects": [
  {"name": "thing", "components": [{"type": "MeshRenderer", "mesh": "Meshes/pin", "texture": "Textures/pin"}]},
  {"name": "ui", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/UI/logo"}]},
  {"name": "noise", "components": [{"type": "AudioSource", "clip": "Sounds/strike1"}]}
], "preload": ["Sounds"]})";

TEST(SceneLoad, ProgressRisesToNinetyTenthsAndWaitsForActivation) {
  Folder f("held");
  f.scene("a", R"({"objects": [{"name": "first"}]})");
  f.scene("b", kNext);
  auto a = app(f);
  a->loadScene("a");
  const auto load = a->services().scenes->loadSceneAsync("b");
  float last = 0;
  // The frame limit turns a load that never finishes into a failed assertion instead of a hang.
  for (int frame = 0; frame < 600 && !load->isLoaded(); ++frame) {
    a->frame(kg::Application::kHeadlessFrameTime);
    EXPECT_GE(load->progress(), last);
    last = load->progress();
  }
  ASSERT_TRUE(load->isLoaded());
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  // Held: the old scene stays however long it waits.
  a->runFor(1.0f);
  EXPECT_EQ(a->scene().name(), "a");
  EXPECT_FALSE(load->isDone());
  // The sounds the scene names and those of its preload folder are in the cache already.
  EXPECT_NE(a->audio().loadClip("Sounds/strike1"), nullptr);
  // The test has not touched this flag until now, so a load starts out held; once it is set, a
  // single frame makes the swap.
  load->allowSceneActivation = true;
  a->frame(kg::Application::kHeadlessFrameTime);
  EXPECT_EQ(a->scene().name(), "b");
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_NE(a->scene().tryFind("thing"), nullptr);
}

// Only the large pictures the scene shows from its start go to the GPU with the load; a large one
// under an inactive object, one of a list of choices, or one only in a preload folder waits until
// it shows. Small ones all come.
TEST(SceneLoad, LargePicturesThatDoNotShowAtTheStartAreLeftForLater) {
  Folder f("large");
  f.scene("a", R"({"objects": [
    {"name": "lane", "components": [{"type": "MeshRenderer", "texture": "Textures/approachWood"},
                                    {"type": "Chooser", "choices": ["Textures/floor1", "Textures/floor2"]}]},
    {"name": "term", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/Terms/2"}]},
    {"name": "screen", "active": false, "rect": {}, "children": [
      {"name": "ad", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/HouseAds/full0"}]},
      {"name": "star", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/UI/star"}]}]}
  ], "preload": ["Textures/Terms"]})");
  // Keeps the path of a texture when its start is handed over and ignores the other kinds of
  // asset.
  struct Sink : kg::PreparedAssetSink {
    std::set<std::string> textures;
    void take(kg::PreparedAsset& asset) override {
      if (asset.kind == kg::PreparedAsset::Kind::TextureStart) textures.insert(asset.path);
    }
  } sink;
  kg::Resources resources(KEGLARO_BINARY_DIR "/assets", (f.dir / "scenes").string());
  // Works without an application, so the loop below has to do the pumping itself.
  kg::SceneLoadOperation load(resources, "a");
  for (int i = 0; i < 1000 && !load.isLoaded(); ++i) load.pump(&sink, 0.0, true);
  ASSERT_TRUE(load.isLoaded());
  // Comparing whole sets also proves the absences: floor1 and floor2 are mere choices, full0 hangs
  // under the inactive screen, and nothing but picture 2 comes from the preloaded Terms folder.
  // The star hangs under the same inactive screen but is small, so it comes.
  EXPECT_EQ(sink.textures, (std::set<std::string>{"Textures/approachWood", "Textures/Terms/2", "Textures/UI/star"}));
}

TEST(SceneLoad, FailuresNameTheSceneAndTheFile) {
  Folder f("fail");
  fs::create_directories(f.dir / "assets/Textures");
  std::ofstream(f.dir / "assets/Textures/broken.png") << "not a picture";
  f.scene("a", R"({"objects": []})");
  struct Case { const char* name; const char* text; const char* mustSay; };
  const Case cases[] = {
      {"missing", nullptr, "no file"},
      {"damaged", "{ nope", "not valid JSON"},
      {"noresource", R"({"objects": [{"name": "u", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/gone"}]}]})",
       "missing resource 'Textures/gone'"},
      {"badtexture", R"({"objects": [{"name": "u", "rect": {}, "components": [{"type": "Image", "sprite": "Textures/broken"}]}]})",
       "broken.png"},
      {"badpreload", R"({"objects": [], "preload": ["Nowhere"]})", "missing asset folder 'Nowhere'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "missing" case has a null text, so no file is written for it.
    if (c.text) f.scene(c.name, c.text);
    auto a = app(f, (f.dir / "assets").string());
    a->loadScene("a");
    // Stands outside the try: a bad scene must not throw here but from the frames that work on the
    // load.
    const auto load = a->services().scenes->loadSceneAsync(c.name);
    try {
      a->runFor(5.0f);
      ADD_FAILURE() << "the load did not fail";
    } catch (const kg::SceneLoadError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(std::string("scene '") + c.name + "'"), std::string::npos) << what;
      EXPECT_NE(what.find(c.mustSay), std::string::npos) << what;
      // The full path is demanded only where a scene file was written.
      if (c.text) {
        EXPECT_NE(what.find((f.dir / "scenes" / (std::string(c.name) + ".json")).string()), std::string::npos) << what;
      }
    }
  }
}

}  // namespace
