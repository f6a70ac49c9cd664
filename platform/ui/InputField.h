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
///
/// Text is UTF-8: bytes that are not well-formed UTF-8 never enter it (they are dropped), and
/// the limit counts characters. While the text still equals `defaultText` (a name the game
/// filled in), the first typed text replaces it and a backspace clears it. The shown Text is
/// clipped to its rectangle; while focused it shows its end, with a blinking caret after it.
class InputField : public Selectable {
 public:
  int characterLimit = 0;
  std::string defaultText;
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
  /// The Text that shows the field's text (nullptr when the field has none).
  const Text* shownText() const { return textShown_; }
  /// The caret is drawn now: focused, and in the lit half of its blink (real time).
  bool caretVisible() const;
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
  bool replaceOnType_ = false;  // focused on the untouched default text
  float focusedAt_ = 0;         // real time of the focus, the caret's blink starts there
  Text* textShown_ = nullptr;
  Text* placeholderShown_ = nullptr;
  std::vector<std::function<void(const std::string&)>> changed_;
  std::vector<std::function<void(const std::string&)>> ended_;
};

}  // namespace kg
