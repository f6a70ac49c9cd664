/*
 * Reads a script, parses it into events sorted by time, and plays them into Input as the frame
 * loop calls feed. An event passes from the sorted list through start, which acts at once or
 * leaves an entry in active_ (pressed, to be released later) or waiting_ (a tap whose element is
 * hidden). Both lists hold pointers to the events, so events_ must not change while entries are
 * pending. Bad lines throw ScriptError with their line number, some while parsing and some only
 * when the event starts, since elements and operations depend on the scene.
 */
#include "platform/app/ScriptRunner.h"

#include <SDL_keyboard.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"

namespace kg {

namespace {

std::string lineError(int line, const std::string& what) { return "script line " + std::to_string(line) + ": " + what; }

// Text of the script quoted in a message, cut so that one long line cannot flood the log.
constexpr std::size_t kQuotedChars = 80;
// Steps back from byte 80 while it is a continuation byte: a two-byte character at bytes 79 and 80
// is dropped whole, leaving 79 bytes. The full size follows the cut text.
std::string quoted(const std::string& text) {
  if (text.size() <= kQuotedChars) return "'" + text + "'";
  std::size_t cut = kQuotedChars;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return "'" + text.substr(0, cut) + "...' (" + std::to_string(text.size()) + " bytes)";
}

// Takes the whole word or throws, so "12px" is refused, as are "inf" and "nan". Negative values
// pass; callers that cannot use them check for themselves.
float number(const std::string& word, int line, const char* what) {
  float v = 0;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || p != word.data() + word.size() || !std::isfinite(v)) {
    throw ScriptError(lineError(line, std::string(what) + " must be a number, got " + quoted(word)));
  }
  return v;
}

// Strips '\r' as well, so scripts with CRLF line ends parse the same. A line of blanks alone comes
// back empty.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool isKeyName(std::string_view name) {
  if (name.empty()) return false;
  // The window's names are SDL's in lower case with '-' for spaces; "-" alone is the minus key.
  std::string sdlName(name);
  // "left-shift" is looked up as "left shift".
  if (sdlName.size() > 1) std::replace(sdlName.begin(), sdlName.end(), '-', ' ');
  return SDL_GetKeyFromName(sdlName.c_str()) != SDLK_UNKNOWN;
}

std::string readScriptFile(const std::string& path) {
  // Builds the exception and leaves the throwing to the caller, so each failure reads `throw
  // fail(...)` and names the path.
  auto fail = [&](const std::string& why) { return ScriptError("cannot read script " + path + ": " + why); };
  // O_NONBLOCK: opening a pipe with no writer must not wait; the checks below refuse it anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw fail(std::strerror(errno));
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) throw fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw fail("it is a directory");
  if (!S_ISREG(st.st_mode)) throw fail("it is not a regular file");
  // Turns away an oversized file before any of it is read. A file of exactly kMaxScriptBytes is
  // accepted; the shift by 20 turns bytes into MiB.
  if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes)
    throw fail("it is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal arrived before any data did; nothing was lost, so read again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fail(std::strerror(errno));
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // The file may grow while it is read: the limit holds for what is read, not what was stat'ed.
    if (text.size() > kMaxScriptBytes)
      throw fail("it is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
  }
  return text;
}

