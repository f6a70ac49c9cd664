/*
 * Describes the interface components to the registry so that scene entries can fill them by name.
 * Plain fields are registered through member pointers or accessors; colours, enums, borders and
 * binding lists are read by configure callbacks from the same JSON entry. Such a callback first
 * rejects unknown keys and then calls the read helpers. An absent key leaves the component's
 * present value alone, and a malformed one throws std::runtime_error.
 */
#include "platform/ui/UiTypes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/scene/Registry.h"
#include "platform/ui/Widgets.h"

namespace kg {

using nlohmann::json;

namespace {

// Keys of an entry that are neither the type, a registered field nor one of `own` are mistakes.
void onlyKnownKeys(const Component& c, const json& entry, std::initializer_list<std::string_view> own) {
  // Without type info, just "type" and the names in own pass. A key newly read by a configure
  // callback must also be added to that callback's list, or entries using it fail here.
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || (c.typeInfo() && c.typeInfo()->findField(key))) continue;
    if (std::find(own.begin(), own.end(), key) != own.end()) continue;
    throw std::runtime_error("has no field '" + key + "'");
  }
}

// Alpha defaults to 1, so [1, 0, 0] gives (1, 0, 0, 1). The size is tested before the reads below,
// which touch v[3] only when four numbers are there.
Vec4 readColor(const json& v, const std::string& key) {
  const bool ok = v.is_array() && (v.size() == 3 || v.size() == 4) &&
                  std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); });
  if (!ok) throw std::runtime_error("'" + key + "' must be [r, g, b] or [r, g, b, a] from 0 to 1, got " + v.dump());
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
}

// Looks the text up in names, matching case exactly. Callers pass the member's current value as
// fallback, so an absent key keeps the component's default; a present key that is not a text or
// not in the list throws.
template <class E>
E readEnum(const json& entry, const char* key, std::initializer_list<std::pair<const char*, E>> names, E fallback) {
  if (!entry.contains(key)) return fallback;
  const json& v = entry.at(key);
  for (const auto& [name, value] : names)
    if (v.is_string() && v.get<std::string>() == name) return value;
  std::string all;
  for (const auto& [name, value] : names) all += std::string(all.empty() ? "" : ", ") + name;
  throw std::runtime_error("'" + std::string(key) + "' must be one of " + all + ", got " + v.dump());
}

// Picks the type held by the Value from how the JSON is written: 2 becomes an int, 2.0 a float.
// The integer test has to come before is_number, which is true for integers as well. Null, lists
// and objects throw.
Value readArgument(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  throw std::runtime_error("a binding argument must be a number, true/false or a text, got " + j.dump());
}

// Appends to list in the order of the entry, and does nothing when the key is absent. A binding is
// added after its own checks pass; if a later one throws, the earlier ones are already in the
// list.
void readBindings(const json& entry, const char* key, BindingList& list) {
  if (!entry.contains(key)) return;
  const json& all = entry.at(key);
  if (!all.is_array()) throw std::runtime_error("'" + std::string(key) + "' must be a list of bindings");
  for (const json& b : all) {
    if (!b.is_object()) throw std::runtime_error("a binding of '" + std::string(key) + "' must be an object");
    // Catches misspelt optional settings: without this, "arguments" in place of "argument" would
    // be dropped silently.
    for (auto it = b.begin(); it != b.end(); ++it) {
      const std::string& k = it.key();
      if (k != "target" && k != "component" && k != "operation" && k != "argument")
        throw std::runtime_error("a binding of '" + std::string(key) + "' has no setting '" + k + "'");
    }
    Binding binding;
    // Pairs each required name with the member it fills, so the three share one check. The pointer
    // out leads into the local binding, which is moved into the list after the loop.
    for (auto [name, out] : {std::pair{"target", &binding.target}, std::pair{"component", &binding.component},
                             std::pair{"operation", &binding.operation}}) {
      // The order matters: at() throws on a missing name and get<std::string>() on another type,
      // so each test guards the next.
      if (!b.contains(name) || !b.at(name).is_string() || b.at(name).get<std::string>().empty())
        throw std::runtime_error("a binding of '" + std::string(key) + "' needs a \"" + name + "\" text: " + b.dump());
      *out = b.at(name).get<std::string>();
    }
    if (b.contains("argument")) binding.argument = readArgument(b.at("argument"));
    list.bindings.push_back(std::move(binding));
  }
}

