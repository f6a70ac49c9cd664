// Resumable routines: code that waits for game time, real time, a frame boundary or a
// condition, written as a C++20 coroutine:
//   Routine throwAfterAim() { co_await WaitSeconds{1.0f}; throwTheBall(); }
// A Routine does nothing until it is handed to Routines::start, which runs and keeps it.
// Parameters are copied into the routine; a lambda's captures are not, so a capturing lambda
// must outlive the routine it starts (or pass what it needs as parameters).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <variant>

namespace kg {

/// Waits this many game seconds (frozen while the time scale is 0). Counted from the time the
/// routine resumed at; after a WaitSeconds that is the moment it ended, not the frame that
/// noticed, so chained waits keep their length at any frame rate. WaitRealSeconds likewise.
struct WaitSeconds {
  float seconds;
};
/// Waits this many real seconds: the interface clock, which runs while paused.
struct WaitRealSeconds {
  float seconds;
};
/// Resumes at the end of this frame, after rendering (Routines::endOfFrame).
struct WaitEndOfFrame {};
/// Resumes at the next frame's routine pass.
struct WaitNextFrame {};
/// Resumes at the first routine pass at which `condition` holds; checked once per pass,
/// starting with the next one.
struct WaitUntil {
  std::function<bool()> condition;
};

using RoutineId = std::uint64_t;

class Clock;

namespace detail {
struct RoutineTask;
}

/// The return type of a routine. Owns the suspended coroutine until Routines takes it; a
/// routine may also `co_await` another Routine, which runs in its place until it ends.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// False for a default-constructed or moved-from Routine.
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  friend class Routines;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle release() { return std::exchange(handle_, {}); }

  Handle handle_;
};

namespace detail {

using WaitRequest =
    std::variant<WaitSeconds, WaitRealSeconds, WaitEndOfFrame, WaitNextFrame, WaitUntil>;

/// Suspends the routine and tells its task what it waits for.
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle self);
  void await_resume() const noexcept {}
};

/// Runs a nested routine in place of the one that awaits it; rethrows what escaped it.
struct NestedAwaiter {
  Routine::Handle child;
  bool await_ready() const noexcept { return !child || child.done(); }
  std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
  void await_resume() const;
};

/// At the end of a nested routine, goes back to the routine that awaited it.
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(Routine::Handle self) noexcept;
  void await_resume() const noexcept {}
};

}  // namespace detail

struct Routine::promise_type {
  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() const noexcept { return {}; }
  detail::FinalAwaiter final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  detail::WaitAwaiter await_transform(WaitSeconds wait) { return {wait}; }
  detail::WaitAwaiter await_transform(WaitRealSeconds wait) { return {wait}; }
  detail::WaitAwaiter await_transform(WaitEndOfFrame wait) { return {wait}; }
  detail::WaitAwaiter await_transform(WaitNextFrame wait) { return {wait}; }
  detail::WaitAwaiter await_transform(WaitUntil wait) { return {std::move(wait)}; }
  /// The child stays owned by the awaited Routine temporary, which outlives the wait.
  detail::NestedAwaiter await_transform(Routine&& child) { return {child.handle_}; }

  detail::RoutineTask* task = nullptr;   // the running routine this frame belongs to
  std::coroutine_handle<> continuation;  // the routine that awaits this one, if nested
  std::exception_ptr error;              // what escaped the body, rethrown to the caller
};

/// The scheduler of resumable routines: starts them, resumes each when its wait is over and
/// stops them by id or by owner. Game and real time are handed in by the frame loop.
class Routines {
 public:
  /// `clock` (not owned; must outlive this) gives "now" for routines started outside a pass.
  /// Without one, "now" is the time given to the last advance().
  explicit Routines(const Clock* clock = nullptr);
  /// Destroys every routine still waiting, with its locals and nested routines.
  ~Routines();
  Routines(Routines&& other) noexcept;
  Routines& operator=(Routines&& other) noexcept;
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  /// Starts `r` for `owner` (a key, never dereferenced): runs it at once up to its first wait,
  /// like a call, then keeps it. An exception that escapes the routine propagates from here.
  RoutineId start(const void* owner, Routine r);
  /// Stops a routine; it will not resume. Safe from inside a routine, itself included (it then
  /// ends at its next wait), and for a routine that has already ended.
  void stop(RoutineId id);
  void stopAll(const void* owner);
  bool isRunning(RoutineId id) const;
  std::size_t runningCount() const;

  /// Resumes, in the order they were started, the routines whose wait is over at game time
  /// `now` and real time `realNow` (seconds). Each resumes at most once per pass; a routine
  /// started during the pass waits for the next one. Exceptions from a routine propagate.
  void advance(float now, float realNow);
  /// Resumes the routines waiting for the end of the frame, then closes the frame: call it once
  /// per frame, after rendering. WaitNextFrame counts frames closed here.
  void endOfFrame();

 private:
  using TaskMap = std::map<RoutineId, std::unique_ptr<detail::RoutineTask>>;

  enum class Pass { None, Advance, EndOfFrame };

  double gameTimeNow() const;
  double realTimeNow() const;
  void resume(detail::RoutineTask& task);
  bool isDue(detail::RoutineTask& task);
  void destroy(TaskMap::iterator it);
  void destroyAll();

  const Clock* clock_;
  TaskMap tasks_;
  RoutineId nextId_ = 1;
  std::uint64_t framesClosed_ = 0;  // endOfFrame() calls so far
  Pass pass_ = Pass::None;
  double passTime_ = 0.0;      // game time given to the running advance(), or to the last one
  double passRealTime_ = 0.0;  // real time likewise
};

}  // namespace kg
