// Private to platform/time: the scheduler's record of one running routine, shared by the
// awaiters (which say what the routine waits for) and Routines (which resumes it).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

#include "platform/time/Routine.h"

namespace kg::detail {

enum class WaitKind { None, GameTime, RealTime, EndOfFrame, NextFrame, Until };

struct RoutineTask {
  RoutineId id = 0;
  const void* owner = nullptr;
  Routine::Handle root;                 // the started routine's frame, owned by the scheduler
  std::coroutine_handle<> resumePoint;  // the innermost suspended routine (nested ones included)

  WaitKind wait = WaitKind::None;
  double wakeAt = 0.0;              // game or real seconds, for the timed waits
  std::uint64_t waitFrame = 0;      // frames closed when WaitNextFrame began
  std::function<bool()> condition;  // for WaitUntil

  // What the routine sees as "now" while it runs: the time its wait ended, or the pass's time.
  double gameNow = 0.0;
  double realNow = 0.0;
  std::uint64_t framesClosed = 0;

  bool executing = false;  // inside resume() or its condition: must not be destroyed now
  bool stopped = false;    // stop() arrived while executing; destroyed when it returns
};

}  // namespace kg::detail