void readGraphic(Graphic& g, const json& entry) {
  if (entry.contains("color")) g.color = readColor(entry.at("color"), "color");
}

// Changes just the states named in the entry. With {"pressed": [1, 0, 0]} the pressed tint becomes
// opaque red and the other three keep what they had.
void readColors(Selectable& s, const json& entry) {
  if (!entry.contains("colors")) return;
  const json& c = entry.at("colors");
  if (!c.is_object()) throw std::runtime_error("'colors' must map states to colours");
  for (auto it = c.begin(); it != c.end(); ++it) {
    // Maps the key to the member to overwrite; null marks an unknown state and is tested before
    // anything is written through it.
    Vec4* slot = it.key() == "normal"     ? &s.colors.normal
                 : it.key() == "pressed"  ? &s.colors.pressed
                 : it.key() == "selected" ? &s.colors.selected
                 : it.key() == "disabled" ? &s.colors.disabled
                                          : nullptr;
    if (!slot) throw std::runtime_error("'colors' has no state '" + it.key() + "'");
    *slot = readColor(it.value(), "colors." + it.key());
  }
}

// A field backed by a getter and a setter (the setter does not report: loading is not a change).
template <class T, class F, class Get, class Set>
void property(TypeBuilder<T>& b, const std::string& name, Get get, Set set) {
  // Stores closures over the two member function pointers. The casts to T hold as long as the
  // field is used on a component of type T. F is the type held in the Value: a getter's result is
  // converted to an F, and std::get throws if the Value holds another type. Assigning by name
  // replaces an earlier entry, so registering again adds no duplicate.
  b.info().fields[name] = FieldInfo{detail::kindFor<F>(), false,
                                    [get](const Component* c) { return Value(F((static_cast<const T*>(c)->*get)())); },
                                    [set](Component* c, const Value& v) { (static_cast<T*>(c)->*set)(std::get<F>(v)); }};
}

// A field declared in a base class of T.
template <class T, class Base, class F>
void baseField(TypeBuilder<T>& b, const std::string& name, F Base::*member) {
  // A pointer to an inherited member has the base class in its type: &Button::interactable is a
  // bool Selectable::*. The cast turns it into a bool Button::*, the form that matches a builder
  // for T.
  b.field(name, static_cast<F T::*>(member));
}

}  // namespace

