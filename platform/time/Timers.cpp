/*
 * Keeps pending calls in a map sorted by due time and then by scheduling order, and runs the due
 * ones from advance(). A call is taken out of the queue while it runs and put back with a new due
 * time if it repeats. Meanwhile running_, runningDue_ and runningCancelled_ stand for it, which is
 * why now(), the cancel methods and the pending queries look at them besides the queue.
 */
#include "platform/time/Timers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/time/Clock.h"
#include "platform/time/TimeTolerance.h"

namespace kg {

namespace {

double sanitisedDelay(float delay, const std::string& name) {
  assert(!std::isnan(delay) && "timer delay is NaN");
  // Due times are map keys, and a NaN among them would break the ordering the queue relies on.
  if (std::isnan(delay)) {
    logWarning("Timers: delay of \"" + name + "\" is not a number; it runs at the next pass");
    return 0.0;
  }
  return std::max(0.0, static_cast<double>(delay));
}

}  // namespace

double Timers::now() const {
  // A call due at 1.0 but run by a pass at 1.5 that schedules another with delay 0.25 gets 1.25,
  // so that one still runs in the same pass.
  if (running_ != nullptr) return runningDue_;
  if (clock_ != nullptr) return clock_->time();
  return lastPassTime_;
}

void Timers::schedule(const void* owner, std::string name, float delay, Callback cb) {
  add(owner, std::move(name), delay, false, 0.0f, std::move(cb));
}

void Timers::scheduleRepeating(const void* owner, std::string name, float delay, float period,
                               Callback cb) {
  add(owner, std::move(name), delay, true, period, std::move(cb));
}

void Timers::add(const void* owner, std::string name, float delay, bool repeating, float period,
                 Callback cb) {
  assert(cb && "timer scheduled without a callback");
  if (!cb) {
    logWarning("Timers: \"" + name + "\" scheduled without a callback; ignored");
    return;
  }
  assert(!std::isnan(period) && "timer period is NaN");
  if (std::isnan(period)) period = 0.0f;
  // The order number is unique, so no two keys are equal and emplace() never drops a call.
  const Key key{now() + sanitisedDelay(delay, name), nextOrder_++};
  queue_.emplace(key, Entry{owner, std::move(name), repeating, period, std::move(cb), 0});
}

// A null name matches whatever the running call is named.
bool Timers::runningMatches(const void* owner, const std::string_view* name) const {
  return running_ != nullptr && running_->owner == owner &&
         (name == nullptr || running_->name == *name);
}

void Timers::cancel(const void* owner, std::string_view name) {
  std::erase_if(queue_, [&](const auto& item) {
    return item.second.owner == owner && item.second.name == name;
  });
  // The running call is not in the queue, so it is only marked; advance() then does not put it
  // back. For a one-shot call the mark changes nothing.
  if (runningMatches(owner, &name)) runningCancelled_ = true;
}

void Timers::cancelAll(const void* owner) {
  std::erase_if(queue_, [&](const auto& item) { return item.second.owner == owner; });
  if (runningMatches(owner, nullptr)) runningCancelled_ = true;
}

bool Timers::isPending(const void* owner, std::string_view name) const {
  if (runningMatches(owner, &name) && running_->repeating && !runningCancelled_) return true;
  return std::any_of(queue_.begin(), queue_.end(), [&](const auto& item) {
    return item.second.owner == owner && item.second.name == name;
  });
}

bool Timers::isPending(const void* owner) const {
  if (runningMatches(owner, nullptr) && running_->repeating && !runningCancelled_) return true;
  return std::any_of(queue_.begin(), queue_.end(),
                     [&](const auto& item) { return item.second.owner == owner; });
}

std::size_t Timers::pendingCount() const {
  const bool runningStays = running_ != nullptr && running_->repeating && !runningCancelled_;
  return queue_.size() + (runningStays ? 1 : 0);
}

Timers::Queue::iterator Timers::nextDue(double limit) {
  for (auto it = queue_.begin(); it != queue_.end() && it->first.due <= limit; ++it) {
    // Calls with a period of 0 or less that already ran in this pass are still due by time, so
    // they are stepped over here instead of ending the search.
    if (it->second.firstPass <= pass_) return it;
  }
  return queue_.end();
}

void Timers::advance(float passTime) {
  assert(running_ == nullptr && "Timers::advance called from inside a timer call");
  ++pass_;
  lastPassTime_ = passTime;
  const double limit = static_cast<double>(passTime) + kDueTolerance;
  for (int calls = 0;; ++calls) {
    const auto it = nextDue(limit);
    if (it == queue_.end()) break;
    // Checked only after another due call was found, so a pass with exactly the maximum number of
    // calls ends without a warning.
    if (calls == kMaxCallsPerPass) {
      logWarning("Timers: a pass stopped after " + std::to_string(kMaxCallsPerPass) +
                 " calls (next: \"" + it->second.name + "\"); the rest run at the next pass");
      break;
    }
    // The call leaves the queue while it runs, so whatever it schedules or cancels cannot
    // touch the entry being run; it returns only if it repeats and was not cancelled.
    auto node = queue_.extract(it);
    const Entry& entry = node.mapped();
    running_ = &entry;
    runningDue_ = node.key().due;
    runningCancelled_ = false;
    // Declared after node, so running_ is reset before the entry it points to is freed. If the
    // callback throws, the entry goes with the node and a repeating call ends.
    struct ClearRunning {
      const Entry*& running;
      ~ClearRunning() { running = nullptr; }
    } clearRunning{running_};
    entry.cb();
    // The call still counts as running here, so a cancel made from onFired also ends a repeating
    // call.
    if (onFired) onFired(entry.name, static_cast<float>(runningDue_));
    if (entry.repeating && !runningCancelled_) {
      if (entry.period > 0.0f) {
        // A key may change only while its node is outside the map. With period 0.1, due time 1.0
        // and a pass at 1.25, the call runs for 1.0, 1.1 and 1.2 and stays queued for 1.3. It
        // keeps its order number, so it still wins ties against calls scheduled later.
        node.key().due += entry.period;
      } else {
        node.key().due = std::max(node.key().due, static_cast<double>(passTime));
        // Without this the call would be due again at once and repeat until the limit on calls.
        node.mapped().firstPass = pass_ + 1;
      }
      queue_.insert(std::move(node));
    }
  }
}

}  // namespace kg
