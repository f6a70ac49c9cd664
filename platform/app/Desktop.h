// What the game asks of the system around it: opening an address (the store page) and quitting.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kg {

class EventLog;

class Desktop {
 public:
  /// Hands an address to the system; false when it was refused.
  using Opener = std::function<bool(const std::string&)>;

  explicit Desktop(EventLog* events = nullptr) : events_(events) {}

  /// Asks the system to open `url` with its own handler (a browser, a store). Only an address
  /// with a scheme ("https:", "market:") and no spaces or control characters is handed on, and
  /// never through a shell. Every request is written to the event log ("openUrl"). Without an
  /// opener (headless runs) the request is only logged. True when it was handed on.
  bool openUrl(const std::string& url);
  /// The opener of the window: SDL_OpenURL.
  static Opener systemOpener();
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  /// Ends the application after the current frame.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  /// An address the system may be given: a scheme of letters, digits, "+", "-" or "." after
  /// a letter, a colon, then at least one printable character that is not a space.
  static bool isOpenableAddress(std::string_view url);

 private:
  EventLog* events_;
  Opener opener_;
  bool quit_ = false;
};

}  // namespace kg