void registerUiTypes() {
  registerType<Canvas>("Canvas")
      .field("referenceWidth", &Canvas::referenceWidth)
      .field("referenceHeight", &Canvas::referenceHeight)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  registerType<EventSystem>("EventSystem");

  {
    auto b = registerType<Text>("Text");
    baseField(b, "raycastTarget", &Graphic::raycastTarget);
    b.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .field("charWidthEm", &Text::charWidthEm)
        .field("clip", &Text::clip)
        .configure([](Text& t, const json& e) {
          // These two are not registered as fields, so they have to be named here to be accepted.
          onlyKnownKeys(t, e, {"color", "alignment"});
          readGraphic(t, e);
          using A = TextAlignment;
          t.alignment = readEnum<A>(e, "alignment",
                                    {{"upperLeft", A::UpperLeft}, {"upperCenter", A::UpperCenter},
                                     {"upperRight", A::UpperRight}, {"middleLeft", A::MiddleLeft},
                                     {"middleCenter", A::MiddleCenter}, {"middleRight", A::MiddleRight},
                                     {"lowerLeft", A::LowerLeft}, {"lowerCenter", A::LowerCenter},
                                     {"lowerRight", A::LowerRight}},
                                    t.alignment);
        });
  }
  {
    auto b = registerType<Image>("Image");
    baseField(b, "raycastTarget", &Graphic::raycastTarget);
    b.field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect)
        .field("borderScale", &Image::borderScale)
        .configure([](Image& img, const json& e) {
          onlyKnownKeys(img, e, {"color", "imageType", "fillMethod", "border"});
          readGraphic(img, e);
          if (e.contains("border")) {
            const json& v = e.at("border");
            // Elements are compared with 0 only once is_number has passed, so a text or null fails
            // the check without being compared.
            const bool ok = v.is_array() && v.size() == 4 &&
                            std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number() && n >= 0; });
            if (!ok) throw std::runtime_error("'border' must be [left, bottom, right, top] in pixels, got " + v.dump());
            img.border = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
          }
          img.type = readEnum<ImageType>(
              e, "imageType", {{"simple", ImageType::Simple}, {"sliced", ImageType::Sliced}, {"filled", ImageType::Filled}},
              img.type);
          img.fillMethod = readEnum<FillMethod>(e, "fillMethod",
                                                {{"horizontal", FillMethod::Horizontal},
                                                 {"vertical", FillMethod::Vertical},
                                                 {"radial360", FillMethod::Radial360}},
                                                img.fillMethod);
        });
  }
  {
    auto b = registerType<RawImage>("RawImage");
    baseField(b, "raycastTarget", &Graphic::raycastTarget);
    b.field("texture", &RawImage::texture)
        .field("textureHandle", &RawImage::textureHandle)
        .configure([](RawImage& img, const json& e) {
          onlyKnownKeys(img, e, {"color", "uvRect"});
          readGraphic(img, e);
          if (e.contains("uvRect")) {
            // Borrows the list check; with three numbers the last one, the height, becomes 1.
            const Vec4 r = readColor(e.at("uvRect"), "uvRect");  // four numbers, like a colour
            img.uvRect = {r.x, r.y, r.z, r.w};
          }
        });
  }
  registerType<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  registerType<LayoutElement>("LayoutElement")
      .field("ignoreLayout", &LayoutElement::ignoreLayout)
      .field("minWidth", &LayoutElement::minWidth)
      .field("minHeight", &LayoutElement::minHeight)
      .field("preferredWidth", &LayoutElement::preferredWidth)
      .field("preferredHeight", &LayoutElement::preferredHeight)
      .field("flexibleWidth", &LayoutElement::flexibleWidth)
      .field("flexibleHeight", &LayoutElement::flexibleHeight)
      .field("layoutPriority", &LayoutElement::layoutPriority);

  {
    auto b = registerType<Button>("Button");
    baseField(b, "interactable", &Selectable::interactable);
    // The operation runs the same method as a pointer click, including its isInteractable check.
    b.op("click", &Button::click).configure([](Button& btn, const json& e) {
      onlyKnownKeys(btn, e, {"colors", "onClick"});
      readColors(btn, e);
      readBindings(e, "onClick", btn.onClick);
    });
  }
  {
    auto b = registerType<Toggle>("Toggle");
    baseField(b, "interactable", &Selectable::interactable);
    // The value is private, so it goes through accessors. Before resolveReferences has run, the
    // setter stores the value without switching off others of the group, so loading one toggle
    // does not change another.
    property<Toggle, bool>(b, "isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify);
    b.field("group", &Toggle::group)
        .field("allowSwitchOff", &Toggle::allowSwitchOff)
        .field("graphic", &Toggle::graphic)
        .op("setIsOn", &Toggle::setIsOn)
        .configure([](Toggle& t, const json& e) {
          onlyKnownKeys(t, e, {"colors", "onValueChanged"});
          readColors(t, e);
          readBindings(e, "onValueChanged", t.onValueChanged);
        });
  }
  {
    auto b = registerType<Slider>("Slider");
    baseField(b, "interactable", &Selectable::interactable);
    // Unlike the setValue operation below, setting this field does not call the bindings or
    // listeners.
    property<Slider, float>(b, "value", &Slider::value, &Slider::setValueWithoutNotify);
    b.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .op("setValue", &Slider::setValue)
        .configure([](Slider& s, const json& e) {
          onlyKnownKeys(s, e, {"colors", "onValueChanged"});
          readColors(s, e);
          readBindings(e, "onValueChanged", s.onValueChanged);
        });
  }
  {
    auto b = registerType<InputField>("InputField");
    baseField(b, "interactable", &Selectable::interactable);
    property<InputField, std::string>(b, "text", &InputField::text, &InputField::setTextWithoutNotify);
    b.field("characterLimit", &InputField::characterLimit)
        .field("placeholder", &InputField::placeholder)
        .field("defaultText", &InputField::defaultText)
        .field("textComponent", &InputField::textComponent)
        .field("placeholderComponent", &InputField::placeholderComponent)
        .op("setText", &InputField::setText)
        .op("focus", &InputField::focus)
        .op("endEdit", &InputField::endEdit)
        .configure([](InputField& f, const json& e) {
          onlyKnownKeys(f, e, {"colors", "onValueChanged", "onEndEdit"});
          readColors(f, e);
          readBindings(e, "onValueChanged", f.onValueChanged);
          readBindings(e, "onEndEdit", f.onEndEdit);
        });
  }
}

}  // namespace kg
