/*
 * Drives the interface layer from pointer and key input through to its effects. Most tests build
 * scene text in JSON, load it, step frames and send input at screen positions taken from the
 * laid-out rects. Controls then call operations on a probe component through the bindings in that
 * text, and the tests read the probe and the controls back. Component types must be registered
 * before a scene is loaded, and a frame must run before positions or bindings count. The last
 * tests build objects by hand, or call a plain function, to check text measuring, border slicing
 * and group alpha.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/resources/SceneLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/Widgets.h"
#include "support/SceneFixture.h"

namespace {

// Stands in for the game's controller: records what the interface calls.
struct UiProbe : kg::Component {
  int hits = 0;
  // Sum of the addN arguments. The overlapping buttons add 1, 100, 1000 and 10000, so the change
  // in the sum tells which of them answered a tap.
  int total = 0;
  // Kept apart from the flag itself, so that a change made without notifying can be told from one
  // that called back with the same value.
  int flagCalls = 0;
  bool flag = false;
  // Starts true to agree with Spin1, which is on in the scene. Finding it false therefore proves
  // that a callback arrived.
  bool spin = true;
  // Holds the reported values in order, so a test can rule out repeated or missing notifications
  // as well as check the last value.
  std::vector<float> levels;
  std::vector<std::string> names;
  std::string ended;
  int endCount = 0;
  void hit() { ++hits; }
  void addN(int n) { total += n; }
  void setFlag(bool v) {
    flag = v;
    ++flagCalls;
  }
  void setSpin(bool v) { spin = v; }
  void setLevel(float v) { levels.push_back(v); }
  void setName(std::string v) { names.push_back(std::move(v)); }
  void endName(std::string v) {
    ended = std::move(v);
    ++endCount;
  }
};

// The strings given to op are the names that bindings use under "operation". SetUp runs this
// before each fixture test, so registering the same name again within one process has to work.
void registerProbe() {
  kg::registerType<UiProbe>("UiProbe")
      .op("hit", &UiProbe::hit)
      .op("addN", &UiProbe::addN)
      .op("setFlag", &UiProbe::setFlag)
      .op("setSpin", &UiProbe::setSpin)
      .op("setLevel", &UiProbe::setLevel)
      .op("setName", &UiProbe::setName)
      .op("endName", &UiProbe::endName);
}

// Builds one binding as JSON. The argument is pasted in as it stands: a number goes in bare, as in
// call("addN", "5"), while a string must bring its own quotes. Without an argument the key is left
// out altogether, and a toggle, slider or name field then passes its own current value.
std::string call(const std::string& op, const std::string& argument = "") {
  return R"({ "target": "Game", "component": "UiProbe", "operation": ")" + op + "\"" +
         (argument.empty() ? "" : ", \"argument\": " + argument) + " }";
}

// A 400 x 150 button placed from the canvas centre, calling `binding` when clicked.
std::string button(const std::string& name, int x, int y, const std::string& binding, const std::string& extra = "") {
  // The extra text lands directly before "onClick", so it must end with a comma, as the one for
  // "Off" does. The label is a child stretched over the whole button, which puts a Text between
  // the pointer and the Button in every tap at the centre.
  return R"({ "name": ")" + name + R"(", "rect": { "sizeDelta": [400, 150], "anchoredPosition": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(] },
      "components": [ { "type": "Image", "color": [0.2, 0.6, 1] }, { "type": "Button", )" + extra +
         R"("onClick": [ )" + binding + R"( ] } ],
      "children": [ { "name": "Label", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                      "components": [ { "type": "Text", "text": ")" + name + R"(", "fontSize": 60 } ] } ] })";
}

// Anchors on opposite corners of the parent with no extra size make an element fill its parent.
// There is no trailing comma, so whoever pastes this in adds one.
const char* kStretch = R"("rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] })";

// The canvas of a small game: a menu of buttons stacked on each other in interesting ways, and
// a settings screen with toggles, a slider and a name field. Designed at 1080 x 1920.
std::string menuScene(float match = 0.0f) {
  const std::string s = kStretch;
  // Later siblings lie on top of earlier ones, so the order of entries matters as much as their
  // positions: Shield and Glass must follow the buttons they cover. Settings comes after Menu and
  // fills the same area, but it has no graphic of its own, so menu buttons can still be pressed.
  // Its controls sit at -550 and lower to stay clear of the menu.
  return R"({ "objects": [
    { "name": "Game", "components": [ { "type": "UiProbe" } ] },
    { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas", "referenceWidth": 1080,
        "referenceHeight": 1920, "matchWidthOrHeight": )" + std::to_string(match) + R"( } ],
      "children": [
      { "name": "Menu", )" + s + R"(, "children": [
        )" + button("Play", 0, 700, call("hit")) + R"(,
        )" + button("Under", 0, 450, call("addN", "100")) + R"(,
        )" + button("Over", 0, 450, call("addN", "1")) + R"(,
        )" + button("Covered", 0, 200, call("addN", "1000")) + R"(,
        { "name": "Shield", "rect": { "sizeDelta": [400, 150], "anchoredPosition": [0, 200] },
          "components": [ { "type": "Image", "color": [0, 0, 0, 0.5] } ] },
        )" + button("Through", 0, -50, call("addN", "10000")) + R"(,
        { "name": "Glass", "rect": { "sizeDelta": [400, 150], "anchoredPosition": [0, -50] },
          "components": [ { "type": "Image" }, { "type": "CanvasGroup", "blocksRaycasts": false } ] },
        { "name": "Locked", )" + s + R"(, "components": [ { "type": "CanvasGroup", "interactable": false } ],
          "children": [ )" + button("Btn", -300, -300, call("addN", "7")) + R"( ] },
        { "name": "Hidden", )" + s + R"(, "active": false,
          "children": [ )" + button("Btn", 300, -300, call("addN", "7")) + R"( ] },
        )" + button("Off", 0, -300, call("addN", "7"), R"("interactable": false, )") + R"(
      ] },
      { "name": "Settings", )" + s + R"(, "children": [
        { "name": "Sound", "rect": { "sizeDelta": [150, 150], "anchoredPosition": [-300, -550] },
          "components": [ { "type": "Image" }, { "type": "Toggle", "isOn": false, "graphic": "Check",
              "onValueChanged": [ )" + call("setFlag") + ", " + call("addN", "5") + R"( ] } ],
          "children": [ { "name": "Check", )" + s + R"(, "components": [ { "type": "Image" } ] } ] },
        { "name": "Spin1", "rect": { "sizeDelta": [150, 150], "anchoredPosition": [0, -550] },
          "components": [ { "type": "Image" }, { "type": "Toggle", "isOn": true, "group": "spin",
              "onValueChanged": [ )" + call("setSpin") + R"( ] } ] },
        { "name": "Spin2", "rect": { "sizeDelta": [150, 150], "anchoredPosition": [300, -550] },
          "components": [ { "type": "Image" }, { "type": "Toggle", "isOn": false, "group": "spin" } ] },
        { "name": "Music", "rect": { "sizeDelta": [800, 60], "anchoredPosition": [0, -750] },
          "components": [ { "type": "Image" }, { "type": "Slider", "minValue": 10, "maxValue": 20, "value": 15,
              "fillRect": "Fill", "handleRect": "Area/Handle", "onValueChanged": [ )" + call("setLevel") + R"( ] } ],
          "children": [
            { "name": "Fill", )" + s + R"(, "components": [ { "type": "Image", "raycastTarget": false } ] },
            { "name": "Area", )" + s + R"(, "children": [
              { "name": "Handle", "rect": { "sizeDelta": [40, 80] }, "components": [ { "type": "Image" } ] } ] } ] },
        { "name": "Name", "rect": { "sizeDelta": [600, 100], "anchoredPosition": [0, -900] },
          "components": [ { "type": "Image" }, { "type": "InputField", "characterLimit": 5, "placeholder": "NAME",
              "textComponent": "Text", "placeholderComponent": "Placeholder",
              "onValueChanged": [ )" + call("setName") + R"( ], "onEndEdit": [ )" + call("endName") + R"( ] } ],
          "children": [ { "name": "Text", )" + s + R"(, "components": [ { "type": "Text" } ] },
                        { "name": "Placeholder", )" + s + R"(, "components": [ { "type": "Text" } ] } ] }
      ] } ] } ] })";
}

// Common ground for the interface tests. Call load first, since the lookups below need its scene.
// The gesture helpers run a frame after each input event, so a test can check the state as soon as
// they return.
class UiTest : public testing::Test {
 protected:
  void SetUp() override {
    kg::setLogLevel(kg::LogLevel::Error);
    kg::registerUiTypes();
    registerProbe();
  }
  // The default screen is half the reference size both ways, which gives a scale of 0.5: one
  // canvas unit is half a pixel.
  void load(const std::string& text, int width = 540, int height = 960) {
    f.services.screenWidth = width;
    f.services.screenHeight = height;
    kg::loadSceneText(text, "ui.json", f.scene);
    // Lays out the canvas once. Without this frame, centre would read rects that do not yet match
    // the screen size.
    f.frame();
  }
  // Paths start below the canvas. Inactive objects are found as well, which the test of hidden
  // controls relies on.
  kg::GameObject& at(const std::string& path) { return f.scene.find("Canvas/" + path); }
  // The result is in screen pixels, with y growing upwards, ready to be handed to the input calls.
  kg::Vec2 centre(const std::string& path) { return at(path).requireRectTransform().screenRect().center(); }
  // The press and the release fall in separate frames, so controls see a held pointer before it is
  // let go.
  void tap(kg::Vec2 p) {
    f.input.pointerDown(p);
    f.frame();
    f.input.pointerUp(p);
    f.frame();
  }
  void tap(const std::string& path) { tap(centre(path)); }
  void press(kg::Vec2 p) {
    f.input.pointerDown(p);
    f.frame();
  }
  // Moves the pointer whether or not it is down: between press and release this is a drag, after
  // release it only hovers.
  void drag(kg::Vec2 p) {
    f.input.pointerMove(p);
    f.frame();
  }
  void release(kg::Vec2 p) {
    f.input.pointerUp(p);
    f.frame();
  }
  void key(const char* name) {
    f.input.keyDown(name);
    f.frame();
    f.input.keyUp(name);
    f.frame();
  }
  void type(const char* text) {
    f.input.typeText(text);
    f.frame();
  }
  UiProbe& probe() { return f.scene.find("Game").requireComponent<UiProbe>(); }
  // Throws rather than dereference null, so a missing event system shows up as a failed test with
  // a message. The scene text names no event system, hence the lookup through the scene.
  kg::EventSystem& events() {
    kg::EventSystem* es = kg::EventSystem::current(f.scene);
    if (!es) throw std::logic_error("no event system");
    return *es;
  }
  // This really moves the pointer and runs a frame, so calling it in the middle of a press would
  // act as a drag.
  bool overInterface(kg::Vec2 p) {
    f.input.pointerMove(p);
    f.frame();
    return events().isPointerOverInterface();
  }

  // The test framework builds a new fixture object for each test, so no scene or probe state
  // carries over. Tests that need a new scene per table row create their own local one instead.
  kgtest::SceneFixture f;
};

using ButtonTest = UiTest;
using EventSystemTest = UiTest;
using ToggleTest = UiTest;
using SliderTest = UiTest;
using InputFieldTest = UiTest;
using CanvasTest = UiTest;

TEST_F(ButtonTest, PressAndReleaseOverItClicksOnce) {
  load(menuScene());
  const kg::Vec2 c = centre("Menu/Play");
  EXPECT_FLOAT_EQ(c.x, 270.0f);  // (540 + 0) x 0.5
  EXPECT_FLOAT_EQ(c.y, 830.0f);  // (960 + 700) x 0.5
  press(c);
  EXPECT_EQ(probe().hits, 0);  // a press alone does nothing
  EXPECT_TRUE(at("Menu/Play").requireComponent<kg::Button>().isPressed());
  // Holding the press for a further frame must not click either.
  f.frame();
  release(c);
  EXPECT_EQ(probe().hits, 1);  // the label on top of it does not take the press
  EXPECT_EQ(events().selectedObject(), &at("Menu/Play"));
  // Idle frames show that one release is used once and not handled again in later frames.
  for (int n = 0; n < 10; ++n) f.frame();
  EXPECT_EQ(probe().hits, 1);

  tap(c);  // press and release between two frames
  EXPECT_EQ(probe().hits, 2);
  EXPECT_TRUE(overInterface(c));
  EXPECT_FALSE(overInterface({10, 950}));  // the canvas itself shows nothing there
}

// Three gestures: down on the button and up elsewhere, down elsewhere and up on it, and out and
// back again. Only the start and end points decide. At this scale the button covers 170 to 370
// pixels across and 792.5 to 867.5 up, so the corner point is well outside it.
TEST_F(ButtonTest, ReleaseAwayFromThePressDoesNotClick) {
  load(menuScene());
  const kg::Vec2 c = centre("Menu/Play");
  const kg::Vec2 away{10, 950};
  press(c);
  drag(away);
  release(away);
  EXPECT_EQ(probe().hits, 0);
  press(away);
  drag(c);
  release(c);
  EXPECT_EQ(probe().hits, 0);  // it was not pressed on
  // The latest press landed on an empty spot, so nothing is left selected.
  EXPECT_EQ(events().selectedObject(), nullptr);
  press(c);
  drag(away);
  drag(c);
  release(c);
  EXPECT_EQ(probe().hits, 1);  // back over it before letting go
}

TEST_F(EventSystemTest, TheTopmostElementTakesThePress) {
  load(menuScene());
  struct Case {
    const char* tapped;
    int added;
  };
  const Case cases[] = {
      {"Menu/Over", 1},         // the later sibling, drawn over "Under"
      {"Menu/Covered", 0},      // a plain picture on top swallows it
      {"Menu/Through", 10000},  // a group that lets the pointer through
  };
  for (const Case& c : cases) {
    // The sum keeps growing over the loop, so only the difference belongs to this tap. For "Over"
    // a difference of 1 rather than 101 shows that "Under" did not answer too.
    const int before = probe().total;
    tap(c.tapped);
    EXPECT_EQ(probe().total - before, c.added) << c.tapped;
    EXPECT_TRUE(overInterface(centre(c.tapped))) << c.tapped;
  }
}

// The three buttons overlap at their edges: in units from the centre they span -500 to -100, -200
// to 200, and 100 to 500. Their centres at -300, 0 and 300 each lie in one button only, so a tap
// there tests just that one. A control that cannot be used still blocks the pointer, while an
// inactive one does not.
TEST_F(EventSystemTest, LockedHiddenAndDisabledControlsIgnoreThePress) {
  load(menuScene());
  struct Case {
    const char* tapped;
    bool over;  // still catches the pointer
  };
  const Case cases[] = {{"Menu/Locked/Btn", true}, {"Menu/Hidden/Btn", false}, {"Menu/Off", true}};
  for (const Case& c : cases) {
    tap(c.tapped);
    EXPECT_EQ(probe().total, 0) << c.tapped;
    EXPECT_EQ(overInterface(centre(c.tapped)), c.over) << c.tapped;
  }
  // The same controls answer once what held them back is gone.
  at("Menu/Locked").requireComponent<kg::CanvasGroup>().interactable = true;
  at("Menu/Hidden").setActive(true);
  at("Menu/Off").requireComponent<kg::Button>().interactable = true;
  for (const Case& c : cases) tap(c.tapped);
  // Three controls at 7 apiece. A higher sum would mean that the earlier, ignored taps had been
  // kept and delivered late.
  EXPECT_EQ(probe().total, 21);
}

TEST_F(ToggleTest, FlipsAndPassesItsValue) {
  load(menuScene());
  auto& sound = at("Settings/Sound").requireComponent<kg::Toggle>();
  auto& check = at("Settings/Sound/Check").requireComponent<kg::Image>();
  // The first frame has already matched the check mark to the "isOn": false in the scene.
  EXPECT_FALSE(check.enabled());
  tap("Settings/Sound");
  EXPECT_TRUE(sound.isOn());
  EXPECT_TRUE(probe().flag);
  EXPECT_EQ(probe().total, 5);  // the binding with its own argument
  EXPECT_TRUE(check.enabled());
  tap("Settings/Sound");
  EXPECT_FALSE(sound.isOn());
  EXPECT_FALSE(probe().flag);
  EXPECT_FALSE(check.enabled());
  EXPECT_EQ(probe().flagCalls, 2);
  // Changing the state silently still updates the check mark; only the bindings are skipped, so
  // the call count stays at 2.
  sound.setIsOnWithoutNotify(true);
  EXPECT_EQ(probe().flagCalls, 2);
  EXPECT_TRUE(check.enabled());
}

// Only Spin1 has a binding, so the probe shows what happened to Spin1 even when Spin2 is the one
// tapped.
TEST_F(ToggleTest, AGroupKeepsExactlyOneOn) {
  load(menuScene());
  auto& spin1 = at("Settings/Spin1").requireComponent<kg::Toggle>();
  auto& spin2 = at("Settings/Spin2").requireComponent<kg::Toggle>();
  tap("Settings/Spin2");
  EXPECT_TRUE(spin2.isOn());
  EXPECT_FALSE(spin1.isOn());
  EXPECT_FALSE(probe().spin);  // the one turned off reports it
  tap("Settings/Spin2");
  EXPECT_TRUE(spin2.isOn());  // clicking the one that is on leaves it on
  // Setting the state from code follows the same group rule as a click, and it notifies.
  spin1.setIsOn(true);
  EXPECT_FALSE(spin2.isOn());
  EXPECT_TRUE(probe().spin);
}

TEST_F(SliderTest, DraggingFollowsThePointerWithinTheRange) {
  load(menuScene());
  auto& slider = at("Settings/Music").requireComponent<kg::Slider>();
  auto& handle = at("Settings/Music/Area/Handle").requireRectTransform();
  EXPECT_FLOAT_EQ(slider.value(), 15.0f);
  // The handle's anchor holds the value as a fraction of the range: (15 - 10) / (20 - 10) = 0.5.
  EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.5f);
  // The track spans 800 units from x = 140: 400 pixels from x = 70 on this screen.
  const float y = centre("Settings/Music").y;
  // A press alone moves the value at once: (170 - 70) / 400 = 0.25 of the way from 10 to 20 gives
  // 12.5. Likewise 370 gives 0.75 and so 17.5, and positions past either end stop at 20 or 10.
  press({170, y});
  EXPECT_FLOAT_EQ(slider.value(), 12.5f);
  drag({370, y});
  EXPECT_FLOAT_EQ(slider.value(), 17.5f);
  drag({600, y});
  EXPECT_FLOAT_EQ(slider.value(), 20.0f);
  drag({0, y});
  release({0, y});
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  // One entry per change: neither the starting value nor the release at an unchanged position is
  // reported.
  EXPECT_EQ(probe().levels, (std::vector<float>{12.5f, 17.5f, 20.0f, 10.0f}));
  EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(at("Settings/Music/Fill").requireRectTransform().anchorMax.x, 0.0f);
  drag({300, y});  // released: no longer follows
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  // The range also holds for values set from code, and the silent setter adds no entry to the
  // levels.
  slider.setValueWithoutNotify(99.0f);
  EXPECT_FLOAT_EQ(slider.value(), 20.0f);
  EXPECT_EQ(probe().levels.size(), 4u);
}

TEST_F(InputFieldTest, FocusTypingBackspaceAndTheCharacterLimit) {
  load(menuScene());
  auto& field = at("Settings/Name").requireComponent<kg::InputField>();
  auto& shown = at("Settings/Name/Text").requireComponent<kg::Text>();
  EXPECT_TRUE(at("Settings/Name/Placeholder").activeSelf());
  EXPECT_EQ(at("Settings/Name/Placeholder").requireComponent<kg::Text>().text, "NAME");
  // Text typed without focus is dropped, not saved: it does not turn up once the field is tapped
  // below.
  type("abc");
  EXPECT_EQ(field.text(), "");  // not focused yet

  tap("Settings/Name");
  EXPECT_TRUE(field.isFocused());
  EXPECT_EQ(events().selectedObject(), &at("Settings/Name"));
  type("B\xC3\xB3");  // "Bó": three bytes, two characters
  EXPECT_EQ(field.text(), "B\xC3\xB3");
  EXPECT_EQ(shown.text, "B\xC3\xB3");
  EXPECT_FALSE(at("Settings/Name/Placeholder").activeSelf());
  // The limit counts characters, not bytes. Two of the five are used, so "bby" fits and "XYZ" is
  // cut off.
  type("bbyXYZ");
  EXPECT_EQ(field.text(), "B\xC3\xB3" "bby");  // five characters
  for (int n = 0; n < 3; ++n) key("backspace");
  EXPECT_EQ(field.text(), "B\xC3\xB3");
  key("backspace");
  EXPECT_EQ(field.text(), "B");  // both bytes of the accented letter go at once
  // Each change reports the whole text rather than the character typed, while the end callback
  // waits until editing stops.
  EXPECT_EQ(probe().names.back(), "B");
  EXPECT_EQ(probe().endCount, 0);
  key("return");
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(probe().ended, "B");
  type("q");
  EXPECT_EQ(field.text(), "B");

  tap("Settings/Name");
  // Focusing the field again keeps its text and adds to the end, so the result is "Bx".
  type("x");
  tap("Menu/Play");  // a press elsewhere ends the edit before the button is clicked
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(probe().ended, "Bx");
  // One end came from the return key and one from the press elsewhere.
  EXPECT_EQ(probe().endCount, 2);
  EXPECT_EQ(probe().hits, 1);
}

// Each row gives a screen, a match value and the expected scale and canvas size in units. On
// narrow screens match blends the two ratios: for 1080 x 2160 they are 1 and 1.125, so 0 gives 1,
// 1 gives 1.125 and 0.5 gives the square root of 1.125. Dividing the pixels by the scale gives the
// canvas size, as in 1080 / 1.125 = 960. On wider screens the height alone decides whatever the
// match, as in 1080 / 1920 = 0.5625.
TEST_F(CanvasTest, ScalesTheReferenceLayoutToTheScreen) {
  struct Case {
    int width, height;
    float match;
    float scale, canvasWidth, canvasHeight;
  };
  const Case cases[] = {
      {540, 960, 0.0f, 0.5f, 1080, 1920},   {1080, 1920, 0.0f, 1.0f, 1080, 1920},
      {1080, 2160, 0.0f, 1.0f, 1080, 2160}, {1080, 2160, 1.0f, 1.125f, 960, 1920},
      {1080, 2160, 0.5f, std::sqrt(1.125f), 1080 / std::sqrt(1.125f), 2160 / std::sqrt(1.125f)},
      // Wider than the layout: the height fits and the reference width is centred.
      {1920, 1080, 0.0f, 0.5625f, 1080, 1920}, {1280, 720, 0.5f, 0.375f, 1080, 1920},
      {1024, 1024, 0.5f, 1024.0f / 1920.0f, 1080, 1920}, {720, 960, 0.0f, 0.5f, 1080, 1920},
  };
  for (const Case& c : cases) {
    kgtest::SceneFixture g;
    g.services.screenWidth = c.width;
    g.services.screenHeight = c.height;
    kg::loadSceneText(menuScene(c.match), "ui.json", g.scene);
    g.frame();
    kg::GameObject& root = g.scene.find("Canvas");
    const auto& canvas = root.requireComponent<kg::Canvas>();
    const kg::Rect r = root.requireRectTransform().rect();
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match);
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f) << label;
    EXPECT_NEAR(r.width, c.canvasWidth, 0.01f) << label;
    EXPECT_NEAR(r.height, c.canvasHeight, 0.01f) << label;
    // The play button stays 700 units above the centre, whatever the screen.
    const kg::Vec2 play = g.scene.find("Canvas/Menu/Play").requireRectTransform().screenRect().center();
    // Canvas units here count from the screen's left edge, not from the edge of the canvas rect,
    // so x is half the screen width in units.
    const kg::Vec2 units = canvas.screenToCanvas(play);
    EXPECT_NEAR(units.x, c.width / c.scale / 2, 0.01f) << label;  // centred on the screen
    // The side margin left by centring. At 1920 x 1080 the screen is 3413.33 units wide, so the
    // rect starts at (3413.33 - 1080) / 2 = 1166.67. It is zero when the canvas is as wide as the
    // screen.
    EXPECT_NEAR(r.x, (c.width / c.scale - c.canvasWidth) / 2, 0.01f) << label;
    // Every corner of the layout is on the screen.
    const kg::Rect screen = root.requireRectTransform().screenRect();
    EXPECT_GE(screen.x, -0.01f) << label;
    EXPECT_LE(screen.x + screen.width, c.width + 0.01f) << label;
    EXPECT_LE(screen.y + screen.height, c.height + 0.01f) << label;
    EXPECT_NEAR(units.y, c.canvasHeight / 2 + 700, 0.01f) << label;
    EXPECT_NEAR(canvas.canvasToScreen(units).y, play.y, 0.01f) << label;
  }
}

// Nothing is reloaded: the next frame picks up the new size. The width still sets the scale, now
// 1, and the canvas grows to 2160 units high.
TEST_F(CanvasTest, FollowsAResizedScreen) {
  load(menuScene());
  f.services.screenWidth = 1080;
  f.services.screenHeight = 2160;
  f.frame();
  EXPECT_FLOAT_EQ(f.scene.find("Canvas").requireRectTransform().rect().height, 2160.0f);
  tap(kg::Vec2{540, 1080 + 700});  // where the play button now is
  EXPECT_EQ(probe().hits, 1);
}

// These bindings are well formed as text, so loading accepts them; they fail when the first frame
// resolves them against the scene and the registered operations. A click has no value of its own
// to pass, so addN without an argument is an error, and so is giving one to hit, which takes none.
TEST_F(UiTest, MalformedBindingsFailOnTheFirstFrameNamingWhatIsMissing) {
  struct Case {
    std::string binding;
    const char* named;
  };
  const Case cases[] = {
      {R"({ "target": "Nobody", "component": "UiProbe", "operation": "hit" })", "'Nobody'"},
      {R"({ "target": "Game", "component": "Ghost", "operation": "hit" })", "Ghost"},
      {call("fly"), "'fly'"},
      {call("addN", "\"many\""), "'many'"},
      {call("addN"), "needs an argument"},
      {call("hit", "3"), "'3'"},
  };
  for (const Case& c : cases) {
    kgtest::SceneFixture g;
    // On a screen that is not shown: the canvas checks every control of its tree.
    const std::string text = R"({ "objects": [ { "name": "Game", "components": [ { "type": "UiProbe" } ] },
        { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Pause", "active": false, "rect": {}, "children": [ )" +
                             button("Resume", 0, 0, c.binding) + " ] } ] } ] }";
    // Kept outside the try block, so an error already raised by loading fails the test instead of
    // passing for the expected one.
    kg::loadSceneText(text, "ui.json", g.scene);
    try {
      g.frame();
      // Reached only if the frame did not throw. It records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "accepted " << c.binding;
    } catch (const kg::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Canvas/Pause/Resume"), std::string::npos) << e.what();
    }
  }
}

// Mistakes visible in the component's own entry are caught while loading, with no frame run: an
// unknown key, an unknown word, a list of the wrong length, a binding without its component, and a
// negative border.
TEST_F(UiTest, UnknownSettingsAreLoadErrors) {
  const char* entries[] = {
      R"({ "type": "Text", "colour": [1, 1, 1] })",
      R"({ "type": "Text", "alignment": "middle" })",
      R"({ "type": "Image", "color": [1, 1] })",
      R"({ "type": "Button", "onClick": [ { "target": "Game", "operation": "hit" } ] })",
      R"({ "type": "Image", "imageType": "sliced", "border": [4, 4, 4] })",
      R"({ "type": "Image", "imageType": "sliced", "border": [4, -1, 4, 4] })",
  };
  for (const char* entry : entries) {
    kgtest::SceneFixture g;
    const std::string text =
        std::string(R"({ "objects": [ { "name": "Canvas", "rect": {}, "components": [ )") + entry + " ] } ] }";
    EXPECT_THROW(kg::loadSceneText(text, "ui.json", g.scene), kg::SceneError) << entry;
  }
}

TEST_F(UiTest, TextPreferredHeightCountsWrappedLines) {
  kg::GameObject& root = f.scene.createObject("Canvas", nullptr, true);
  // No Canvas component is present to size the root, so its rect and scale are set by hand.
  root.requireRectTransform().setRootRect({0, 0, 1080, 1920}, 1.0f);
  kg::GameObject& label = f.scene.createObject("Label", &root, true);
  // Characters count as 0.55 of the font size wide: 20 x 0.55 x 50 = 550.
  label.requireRectTransform().sizeDelta = {550, 100};  // 20 characters of a 50-unit font
  auto& t = label.addComponent<kg::Text>();
  t.fontSize = 50;
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {
      {"", 0},
      {"PLAY", 1},
      {"GAME\nOVER", 2},
      {"the quick brown fox jumps over", 2},                 // breaks after "fox" (19)
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs", 3},  // 45 letters cut across lines
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1},  // 20 characters, 40 bytes
  };
  for (const Case& c : cases) {
    t.text = c.text;
    EXPECT_EQ(t.lineCount(), c.lines) << c.text;
    // A line is 1.2 times the font size high, 60 units here, and empty text takes no height at
    // all.
    EXPECT_FLOAT_EQ(t.preferredHeight(), c.lines * 60.0f) << c.text;
  }
  t.wrap = false;
  t.text = "the quick brown fox jumps over";
  EXPECT_EQ(t.lineCount(), 1);
  // With wrapping off, the 30 characters measure 825 units, beyond the label's 550: the preferred
  // width is not cut to the rect.
  EXPECT_FLOAT_EQ(t.preferredWidth(), 30 * 0.55f * 50);
}

// The four lines are the start, the end of the first border, the start of the second border and
// the end, and they never run backwards. When the borders do not fit, both are scaled by the same
// factor: 15 units for borders of 10 and 20 gives 0.5, so they become 5 and 10 and meet at 5.
TEST(SliceLines, BordersKeepTheirSizeAndShrinkInProportionWhenTheyDoNotFit) {
  struct Case {
    float lo, hi, a, b;
    std::array<float, 4> lines;
  } cases[] = {
      {0, 100, 10, 20, {0, 10, 80, 100}},   // room to spare: the middle stretches
      {50, 80, 10, 20, {50, 60, 60, 80}},   // exactly room for both borders: no middle
      {0, 15, 10, 20, {0, 5, 5, 15}},       // too small: both borders shrink, one third each
      {0, 0, 10, 10, {0, 0, 0, 0}},         // nothing to draw
      {0, 40, -5, 0, {0, 0, 40, 40}},       // a negative border counts as none
  };
  for (const Case& c : cases) {
    const auto lines = kg::sliceLines(c.lo, c.hi, c.a, c.b);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(lines[k], c.lines[k]) << c.lo << ".." << c.hi << " line " << k;
  }
}

TEST_F(UiTest, GroupAlphaMultipliesDownTheTree) {
  kg::GameObject& screen = f.scene.createObject("Screen", nullptr, true);
  kg::GameObject& panel = f.scene.createObject("Panel", &screen, true);
  kg::GameObject& badge = f.scene.createObject("Badge", &panel, true);
  kg::GameObject& tooltip = f.scene.createObject("Tooltip", &panel, true);
  screen.addComponent<kg::CanvasGroup>().alpha = 0.5f;
  panel.addComponent<kg::CanvasGroup>().alpha = 0.5f;
  auto& own = tooltip.addComponent<kg::CanvasGroup>();
  own.alpha = 0.8f;
  own.ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(kg::effectiveAlpha(badge), 0.25f);
  EXPECT_FLOAT_EQ(kg::effectiveAlpha(tooltip), 0.8f);
  // A disabled group drops out of the product, which leaves just the screen's 0.5.
  panel.requireComponent<kg::CanvasGroup>().setEnabled(false);
  EXPECT_FLOAT_EQ(kg::effectiveAlpha(badge), 0.5f);
}

}  // namespace
