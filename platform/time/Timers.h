// Named timers: calls that run later, once or repeating, keyed by an owner and a name so they
// can be cancelled by name. The scene layer binds the names to its named operations.
//
// How the timers behave:
// - Delays count game time. While the time scale is 0 game time stands still, so a call with a
//   positive delay waits out the pause.
// - A call never runs inside the code that scheduled it. A delay of 0 runs at the next timer
//   pass: this frame's, if it was scheduled before the pass; the running one, right after the
//   current call returns, if it was scheduled from a timer call. This holds while paused too.
// - "Now" inside a timer call is the time the call was due, not the end of the frame, so a call
//   that schedules the next one keeps its rhythm at any frame rate. Outside a pass, "now" is the
//   clock's game time (or, without a clock, the time of the last pass).
// - A repeating call is due again one period after it was due (the lateness is carried, not
//   lost). If it falls due several times within one long frame it runs each time, in order with
//   the other calls, so repeated animation steps last the same at 30, 60 or 144 frames a second.
//   A period of 0 or less runs once per pass.
// - A call may schedule or cancel any timer, itself included; cancelling a repeating call from
//   inside itself ends it. Cancel by name removes every pending call of that owner and name,
//   delay-0 calls included.
// - One pass runs at most kMaxCallsPerPass calls; a chain of delay-0 calls that keeps
//   scheduling itself is cut there with a warning and continues at the next pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kg {

class Clock;

class Timers {
 public:
  using Callback = std::function<void()>;

  /// Most calls one advance() runs before it stops with a warning.
  static constexpr int kMaxCallsPerPass = 10000;

  /// `clock` (not owned; must outlive the timers) gives "now" for calls scheduled outside a
  /// pass. Without one, "now" is the time given to the last advance().
  explicit Timers(const Clock* clock = nullptr) : clock_(clock) {}

  /// Runs `cb` once when game time reaches now + `delay` seconds (a negative delay counts as 0).
  /// `owner` is only a key, never dereferenced.
  void schedule(const void* owner, std::string name, float delay, Callback cb);
  /// Runs `cb` at now + `delay`, then every `period` game seconds after the time it was due.
  void scheduleRepeating(const void* owner, std::string name, float delay, float period,
                         Callback cb);
  /// Removes every pending call of that owner and name; a repeating call running now ends.
  void cancel(const void* owner, std::string_view name);
  /// Removes every pending call of `owner`.
  void cancelAll(const void* owner);
  /// Whether a call of that owner and name will still run (a repeating call that is running
  /// counts; a one-shot call that is running does not).
  bool isPending(const void* owner, std::string_view name) const;
  bool isPending(const void* owner) const;
  /// Runs every call due at or before game time `now`, in order of due time; ties run in the
  /// order they were scheduled. Not re-entrant: a timer call must not call advance().
  void advance(float now);
  /// Calls that will still run, a running repeating call included.
  std::size_t pendingCount() const;

  /// Called after each fired call with its name and due time (for the event log); may be empty.
  std::function<void(const std::string& name, float dueTime)> onFired;

 private:
  struct Key {
    double due;           // game seconds
    std::uint64_t order;  // scheduling order, breaks ties
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    const void* owner;
    std::string name;
    bool repeating;
    float period;
    Callback cb;
    std::uint64_t firstPass;  // a period <= 0 call waits for the pass after the one it ran in
  };
  using Queue = std::map<Key, Entry>;

  double now() const;
  void add(const void* owner, std::string name, float delay, bool repeating, float period,
           Callback cb);
  Queue::iterator nextDue(double limit);
  bool runningMatches(const void* owner, const std::string_view* name) const;

  const Clock* clock_;
  Queue queue_;
  std::uint64_t nextOrder_ = 0;
  std::uint64_t pass_ = 0;     // passes run so far
  double lastPassTime_ = 0.0;  // "now" between passes when there is no clock
  // The call that is running, if any: it lives outside the queue while it runs.
  const Entry* running_ = nullptr;
  double runningDue_ = 0.0;
  bool runningCancelled_ = false;
};

}  // namespace kg
