// A record of what happened in a run (screens shown, sounds played, timers fired, ...),
// written into the state file so tests and bug reports can see the order of events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kg {

struct LoggedEvent {
  float time = 0;    // real seconds since start
  std::string kind;  // "screen", "sound", "timer", "term", "analytics", ...
  std::string text;
};

/// Bounded: keeps the newest `capacity` events so a long session cannot grow without limit.
class EventLog {
 public:
  explicit EventLog(std::size_t capacity = 20000) : capacity_(capacity) {}
  /// The clock the entries are stamped with; the application points it at real time.
  void setTimeSource(const float* realTime) { time_ = realTime; }
  void add(std::string_view kind, std::string_view text);
  const std::vector<LoggedEvent>& events() const { return events_; }
  std::vector<LoggedEvent> ofKind(std::string_view kind) const;
  std::size_t dropped() const { return dropped_; }
  void clear() { events_.clear(); dropped_ = 0; }

 private:
  std::size_t capacity_;
  std::vector<LoggedEvent> events_;
  std::size_t dropped_ = 0;
  const float* time_ = nullptr;
};

}  // namespace kg
