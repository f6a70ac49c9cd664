// Timed input from a file: pointer presses, swipes, taps on interface elements, keys, typed
// text and calls of the game's named operations, for tests, demos and bug reports.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kg {

class Input;
class Scene;
class Component;

/// A bad script line, or a line that cannot run; the message starts with "script line N".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptEvent {
  enum class Kind { Down, Move, Up, Swipe, Tap, Key, Text, Call, KeyDown, KeyUp, PadButton, PadAxis };
  int line = 0;
  float time = 0;  // real seconds since start
  Kind kind = Kind::Down;
  Vec2 from{0.0f}, to{0.0f};
  float duration = 0;
  std::string text;      // tap path, key name, typed text, operation name
  std::string argument;  // call argument (may be empty)
  float value = 0;       // pad: 1 or 0 for a button, -1..1 for an axis
};

/// Parses a script; throws ScriptError naming the first bad line.
std::vector<ScriptEvent> parseScript(const std::string& text);

/// The largest script file read (bytes).
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
/// Reads a script file: only a regular file of at most kMaxScriptBytes. Throws ScriptError
/// naming the file and why it cannot be used (missing, a directory, a device or pipe, too large).
std::string readScriptFile(const std::string& path);
/// Whether a key name is one the window can deliver: SDL's name in lower case with '-' for
/// spaces ("escape", "return", "left-shift", "a").
bool isKeyName(std::string_view name);

class ScriptRunner {
 public:
  /// Where `call` lines go: the component whose operations a button binding would call.
  using CallTarget = std::function<Component*()>;

  ScriptRunner(std::vector<ScriptEvent> events, Input& input) : events_(std::move(events)), input_(&input) {}

  /// Feeds the input of everything due at real time `now` (before the frame reads its input).
  /// Throws ScriptError for a line that cannot run (an unknown operation or element).
  void feed(float now, Scene& scene, const CallTarget& callTarget);
  bool finished() const { return next_ >= events_.size() && active_.empty(); }

 private:
  struct Active {
    const ScriptEvent* event;
    int framesLeft;  // taps and keys: release on a later frame
  };
  void start(const ScriptEvent& e, Scene& scene, const CallTarget& callTarget);

  std::vector<ScriptEvent> events_;
  Input* input_;
  std::size_t next_ = 0;
  std::vector<Active> active_;
};

}  // namespace kg
