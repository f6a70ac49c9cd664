/*
 * Holds the edited text and its focus state, and mirrors both into the child Texts. Text changes
 * go through set(), which cleans, limits, shows and then reports them. focus() opens an edit,
 * processKeyboard() feeds it, and endEdit() closes it, whether called for Return, a lost selection
 * or disabling. resolveReferences() must run before the child Texts can show anything.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Clock.h"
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
    // Bytes from 0x80 up pass, so multi-byte UTF-8 characters stay whole.
    if (u >= 0x20u && u != 0x7Fu) out.push_back(c);
  }
  return out;
}

}  // namespace

void InputField::setText(std::string text) { set(std::move(text), true); }
void InputField::setTextWithoutNotify(std::string text) { set(std::move(text), false); }

void InputField::set(std::string text, bool notify) {
  if (!utf8::valid(text)) text = utf8::sanitized(text);
  if (characterLimit > 0) text = std::string(utf8::prefix(text, static_cast<std::size_t>(characterLimit)));
  // Compared after cleaning and cutting, so input that leaves the same text reports no change.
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
  // Decided once per edit, so a player who types the default text again does not lose it at the
  // next key.
  replaceOnType_ = !defaultText.empty() && text_ == defaultText;
  focusedAt_ = scene().clock().realtimeSinceStartup();
  showText();
  // Selecting this object deselects the previous one, which ends the edit of another field. After
  // a pointer press it is already selected.
  EventSystem* es = EventSystem::current(scene());
  if (es && es->selectedObject() != &gameObject()) es->setSelectedObject(&gameObject());
}

void InputField::endEdit() {
  if (!focused_) return;
  // Cleared before the callbacks, so a nested endEdit() returns at once and each edit is reported
  // once.
  focused_ = false;
  replaceOnType_ = false;
  showText();
  onEndEdit.call(*this, "onEndEdit", Value{text_});
  for (std::size_t i = 0; i < ended_.size(); ++i) ended_[i](text_);
}

void InputField::processKeyboard(const Input& input) {
  if (!focused_) return;
  std::string typed = printable(utf8::sanitized(input.typedText()));
  if (!typed.empty()) {
    const std::string base = replaceOnType_ ? std::string() : text_;
    replaceOnType_ = false;
    if (characterLimit > 0) {
      const std::size_t have = utf8::length(base);
      const std::size_t room = have >= static_cast<std::size_t>(characterLimit) ? 0 : characterLimit - have;
      // With a limit of 10 and 8 characters present, typing 5 keeps the first 2.
      typed = std::string(utf8::prefix(typed, room));
    }
    if (!typed.empty() || base.empty()) setText(base + typed);
  }
  // Typed text has already cleared replaceOnType_, so a backspace in the same frame removes one
  // character instead of everything.
  if (input.keyPressed("backspace") && replaceOnType_) {
    replaceOnType_ = false;
    setText(std::string());
  } else if (input.keyPressed("backspace") && !text_.empty()) {
    std::string shorter = text_;
    utf8::popBack(shorter);
    setText(std::move(shorter));
  }
  // Handled last, so characters typed in the same frame are part of the text that onEndEdit
  // reports.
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
  // set() returns early when the text is unchanged, so the child Texts are refreshed here
  // regardless.
  showText();
}

bool InputField::caretVisible() const {
  if (!focused_ || !isActiveAndEnabled()) return false;
  constexpr float kBlinkPeriod = 1.0f, kLitPart = 0.6f;
  const float t = scene().clock().realtimeSinceStartup() - focusedAt_;
  // The caret is lit for the first 0.6 s of each second since focus: at 2.3 s it shows, at 2.7 s
  // it does not.
  return std::fmod(std::max(t, 0.0f), kBlinkPeriod) < kLitPart * kBlinkPeriod;
}

void InputField::showText() {
  if (textShown_) {
    textShown_->text = text_;
    textShown_->clip = true;
    textShown_->showEnd = focused_;
  }
  if (placeholderShown_) {
    placeholderShown_->text = placeholder;
    // Depends on the text alone, so a focused but empty field still shows its placeholder.
    placeholderShown_->gameObject().setActive(text_.empty());
  }
}

}  // namespace kg
