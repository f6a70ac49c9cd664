#include "platform/ui/InputField.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Utf8.h"

namespace kg {

namespace {

Text* childText(const GameObject& owner, const std::string& path, const char* what) {
  if (path.empty()) return nullptr;
  GameObject* obj = owner.findChild(path);
  Text* t = obj ? obj->getComponent<Text>() : nullptr;
  if (!t) throw SceneError("InputField on '" + owner.path() + "': no " + what + " Text at '" + path + "'");
  return t;
}

// Typed text without control characters (a pasted line break, a tab).
std::string printable(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20u && u != 0x7Fu) out.push_back(c);
  }
  return out;
}

}  // namespace

void InputField::setText(std::string text) { set(std::move(text), true); }
void InputField::setTextWithoutNotify(std::string text) { set(std::move(text), false); }

void InputField::set(std::string text, bool notify) {
  if (characterLimit > 0) text = std::string(utf8::prefix(text, static_cast<std::size_t>(characterLimit)));
  if (text == text_) return;
  text_ = std::move(text);
  showText();
  if (!notify) return;
  onValueChanged.call(*this, "onValueChanged", Value{text_});
  for (std::size_t i = 0; i < changed_.size(); ++i) changed_[i](text_);
}

void InputField::focus() {
  if (focused_ || !isInteractable()) return;
  focused_ = true;
  EventSystem* es = EventSystem::current(scene());
  if (es && es->selectedObject() != &gameObject()) es->setSelectedObject(&gameObject());
}

void InputField::endEdit() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.call(*this, "onEndEdit", Value{text_});
  for (std::size_t i = 0; i < ended_.size(); ++i) ended_[i](text_);
}

void InputField::processKeyboard(const Input& input) {
  if (!focused_) return;
  std::string typed = printable(input.typedText());
  if (!typed.empty()) {
    if (characterLimit > 0) {
      const std::size_t have = utf8::length(text_);
      const std::size_t room = have >= static_cast<std::size_t>(characterLimit) ? 0 : characterLimit - have;
      typed = std::string(utf8::prefix(typed, room));
    }
    if (!typed.empty()) setText(text_ + typed);
  }
  if (input.keyPressed("backspace") && !text_.empty()) {
    std::string shorter = text_;
    utf8::popBack(shorter);
    setText(std::move(shorter));
  }
  if (input.keyPressed("return") || input.keyPressed("keypad-enter")) endEdit();
}

void InputField::resolveReferences() {
  textShown_ = childText(gameObject(), textComponent, "text");
  placeholderShown_ = childText(gameObject(), placeholderComponent, "placeholder");
  onValueChanged.resolve(*this, "onValueChanged", Value{std::string()});
  onEndEdit.resolve(*this, "onEndEdit", Value{std::string()});
  showText();
}

void InputField::onStart() {
  Selectable::onStart();
  set(text_, false);  // the limit may have been read after the text
  showText();
}

void InputField::showText() {
  if (textShown_) textShown_->text = text_;
  if (placeholderShown_) {
    placeholderShown_->text = placeholder;
    placeholderShown_->gameObject().setActive(text_.empty());
  }
}

}  // namespace kg
