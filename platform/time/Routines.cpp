/*
 * Keeps each started coroutine in a map ordered by id and resumes it when its wait is over.
 * start() runs a routine up to its first wait; from then on advance() asks isDue() whether it may
 * go on, and endOfFrame() picks those waiting for the end of the frame. All three go through
 * resume(), which destroys the routine once it has finished or been stopped. A running routine may
 * start or stop others, so the loops find their place again by id after each step.
 */
#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/time/Clock.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineTask.h"
#include "platform/time/TimeTolerance.h"

namespace kg {

using detail::RoutineTask;
using detail::WaitKind;

Routines::Routines(const Clock* clock) : clock_(clock) {}

Routines::~Routines() { destroyAll(); }

Routines::Routines(Routines&& other) noexcept
    : clock_(other.clock_),
      tasks_(std::move(other.tasks_)),
      nextId_(other.nextId_),
      framesClosed_(other.framesClosed_),
      passTime_(other.passTime_),
      passRealTime_(other.passRealTime_) {
  assert(other.pass_ == Pass::None && "Routines moved during its own pass");
  other.tasks_.clear();
}

Routines& Routines::operator=(Routines&& other) noexcept {
  assert(pass_ == Pass::None && other.pass_ == Pass::None && "Routines moved during a pass");
  if (this != &other) {
    // The old routines must go first: a task holds a bare coroutine handle, so overwriting the map
    // would free the records but leak the frames.
    destroyAll();
    clock_ = other.clock_;
    tasks_ = std::move(other.tasks_);
    other.tasks_.clear();
    nextId_ = other.nextId_;
    framesClosed_ = other.framesClosed_;
    passTime_ = other.passTime_;
    passRealTime_ = other.passRealTime_;
  }
  return *this;
}

// Inside advance() this is the time of the pass, so a routine started by another one begins there;
// during endOfFrame() and between passes the clock answers, if there is one.
double Routines::gameTimeNow() const {
  if (pass_ != Pass::Advance && clock_ != nullptr) return clock_->time();
  return passTime_;
}

double Routines::realTimeNow() const {
  if (pass_ != Pass::Advance && clock_ != nullptr) return clock_->realtimeSinceStartup();
  return passRealTime_;
}

void Routines::destroy(TaskMap::iterator it) {
  // Out of the map first: the frame's locals may call back into stop() or start().
  auto node = tasks_.extract(it);
  node.mapped()->root.destroy();
}

void Routines::destroyAll() {
  // Takes the first entry afresh each round, because destroying a frame can run code that adds or
  // removes routines.
  while (!tasks_.empty()) {
    assert(!tasks_.begin()->second->executing && "Routines destroyed from inside a routine");
    destroy(tasks_.begin());
  }
}

RoutineId Routines::start(const void* owner, Routine r) {
  assert(r.valid() && "Routines::start given an empty Routine");
  // Ids begin at 1, so 0 never names a routine and stop(0) does nothing.
  if (!r.valid()) return 0;
  auto owned = std::make_unique<RoutineTask>();
  RoutineTask& task = *owned;
  task.id = nextId_++;
  task.owner = owner;
  task.root = r.release();
  task.root.promise().task = &task;
  task.resumePoint = task.root;
  task.gameNow = gameTimeNow();
  task.realNow = realTimeNow();
  // Registered before it runs, so that stop() and isRunning() can find it during its first
  // stretch.
  tasks_.emplace(task.id, std::move(owned));
  // Copied before resume(), which may already destroy the task; the id returned can belong to a
  // routine that has ended.
  const RoutineId id = task.id;
  resume(task);
  return id;
}

void Routines::resume(RoutineTask& task) {
  task.wait = WaitKind::None;
  task.condition = nullptr;
  task.framesClosed = framesClosed_;
  task.executing = true;
  task.resumePoint.resume();  // never throws: what escapes the body is kept in the promise
  task.executing = false;
  // An escaped exception also brings the routine to its end, so done() covers that case. The error
  // is copied out before destroy(), because the promise that holds it dies with the frame.
  if (task.root.done() || task.stopped) {
    const std::exception_ptr error = task.root.promise().error;
    destroy(tasks_.find(task.id));
    if (error) std::rethrow_exception(error);
  }
}

bool Routines::isDue(RoutineTask& task) {
  switch (task.wait) {
    case WaitKind::GameTime:
      // For a wait ending at 1.5 and a pass at 1.52, gameNow becomes 1.5, so a following wait of
      // 0.5 ends at 2.0 and not at 2.02.
      if (task.wakeAt > passTime_ + kDueTolerance) return false;
      // The routine goes on from the moment its wait ended, so chained waits keep their
      // length at any frame rate.
      task.gameNow = task.wakeAt;
      task.realNow = passRealTime_;
      return true;
    case WaitKind::RealTime:
      if (task.wakeAt > passRealTime_ + kDueTolerance) return false;
      task.gameNow = passTime_;
      task.realNow = task.wakeAt;
      return true;
    case WaitKind::NextFrame:
      if (framesClosed_ <= task.waitFrame) return false;
      break;
    case WaitKind::Until: {
      // An empty condition counts as met.
      if (!task.condition) break;
      // While the condition runs, stop() may only mark the task, since destroying it would destroy
      // the function being called. The destructor clears the flag on a throw as well.
      struct Executing {
        bool& flag;
        ~Executing() { flag = false; }
      } executing{task.executing};
      task.executing = true;
      if (!task.condition()) return false;
      break;
    }
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  task.gameNow = passTime_;
  task.realNow = passRealTime_;
  return true;
}

void Routines::advance(float now, float realNow) {
  assert(pass_ == Pass::None && "Routines::advance called from inside a routine pass");
  struct EndPass {
    Pass& pass;
    ~EndPass() { pass = Pass::None; }
  } endPass{pass_};
  pass_ = Pass::Advance;
  passTime_ = now;
  passRealTime_ = realNow;
  // Routines started during the pass get larger ids and wait for the next pass.
  const RoutineId last = nextId_ - 1;
  for (auto it = tasks_.begin(); it != tasks_.end() && it->first <= last;) {
    const RoutineId id = it->first;
    RoutineTask& task = *it->second;
    // A routine whose condition stopped it and then threw is still in the map; it is not asked
    // again, only destroyed below.
    const bool due = !task.stopped && isDue(task);
    if (task.stopped) {
      destroy(tasks_.find(id));  // stopped from inside its own WaitUntil condition
    } else if (due) {
      resume(task);
    }
    // The task, and its neighbours, may be gone by now, so the walk goes on from the copied id:
    // after 4 comes the smallest id above 4.
    it = tasks_.upper_bound(id);
  }
}

void Routines::endOfFrame() {
  assert(pass_ == Pass::None && "Routines::endOfFrame called from inside a routine pass");
  struct CloseFrame {
    Routines& routines;
    ~CloseFrame() {
      routines.pass_ = Pass::None;
      // Counted after the loop, also on a throw: a WaitNextFrame begun during this pass sees the
      // count rise and is due at the next advance().
      ++routines.framesClosed_;
    }
  } closeFrame{*this};
  pass_ = Pass::EndOfFrame;
  const RoutineId last = nextId_ - 1;
  for (auto it = tasks_.begin(); it != tasks_.end() && it->first <= last;) {
    const RoutineId id = it->first;
    RoutineTask& task = *it->second;
    if (task.wait == WaitKind::EndOfFrame && !task.stopped) {
      task.gameNow = gameTimeNow();
      task.realNow = realTimeNow();
      resume(task);
    }
    it = tasks_.upper_bound(id);
  }
}

void Routines::stop(RoutineId id) {
  const auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  // An executing frame is on the call stack and cannot be destroyed here; resume() or advance()
  // does it once control returns.
  if (it->second->executing) {
    it->second->stopped = true;
  } else {
    destroy(it);
  }
}

void Routines::stopAll(const void* owner) {
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    const RoutineId id = it->first;
    if (it->second->owner == owner) {
      if (it->second->executing) {
        it->second->stopped = true;
      } else {
        destroy(it);
      }
    }
    it = tasks_.upper_bound(id);
  }
}

bool Routines::isRunning(RoutineId id) const {
  const auto it = tasks_.find(id);
  return it != tasks_.end() && !it->second->stopped;
}

std::size_t Routines::runningCount() const {
  return static_cast<std::size_t>(std::count_if(
      tasks_.begin(), tasks_.end(), [](const auto& item) { return !item.second->stopped; }));
}

}  // namespace kg
