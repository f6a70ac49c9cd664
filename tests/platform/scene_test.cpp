/*
 * Checks the scene graph without an application: lookup, activation, hook order, transforms, named
 * operations, timers, the JSON loader and rect layout. Tests build objects in the fixture's scene,
 * either by hand or from scene text, and step it with the fixture's frame call. Recorder
 * components write each hook they receive to a journal shared through a static pointer, which is
 * set before a test and cleared after it. Objects made by hand get no hooks until
 * activateLoadedObjects has run, whereas loading scene text brings its objects to life by itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "support/SceneFixture.h"

namespace {

// Records every hook it receives, so tests can check the order the loop calls them in.
struct Recorder : kg::Component {
  // Static because the loader creates components itself and could not hand them a journal. While
  // it is null, hooks leave no trace.
  static std::vector<std::string>* journal;
  // Registered as a field, so a scene can set it; a component that leaves it out reports as "r".
  std::string label = "r";
  int counter = 0;
  float speed = 1.5f;
  bool flag = false;
  std::string note;
  // Keeps its value from one test to the next, so a test that reads it has to set it first.
  static int shared;
  // Reads the label when the hook fires, so a test may set it after addComponent as long as that
  // comes before activation.
  void note_(const std::string& what) {
    if (journal) journal->push_back(label + "." + what);
  }
  void onCreate() override { note_("create"); }
  void onEnable() override { note_("enable"); }
  void onDisable() override { note_("disable"); }
  void onStart() override { note_("start"); }
  void onFrame() override { note_("frame"); }
  void bump() { ++counter; }
  void add(int n) { counter += n; }
};
std::vector<std::string>* Recorder::journal = nullptr;
int Recorder::shared = 0;

// The quoted names are what scene files and invoke calls use. SetUp calls this before each test,
// so the same type is registered again and again under one name in a process that runs several
// tests.
void registerRecorder() {
  kg::registerType<Recorder>("Recorder")
      .op("bump", &Recorder::bump)
      .op("add", &Recorder::add)
      .field("label", &Recorder::label)
      .field("counter", &Recorder::counter)
      .field("speed", &Recorder::speed)
      .field("flag", &Recorder::flag)
      .staticField("shared", &Recorder::shared);
}

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    registerRecorder();
    Recorder::journal = &journal;
  }
  // The fixture's scene is destroyed after this, and hooks fired by then must not reach the
  // journal.
  void TearDown() override { Recorder::journal = nullptr; }
  // Declared before the scene, so it is destroyed after it.
  std::vector<std::string> journal;
  kgtest::SceneFixture f;
};

// A path with slashes is followed from the root, a bare name is looked up at any depth, and
// child() takes a path relative to its object. An inactive object on the way hides nothing.
TEST_F(SceneTest, FindsByPathAndByNameAndNamesAMissingPath) {
  kg::GameObject& canvas = f.scene.createObject("Canvas", nullptr, true);
  kg::GameObject& inGame = f.scene.createObject("InGame", &canvas, true);
  kg::GameObject& card = f.scene.createObject("ScorecardParent", &inGame, true);
  inGame.setActive(false);
  EXPECT_EQ(&f.scene.find("Canvas/InGame/ScorecardParent"), &card);
  EXPECT_EQ(&f.scene.find("ScorecardParent"), &card);  // by name, inactive too
  EXPECT_EQ(&canvas.child("InGame/ScorecardParent"), &card);
  EXPECT_EQ(card.path(), "Canvas/InGame/ScorecardParent");
  try {
    // find() throws where nothing matches and quotes the whole path asked for, not just the part
    // that was missing.
    f.scene.find("Canvas/InGame/Nothing");
    FAIL() << "expected an error";
  } catch (const kg::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("'Canvas/InGame/Nothing'"), std::string::npos) << e.what();
  }
  EXPECT_THROW(canvas.child("Missing"), kg::SceneError);
  EXPECT_EQ(f.scene.tryFind(""), nullptr);
}

TEST_F(SceneTest, ActivationInTheHierarchyDrivesEnableAndDisable) {
  kg::GameObject& parent = f.scene.createObject("parent");
  kg::GameObject& child = f.scene.createObject("child", &parent);
  // Adding a component runs no hook yet: the label set on the next line already shows in the
  // create entry.
  auto& rec = child.addComponent<Recorder>();
  rec.label = "c";
  f.scene.activateLoadedObjects();
  EXPECT_EQ(journal, (std::vector<std::string>{"c.create", "c.enable"}));
  journal.clear();

  // The child's own flag stays true; it goes off in the hierarchy because its parent did, and that
  // is what fires the disable hook.
  parent.setActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  child.setActive(false);  // no change in the hierarchy: no second disable
  parent.setActive(true);  // child still off by itself
  EXPECT_FALSE(child.activeInHierarchy());
  child.setActive(true);
  rec.setEnabled(false);
  rec.setEnabled(true);
  // The first pair comes from the parent going off and the child coming back, the second from
  // setEnabled. Create is not among them: it runs once in a component's life.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.disable", "c.enable", "c.disable", "c.enable"}));
}

TEST_F(SceneTest, CreationBeforeStartBeforeFramesAndStartOnlyOnce) {
  kg::GameObject& a = f.scene.createObject("a");
  kg::GameObject& b = f.scene.createObject("b");
  a.addComponent<Recorder>().label = "a";
  b.addComponent<Recorder>().label = "b";
  // Turned off before activation, so b gets no hook at all in the first two frames, not even
  // create.
  b.setActive(false);
  f.scene.activateLoadedObjects();
  f.frame();
  f.frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.frame", "a.frame"}));
  journal.clear();
  b.setActive(true);  // comes alive later: created now, started before its first frame
  f.frame();
  // Starts run ahead of the frame hooks of the whole scene: b starts before a gets its frame,
  // although a was created first.
  EXPECT_EQ(journal, (std::vector<std::string>{"b.create", "b.enable", "b.start", "a.frame", "b.frame"}));
}

TEST_F(SceneTest, ComponentsAmongActiveDescendants) {
  kg::GameObject& root = f.scene.createObject("root");
  kg::GameObject& on = f.scene.createObject("on", &root);
  kg::GameObject& off = f.scene.createObject("off", &root);
  root.addComponent<Recorder>();
  on.addComponent<Recorder>();
  off.addComponent<Recorder>();
  off.setActive(false);
  // Counts the root's own component and the one on "on". Passing true adds the one under the
  // inactive "off", which makes three.
  EXPECT_EQ(root.getComponentsInChildren<Recorder>().size(), 2u);
  EXPECT_EQ(root.getComponentsInChildren<Recorder>(true).size(), 3u);
  EXPECT_EQ(off.getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(on.getComponent<Recorder>(), nullptr);
  // Asking for the base type matches the Recorder. The throw comes from the missing rect
  // transform, since "on" was created without one.
  EXPECT_THROW(on.requireComponent<kg::Component>().gameObject().requireRectTransform(), kg::SceneError);
}

TEST_F(SceneTest, TransformsKeepWorldPlacementWhenReparented) {
  kg::GameObject& rig = f.scene.createObject("rig");
  rig.transform().setPosition({0, 9, -48});
  rig.transform().setEulerAngles({9.5f, 0, 0});
  kg::GameObject& cam = f.scene.createObject("camera");
  cam.transform().setPosition({1, 2, 3});
  // Reparenting rewrites the local values so that the world pose holds. With the rig pitched by
  // 9.5 degrees, an unturned camera needs a local pitch of -9.5, which is reported as 360 - 9.5 =
  // 350.5.
  cam.transform().setParent(&rig.transform());
  const kg::Vec3 p = cam.transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(cam.transform().eulerAngles().x, 0.0f, 1e-3f);
  EXPECT_NEAR(cam.transform().localEulerAngles().x, 350.5f, 1e-3f);
  // The camera already hangs under the rig, so this would close a loop.
  EXPECT_THROW(rig.transform().setParent(&cam.transform()), std::logic_error);
}

// The physics world reads world poses again only where this says a transform changed.
TEST_F(SceneTest, TheTransformRevisionSeesEveryChangeInTheChainAndNoOther) {
  kg::Transform& rig = f.scene.createObject("rig").transform();
  kg::Transform& arm = f.scene.createObject("arm", &rig.gameObject()).transform();
  kg::Transform& hand = f.scene.createObject("hand", &arm.gameObject()).transform();
  kg::Transform& other = f.scene.createObject("other").transform();
  hand.setLocalPosition({1, 2, 3});
  // The revision is one counter shared by all transforms. A caller keeps the value it saw and
  // later asks a transform whether it or something above it has changed since.
  std::uint64_t seen = kg::Transform::revision();
  EXPECT_FALSE(hand.changedSince(seen));

  // Writing what is already there is no change, at any level.
  hand.setLocalPosition({1, 2, 3});
  rig.setPosition(rig.position());
  arm.setLocalScale(arm.localScale());
  EXPECT_FALSE(hand.changedSince(seen));

  struct Case {
    const char* what;
    std::function<void()> change;
    bool handChanged, otherChanged;
  };
  // The cases run in this order on the same four objects, each from the state the last one left.
  // "another root moves" must come before the arm is hung under that root, or the hand would
  // change with it. The negative zero needs the 0.0 written just before it; the two compare equal
  // with ==, yet this counts as a change.
  const std::vector<Case> cases = {
      {"the root moves", [&] { rig.setPosition({0, 1, 0}); }, true, false},
      {"the middle turns", [&] { arm.setEulerAngles({0, 30, 0}); }, true, false},
      {"the middle scales", [&] { arm.setLocalScale({2, 2, 2}); }, true, false},
      {"the leaf itself moves", [&] { hand.setLocalPosition({1, 2, 0.0f}); }, true, false},
      {"a zero turns negative", [&] { hand.setLocalPosition({1, 2, -0.0f}); }, true, false},
      {"another root moves", [&] { other.setPosition({5, 0, 0}); }, false, true},
      {"the middle is hung elsewhere", [&] { arm.setParent(&other, false); }, true, false},
      {"the leaf is hung under the root", [&] { hand.setParent(&rig, true); }, true, false},
  };
  for (const Case& c : cases) {
    seen = kg::Transform::revision();
    c.change();
    EXPECT_EQ(hand.changedSince(seen), c.handChanged) << c.what;
    EXPECT_EQ(other.changedSince(seen), c.otherChanged) << c.what;
    // Against a revision taken after the change, nothing is new any more.
    EXPECT_FALSE(hand.changedSince(kg::Transform::revision())) << c.what;
  }
}

TEST_F(SceneTest, NamedOperationsAndFields) {
  auto& rec = f.scene.createObject("o").addComponent<Recorder>();
  const kg::TypeInfo& type = *rec.typeInfo();
  type.invoke(rec, "bump");
  // The text is converted to the operation's int parameter: 0 + 1 from bump + 41 gives 42.
  type.invoke(rec, "add", std::string("41"));  // as a scripted call passes it
  EXPECT_EQ(rec.counter, 42);
  EXPECT_EQ(kg::toText(type.findField("counter")->get(&rec)), "42");
  EXPECT_EQ(kg::toText(type.findField("speed")->get(&rec)), "1.5");
  Recorder::shared = 7;
  // A static field belongs to no object, so null is passed for it.
  EXPECT_EQ(kg::toText(type.findField("shared")->get(nullptr)), "7");
  try {
    type.invoke(rec, "jump");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("'jump'"), std::string::npos);
  }
  EXPECT_THROW(type.invoke(rec, "add", std::string("many")), std::runtime_error);
  // An unknown name fails when the timer is set, not later when it falls due.
  EXPECT_THROW(rec.invoke("jump", 1.0f), std::runtime_error);
}

TEST_F(SceneTest, TimersCallOperationsByName) {
  auto& rec = f.scene.createObject("o").addComponent<Recorder>();
  f.scene.activateLoadedObjects();
  rec.invoke("bump", 0.5f);
  // Due at 1.0, 1.25, 1.5 and so on. The second at 1.25 lies beyond the first sixty frames, so two
  // bumps are counted: this timer's first and the single call at 0.5.
  rec.invokeRepeating("bump", 1.0f, 0.25f);
  EXPECT_TRUE(rec.isInvoking("bump"));
  for (int i = 0; i < 60; ++i) f.frame();  // one second
  EXPECT_EQ(rec.counter, 2);  // 0.5 and the first repeat at 1.0
  rec.cancelInvoke("bump");
  EXPECT_FALSE(rec.isInvoking());
  // Without the cancel, this second would have added the calls at 1.25, 1.5, 1.75 and 2.0.
  for (int i = 0; i < 60; ++i) f.frame();
  EXPECT_EQ(rec.counter, 2);
}

TEST_F(SceneTest, LoaderBuildsObjectsTemplatesAndComponents) {
  const char* text = R"({
    // comments are allowed
    "templates": { "pin": { "name": "pin", "tag": "pinTag", "layer": 3,
                            "components": [ { "type": "Recorder", "speed": 2 } ] } },
    "objects": [
      { "name": "levelParent", "position": [0, 1, 2], "children": [
          { "template": "pin", "name": "pin0", "position": [0, 0, 88] },
          { "name": "hidden", "active": false, "rotation": [0, 90, 0] } ] },
      { "name": "Canvas", "rect": { "anchor": [0, 0], "sizeDelta": [1080, 1920] }, "children": [
          { "name": "Button", "rect": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [200, 100],
                                          "anchoredPosition": [0, 150] },
            "components": [ { "type": "Recorder", "label": "btn", "flag": true } ] } ] }
    ] })";
  kg::loadSceneText(text, "test.json", f.scene);
  // The object's own name replaces the template's, while tag, layer and components come from the
  // template.
  kg::GameObject& pin = f.scene.find("levelParent/pin0");
  EXPECT_TRUE(pin.compareTag("pinTag"));
  EXPECT_EQ(pin.layer(), 3);
  // Positions in the file are local: the parent's 2 plus the pin's 88.
  EXPECT_FLOAT_EQ(pin.transform().position().z, 90.0f);
  EXPECT_FLOAT_EQ(pin.requireComponent<Recorder>().speed, 2.0f);
  EXPECT_FALSE(f.scene.find("levelParent/hidden").activeSelf());
  auto& btn = f.scene.find("Canvas/Button").requireComponent<Recorder>();
  EXPECT_EQ(btn.label, "btn");
  EXPECT_TRUE(btn.flag);
  // Loading has already run the hooks. The pin comes first in the file and sets no label, hence
  // the default "r".
  EXPECT_EQ(journal.front(), "r.create");
}

TEST_F(SceneTest, LoaderErrorsNameTheFileTheObjectAndTheField) {
  struct Case { const char* text; const char* mustSay; };
  // The expected texts are parts of the message. Nested objects are named by their path, as in
  // 'a/b', and an unknown field is an error rather than being skipped.
  const Case cases[] = {
      {R"({"objects": [ {"name": "a", "children": [ {"name": "b", "components": [ {"type": "Nope"} ]} ]} ]})",
       "bad.json: object 'a/b': unknown component type 'Nope'"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "Recorder", "speeed": 1} ]} ]})",
       "object 'a': Recorder has no field 'speeed'"},
      {R"({"objects": [ {"name": "a", "components": [ {"type": "Recorder", "counter": "lots"} ]} ]})",
       "object 'a': Recorder field 'counter'"},
      {R"({"objects": [ {"name": "a", "position": [1, 2]} ]})", "object 'a': 'position' must be [x, y, z]"},
      {R"({"objects": [ {"name": "a", "template": "ghost"} ]})", "unknown template 'ghost'"},
      {R"({"objects": [ {"children": []} ]})", "an object needs a \"name\""},
      {R"({"objects": [ )", "bad.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    // A new scene per case, so objects built before one failure cannot affect the next.
    kgtest::SceneFixture fresh;
    try {
      kg::loadSceneText(c.text, "bad.json", fresh.scene);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const kg::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mustSay), std::string::npos) << e.what();
    }
  }
}

// The bar stretches across the canvas width and hangs from its top edge. Width is 1080 - 40 = 1040
// and height 0 + 200. The pivot lies at x 540 and y 1920 - 10 = 1910, so the rect starts at 540 -
// 520 = 20 and 1910 - 200 = 1710, with y growing upwards.
TEST_F(SceneTest, RectLayoutFromAnchorsPivotAndScale) {
  kg::GameObject& canvas = f.scene.createObject("Canvas", nullptr, true);
  canvas.rectTransform()->setRootRect({0, 0, 1080, 1920}, 0.5f);  // drawn at half size
  kg::GameObject& bar = f.scene.createObject("bar", &canvas, true);
  kg::RectTransform& r = *bar.rectTransform();
  r.anchorMin = {0, 1};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
  r.sizeDelta = {-40, 200};
  r.anchoredPosition = {0, -10};
  const kg::Rect rect = r.rect();
  EXPECT_FLOAT_EQ(rect.x, 20);
  EXPECT_FLOAT_EQ(rect.width, 1040);
  EXPECT_FLOAT_EQ(rect.y, 1710);
  EXPECT_FLOAT_EQ(rect.height, 200);
  bar.transform().setLocalScale({0.5f, 0.5f, 1});  // about the pivot at the top centre
  // The canvas scale and the bar's own multiply: 1040 x 0.5 x 0.5 = 260 and 200 x 0.5 x 0.5 = 50.
  // The pivot stays put, so the top is at 1910 x 0.5 = 955 and the centre at 540 x 0.5 = 270.
  const kg::Rect screen = r.screenRect();
  EXPECT_FLOAT_EQ(screen.width, 260);
  EXPECT_FLOAT_EQ(screen.height, 50);
  EXPECT_FLOAT_EQ(screen.center().x, 270);
  EXPECT_FLOAT_EQ(screen.y + screen.height, 955);
}

}  // namespace
