// A one-line text the player types.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"

namespace kg {

class Input;
class Text;

/// Gains focus on a click and loses it on "return", on a press elsewhere or when switched off,
/// which ends the edit (onEndEdit with the text). While focused the event system hands it each
/// frame's typed text (appended up to `characterLimit` characters, 0 = no limit) and the
/// "backspace" key (removes the last character). Every change is reported to onValueChanged.
/// `textComponent` and `placeholderComponent` are optional relative paths of child Texts: the
/// first shows the text, the second shows `placeholder` and is active only while the text is empty.
class InputField : public Selectable {
 public:
  int characterLimit = 0;
  std::string placeholder;
  std::string textComponent;
  std::string placeholderComponent;
  BindingList onValueChanged;
  BindingList onEndEdit;

  const std::string& text() const { return text_; }
  /// Sets the text (cut to the limit); a change is reported.
  void setText(std::string text);
  void setTextWithoutNotify(std::string text);
  void addValueChangedListener(std::function<void(const std::string&)> fn) { changed_.push_back(std::move(fn)); }
  void addEndEditListener(std::function<void(const std::string&)> fn) { ended_.push_back(std::move(fn)); }

  bool isFocused() const { return focused_; }
  void focus();
  /// Ends the edit if focused: loses focus and reports onEndEdit.
  void endEdit();
  /// This frame's typed text and editing keys; the event system calls it while focused.
  void processKeyboard(const Input& input);

  void resolveReferences() override;
  void onStart() override;
  void onDisable() override { endEdit(); }

 protected:
  void pointerClick() override { focus(); }
  void deselected() override { endEdit(); }

 private:
  void set(std::string text, bool notify);
  void showText();

  std::string text_;
  bool focused_ = false;
  Text* textShown_ = nullptr;
  Text* placeholderShown_ = nullptr;
  std::vector<std::function<void(const std::string&)>> changed_;
  std::vector<std::function<void(const std::string&)>> ended_;
};

}  // namespace kg