std::vector<ScriptEvent> parseScript(const std::string& text) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Counts blank and comment lines too, so the numbers in messages match the file.
    ++lineNo;
    const std::string line = trim(raw);
    // '#' starts a comment only at the front of a line; further along it is part of the arguments.
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    std::string timeWord, name;
    words >> timeWord >> name;
    if (name.empty()) throw ScriptError(lineError(lineNo, "expected 'SECONDS EVENT ARGUMENTS', got " + quoted(line)));
    ScriptEvent e;
    e.line = lineNo;
    e.time = number(timeWord, lineNo, "the time");
    if (e.time < 0) throw ScriptError(lineError(lineNo, "the time must not be negative"));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    // Demands an exact count, so a surplus word is an error and is not silently dropped.
    auto need = [&](std::size_t n, const char* form) {
      if (args.size() != n) throw ScriptError(lineError(lineNo, quoted(name) + " takes " + form));
    };
    // Cuts from the line itself, because splitting into words would lose the spacing: "1.5 text a
    // b" gives "a  b" with both spaces. The search starts behind the time word, which begins the
    // trimmed line.
    auto restOfLine = [&] {
      // Everything after the event name, spaces kept.
      const auto at = line.find(name, timeWord.size()) + name.size();
      return at < line.size() ? trim(line.substr(at)) : std::string{};
    };
    if (name == "down" || name == "move" || name == "up") {
      need(2, "X Y");
      e.kind = name == "down" ? ScriptEvent::Kind::Down : name == "move" ? ScriptEvent::Kind::Move : ScriptEvent::Kind::Up;
      e.from = e.to = {number(args[0], lineNo, "X"), number(args[1], lineNo, "Y")};
    } else if (name == "swipe") {
      need(5, "X1 Y1 X2 Y2 DURATION");
      e.kind = ScriptEvent::Kind::Swipe;
      e.from = {number(args[0], lineNo, "X1"), number(args[1], lineNo, "Y1")};
      e.to = {number(args[2], lineNo, "X2"), number(args[3], lineNo, "Y2")};
      e.duration = number(args[4], lineNo, "DURATION");
      if (e.duration < 0) throw ScriptError(lineError(lineNo, "DURATION must not be negative"));
    } else if (name == "tap") {
      need(1, "PATH");
      e.kind = ScriptEvent::Kind::Tap;
      e.text = args[0];
    } else if (name == "key") {
      need(1, "NAME");
      e.kind = ScriptEvent::Kind::Key;
      e.text = args[0];
      // Lower case is the form used for key names from here on; the message below still quotes the
      // word as written.
      std::transform(e.text.begin(), e.text.end(), e.text.begin(), [](unsigned char c) { return std::tolower(c); });
      if (!isKeyName(e.text)) throw ScriptError(lineError(lineNo, "unknown key " + quoted(args[0])));
    } else if (name == "text") {
      e.kind = ScriptEvent::Kind::Text;
      e.text = restOfLine();
      if (e.text.empty()) throw ScriptError(lineError(lineNo, "'text' takes the STRING to type"));
    } else if (name == "call") {
      if (args.empty() || args.size() > 2) throw ScriptError(lineError(lineNo, "'call' takes OPERATION [ARGUMENT]"));
      e.kind = ScriptEvent::Kind::Call;
      e.text = args[0];
      if (args.size() == 2) e.argument = args[1];
    } else if (name == "keydown" || name == "keyup") {
      // A key held from one line to another (a "key" line presses and lets go at once).
      need(1, "NAME");
      e.kind = name == "keydown" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
      e.text = args[0];
      std::transform(e.text.begin(), e.text.end(), e.text.begin(), [](unsigned char c) { return std::tolower(c); });
    } else if (name == "pad") {
      need(2, "BUTTON|AXIS VALUE");
      std::string part = args[0];
      std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
      e.value = number(args[1], lineNo, "VALUE");
      // The lists of Input decide what a name is, and with it which values are allowed: two exact
      // states for a button, a range for an axis.
      const auto& buttons = Input::padButtons();
      const auto& axes = Input::padAxes();
      if (std::find(buttons.begin(), buttons.end(), part) != buttons.end()) {
        if (e.value != 0.0f && e.value != 1.0f) throw ScriptError(lineError(lineNo, "a pad button's VALUE is 1 (down) or 0 (up)"));
        e.kind = ScriptEvent::Kind::PadButton;
      } else if (std::find(axes.begin(), axes.end(), part) != axes.end()) {
        if (e.value < -1.0f || e.value > 1.0f) throw ScriptError(lineError(lineNo, "a pad axis's VALUE is from -1 to 1"));
        e.kind = ScriptEvent::Kind::PadAxis;
      } else {
        throw ScriptError(lineError(lineNo, "unknown pad button or axis '" + args[0] + "'"));
      }
      // The prefix keeps pad names apart from keyboard names, since start passes pad buttons
      // through the same keyDown and keyUp.
      e.text = "pad-" + part;
    } else {
      throw ScriptError(lineError(lineNo, "unknown event " + quoted(name)));
    }
    out.push_back(std::move(e));
  }
  // feed stops at the first event not yet due, so the list must be in time order. The sort is
  // stable: a "down" and an "up" with the same time stay in the order they were written.
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return out;
}

// Presses the centre of the element and returns true, or returns false while it or a parent is
// inactive, which lets the caller try again later. A path that finds nothing, or something without
// a RectTransform, throws at once instead of waiting.
bool ScriptRunner::tryTap(const ScriptEvent& e, Scene& scene) {
  GameObject* obj = scene.tryFind(e.text);
  if (!obj) throw ScriptError(lineError(e.line, "no element at " + quoted(e.text)));
  RectTransform* rt = obj->rectTransform();
  if (!rt) throw ScriptError(lineError(e.line, quoted(e.text) + " is not an interface element"));
  if (!obj->activeInHierarchy()) return false;
  input_->pointerDown(rt->screenRect().center());
  // 0 frames left: the next feed counts it down to -1 and releases the pointer, so the press lasts
  // one frame.
  active_.push_back({&e, 0});
  return true;
}

