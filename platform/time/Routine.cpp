/*
 * Suspends and resumes coroutines on behalf of a task. A wait records in the task what to wait for
 * and which coroutine to resume; a nested routine shares its parent's task, so a wait deep inside
 * parks the whole chain. When the child ends, control passes straight back to the parent.
 */
#include "platform/time/Routine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/time/RoutineTask.h"

namespace kg {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    // Emptying the source leaves one owner, so the frame is destroyed once.
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

namespace detail {

namespace {

// Negative waits count as 0, so a wake time never lies before the task's current time.
double waitLength(float seconds) {
  assert(!std::isnan(seconds) && "routine wait is NaN");
  if (std::isnan(seconds)) {
    logWarning("Routines: a wait of NaN seconds ends at the next pass");
    return 0.0;
  }
  return std::max(0.0, static_cast<double>(seconds));
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void WaitAwaiter::await_suspend(Routine::Handle self) {
  RoutineTask* task = self.promise().task;
  assert(task != nullptr && "a routine can only wait once Routines::start runs it");
  // Inside nested routines this is the innermost one, not the routine that was started.
  task->resumePoint = self;
  std::visit(Overloaded{
                 [&](const WaitSeconds& w) {
                   task->wait = WaitKind::GameTime;
                   // At game time 12, a wait of 1.5 wakes at 13.5.
                   task->wakeAt = task->gameNow + waitLength(w.seconds);
                 },
                 [&](const WaitRealSeconds& w) {
                   task->wait = WaitKind::RealTime;
                   task->wakeAt = task->realNow + waitLength(w.seconds);
                 },
                 [&](const WaitEndOfFrame&) { task->wait = WaitKind::EndOfFrame; },
                 [&](const WaitNextFrame&) {
                   task->wait = WaitKind::NextFrame;
                   task->waitFrame = task->framesClosed;
                 },
                 [&](WaitUntil& w) {
                   assert(w.condition && "WaitUntil without a condition");
                   task->wait = WaitKind::Until;
                   task->condition = std::move(w.condition);
                 },
             },
             request);
}

std::coroutine_handle<> NestedAwaiter::await_suspend(Routine::Handle parent) noexcept {
  // Set before the child runs, because its first wait reads the task.
  child.promise().task = parent.promise().task;
  child.promise().continuation = parent;
  return child;
}

void NestedAwaiter::await_resume() const {
  // Rethrows the child's failure in the parent, at the point where it awaited.
  if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

std::coroutine_handle<> FinalAwaiter::await_suspend(Routine::Handle self) noexcept {
  if (self.promise().continuation) return self.promise().continuation;
  // An outermost routine has no parent, so control returns to whoever resumed it.
  return std::noop_coroutine();
}

}  // namespace detail
}  // namespace kg