// Carries out one event that is due. Swipes, taps and keys only press here and leave their release
// to later feeds; the other kinds are finished on return.
void ScriptRunner::start(const ScriptEvent& e, Scene& scene, const CallTarget& callTarget) {
  switch (e.kind) {
    case ScriptEvent::Kind::Down: input_->pointerDown(e.from); break;
    case ScriptEvent::Kind::Move: input_->pointerMove(e.from); break;
    case ScriptEvent::Kind::Up: input_->pointerUp(e.from); break;
    case ScriptEvent::Kind::Swipe:
      input_->pointerDown(e.from);
      active_.push_back({&e, 0});
      break;
    case ScriptEvent::Kind::Tap:
      // The wait is counted from the time on the script line, not from this frame.
      if (!tryTap(e, scene)) waiting_.push_back({&e, e.time + kTapWait});
      break;
    case ScriptEvent::Kind::Key:
      input_->keyDown(e.text);
      active_.push_back({&e, 0});
      break;
    case ScriptEvent::Kind::Text: input_->typeText(e.text); break;
    case ScriptEvent::Kind::KeyDown: input_->keyDown(e.text); break;
    case ScriptEvent::Kind::KeyUp: input_->keyUp(e.text); break;
    case ScriptEvent::Kind::PadButton:
      if (e.value != 0.0f) {
        input_->keyDown(e.text);
      } else {
        input_->keyUp(e.text);
      }
      break;
    case ScriptEvent::Kind::PadAxis: input_->setAxis(e.text, e.value); break;
    case ScriptEvent::Kind::Call: {
      Component* target = callTarget ? callTarget() : nullptr;
      // Checked at the call, because the target belongs to the scene now on display.
      if (!target || !target->typeInfo()) throw ScriptError(lineError(e.line, "nothing to call " + quoted(e.text) + " on in this scene"));
      const OperationInfo* op = target->typeInfo()->findOperation(e.text);
      if (!op) throw ScriptError(lineError(e.line, "unknown operation " + quoted(e.text)));
      Value arg;
      try {
        arg = e.argument.empty() ? Value{} : parseValue(op->argument, e.argument);
        // Thrown inside the try on purpose: the handler below adds the line and the operation
        // name, just as for text that parseValue rejects.
        if (op->argument != ValueKind::None && e.argument.empty()) throw std::invalid_argument("needs an argument");
      } catch (const std::invalid_argument& ex) {
        throw ScriptError(lineError(e.line, "operation " + quoted(e.text) + ": " + ex.what()));
      }
      // Outside the try, so an exception from the operation itself is not reported as a bad
      // argument.
      op->call(*target, arg);
      break;
    }
  }
}

// Call once a frame with a `now` that does not go back. Old gestures are served before new events
// start, so a press made in this call is not released until the next one.
void ScriptRunner::feed(float now, Scene& scene, const CallTarget& callTarget) {
  // Gestures under way first: swipes move every frame and end at their time; taps and keys
  // release one frame after they were pressed.
  for (auto it = active_.begin(); it != active_.end();) {
    const ScriptEvent& e = *it->event;
    bool done = false;
    if (e.kind == ScriptEvent::Kind::Swipe) {
      // A swipe of 0.5 s starting at 2 s is at t = 0.5, halfway, when `now` is 2.25. A duration of
      // 0 ends on the feed after the press. Time runs from the script line, so a swipe held back
      // behind a call has less of it left.
      const float t = e.duration > 0 ? (now - e.time) / e.duration : 1.0f;
      if (t >= 1.0f) {
        input_->pointerMove(e.to);
        input_->pointerUp(e.to);
        done = true;
      } else {
        input_->pointerMove(e.from + (e.to - e.from) * std::max(0.0f, t));
      }
    } else if (--it->framesLeft < 0) {
      if (e.kind == ScriptEvent::Kind::Tap) {
        // Lets go wherever the pointer is now, which may have moved since the press.
        input_->pointerUp(input_->pointerPosition());
      } else {
        input_->keyUp(e.text);
      }
      done = true;
    }
    // erase returns the entry after the removed one, so the loop header does not advance.
    it = done ? active_.erase(it) : it + 1;
  }
  // Taps waiting for their element: at most one press a frame, in their order.
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    // Looked up again for each waiting tap, because a successful tryTap below adds to active_ and
    // must hold off the rest. A tap held off this way can still run out of time.
    const bool pressing = std::any_of(active_.begin(), active_.end(), [](const Active& a) {
      return a.event->kind == ScriptEvent::Kind::Tap;
    });
    if (!pressing && tryTap(*it->event, scene)) {
      it = waiting_.erase(it);
    } else if (now > it->until) {
      // Only a log line: a tap on an element that stays hidden does not end the script, unlike one
      // on a path that does not exist.
      logInfo(lineError(it->event->line, quoted(it->event->text) + " was not shown; tap dropped"));
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  // The small tolerance absorbs rounding in the summed frame times: an event at 0.5 still starts
  // when `now` is 0.4999995.
  while (next_ < events_.size() && events_[next_].time <= now + 1e-6f) {
    // A call waits, and what comes after it with it, until its target has started: a slow load
    // must not hand the controller an operation before it has found its parts.
    if (events_[next_].kind == ScriptEvent::Kind::Call) {
      // A missing target does not wait: it goes on to start, which throws.
      const Component* target = callTarget ? callTarget() : nullptr;
      if (target && !target->hasStarted()) break;
    }
    start(events_[next_], scene, callTarget);
    // Moves on only after start returns, so a throw leaves next_ at the failing event.
    ++next_;
  }
}

}  // namespace kg
