// The clock, the named timers and the resumable routines, driven frame by frame the way the
// frame loop drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/time/Clock.h"
#include "platform/time/Routine.h"
#include "platform/time/Timers.h"

namespace kg {
namespace {

constexpr float kFrame60 = 1.0f / 60.0f;

// ---------------------------------------------------------------------------------------------
// Clock

struct FrameTimeCase {
  // The inputs are the scale and the measured frame length; the other two are what the clock
  // should report for them.
  float scale;
  float realDt;
  float deltaTime;
  float unscaledDeltaTime;
};

TEST(ClockTest, ScalesAndCapsTheFrameTime) {
  const FrameTimeCase cases[] = {
      {1.0f, kFrame60, kFrame60, kFrame60},
      {0.5f, 0.05f, 0.025f, 0.05f},
      {0.0f, 0.05f, 0.0f, 0.05f},  // paused: the interface clock still runs
      {1.0f, 0.5f, 0.1f, 0.1f},    // a dragged window is capped
      {2.0f, 0.5f, 0.2f, 0.1f},    // the cap applies before the scale
      {1.0f, -1.0f, 0.0f, 0.0f},   // a clock that went backwards counts as nothing
      {1.0f, NAN, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " realDt " << c.realDt);
    Clock clock;
    clock.setTimeScale(c.scale);
    clock.beginFrame(c.realDt);
    EXPECT_FLOAT_EQ(clock.deltaTime(), c.deltaTime);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), c.unscaledDeltaTime);
    // On a new clock, one frame's delta is also the whole game time. The frame is counted even
    // when its length came to nothing.
    EXPECT_FLOAT_EQ(clock.time(), c.deltaTime);
    EXPECT_EQ(clock.frameCount(), 1);
  }
}

TEST(ClockTest, GameTimeStopsWhilePausedAndRestartsPerScene) {
  Clock clock;
  for (int i = 0; i < 30; ++i) clock.beginFrame(kFrame60);
  clock.setTimeScale(0.0f);
  for (int i = 0; i < 30; ++i) clock.beginFrame(kFrame60);
  // The first thirty frames give 30/60 s of game time and the paused thirty add none, while real
  // time counts all sixty.
  EXPECT_NEAR(clock.time(), 0.5f, 1e-5f);
  EXPECT_NEAR(clock.realtimeSinceStartup(), 1.0f, 1e-5f);
  clock.beginFrame(0.5f);  // real time since start-up is not capped
  EXPECT_NEAR(clock.realtimeSinceStartup(), 1.5f, 1e-5f);

  // Starts game time again from zero but leaves the frame count alone: 30 + 30 + 1 frames before
  // it and one after make 62.
  clock.resetSceneTime();
  clock.setTimeScale(1.0f);
  EXPECT_EQ(clock.time(), 0.0f);
  clock.beginFrame(kFrame60);
  EXPECT_NEAR(clock.time(), kFrame60, 1e-7f);
  EXPECT_EQ(clock.frameCount(), 62);
}

// The length of stepsPerFrame also sets how many frames a case runs.
struct FixedStepCase {
  const char* what;
  float scale;
  float realDt;
  std::vector<int> stepsPerFrame;
};

// Scaled time gathers until it covers a 0.02 s step, and the remainder is carried over. At 30 fps,
// the first 0.0333 s gives one step and leaves 0.0133, the next frame reaches 0.0467 for two and
// leaves 0.0067, and the third reaches 0.04 for two and leaves nothing.
TEST(ClockTest, FixedStepsFollowScaledTime) {
  const FixedStepCase cases[] = {
      // 0.02 s steps in 1/60 s frames: five steps every six frames, the first frame has none.
      {"60 fps", 1.0f, kFrame60, {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
      {"30 fps", 1.0f, 1.0f / 30.0f, {1, 2, 2, 1, 2, 2}},
      {"paused", 0.0f, kFrame60, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"half speed", 0.5f, 0.04f, {1, 1, 1, 1}},
      {"frame capped at 0.1 s", 1.0f, 1.0f, {5, 5}},
      // 0.4 s of game time would need 20 steps: eight run, the rest is dropped, not owed.
      {"steps capped", 4.0f, 0.1f, {8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clock clock;
    clock.setTimeScale(c.scale);
    std::vector<int> steps;
    for (std::size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
      clock.beginFrame(c.realDt);
      steps.push_back(clock.fixedStepsThisFrame());
    }
    EXPECT_EQ(steps, c.stepsPerFrame);
  }
}

// Ten seconds at 0.02 s a step. An exact 500 shows that rounding in the carried remainder loses no
// step and adds none over a long run.
TEST(ClockTest, SixtyFramesRunFiftySteps) {
  Clock clock;
  int steps = 0;
  for (int i = 0; i < 600; ++i) {
    clock.beginFrame(kFrame60);
    steps += clock.fixedStepsThisFrame();
  }
  EXPECT_EQ(steps, 500);
}

// ---------------------------------------------------------------------------------------------
// Timers

class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Records the name and due time of each call that runs, next to what the callbacks themselves
    // write to ran.
    timers.onFired = [this](const std::string& name, float due) {
      fired.push_back(name);
      dues.push_back(due);
    };
  }
  // The clock has to move first, because the timer pass runs what is due by the time it is given.
  // The clock's cap applies here too, so a dt above 0.1 counts as 0.1.
  void frame(float dt = kFrame60) {
    clock.beginFrame(dt);
    timers.advance(clock.time());
  }
  void frames(int n, float dt = kFrame60) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  // The name is captured by value because the callback runs long after this call has returned.
  Timers::Callback note(std::string what) {
    return [this, what] { ran.push_back(what); };
  }

  // Declared before the timers, which hold a pointer to it.
  Clock clock;
  Timers timers{&clock};
  std::vector<std::string> ran;    // what the callbacks saw
  std::vector<std::string> fired;  // what onFired reported
  std::vector<float> dues;
  // An owner is known by its address alone. Both values are 0, yet as two objects they are two
  // owners.
  const int a = 0;  // owners
  const int b = 0;
};

TEST_F(TimerTest, RunsInOrderOfDueTimeThenSchedulingOrder) {
  timers.schedule(&a, "late", 0.3f, note("late"));
  timers.schedule(&a, "first", 0.1f, note("first"));
  timers.schedule(&b, "tie1", 0.2f, note("tie1"));
  timers.schedule(&a, "tie2", 0.2f, note("tie2"));
  timers.schedule(&a, "now", 0.0f, note("now"));
  // Scheduling does not run anything itself, not even with a delay of zero; that waits for a pass.
  EXPECT_TRUE(ran.empty());
  frame(0.1f);
  frame(0.1f);
  frame(0.1f);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "first", "tie1", "tie2", "late"}));
  EXPECT_EQ(fired, ran);
  ASSERT_EQ(dues.size(), 5u);
  // The report gives the time at which the call was due.
  EXPECT_NEAR(dues[3], 0.2f, 1e-6f);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

// "inner" is due at 0.1 + 0, the due time of the call that scheduled it, so it runs in the same
// pass and ahead of "later" at 0.15. Because "outer ends" comes first, the callback is seen to
// finish before another begins.
TEST_F(TimerTest, DelayZeroRunsAfterTheSchedulingCallReturns) {
  timers.schedule(&a, "outer", 0.1f, [this] {
    ran.push_back("outer begins");
    timers.schedule(&a, "inner", 0.0f, note("inner"));
    EXPECT_TRUE(timers.isPending(&a, "inner"));
    ran.push_back("outer ends");
  });
  timers.schedule(&a, "later", 0.15f, note("later"));
  // One long frame: "inner" was due when "outer" was, so it runs before "later".
  frame(0.1f);
  frame(0.1f);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer begins", "outer ends", "inner", "later"}));
}

TEST_F(TimerTest, DelayZeroScheduledBeforeThePassRunsInIt) {
  frame();
  // Scheduled after the clock has moved but before the pass, so it is already due at the time the
  // pass is given.
  timers.schedule(&a, "soon", 0.0f, note("soon"));
  EXPECT_TRUE(ran.empty());
  timers.advance(clock.time());  // the same frame's timer pass
  EXPECT_EQ(ran, std::vector<std::string>{"soon"});
}

TEST_F(TimerTest, ADelayCountsFromTheTimeItsSchedulerWasDue) {
  // A chain of 0.25 s steps ends at 1.0 s whatever the frame rate.
  for (const float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    Clock c;
    Timers t{&c};
    int steps = 0;
    // Captured by reference so that it can schedule itself again; the local outlives the loop
    // below.
    std::function<void()> step = [&] {
      if (++steps < 4) t.schedule(&a, "step", 0.25f, step);
    };
    t.schedule(&a, "step", 0.25f, step);
    int frameCount = 0;
    while (steps < 4 && frameCount < 1000) {
      c.beginFrame(1.0f / fps);
      t.advance(c.time());
      ++frameCount;
    }
    // Counting from the frame in which a step ran would drift. At 30 fps, 0.25 s is 7.5 frames, so
    // each step would round up to 8 and the chain would end at frame 32 instead of 30.
    EXPECT_EQ(frameCount, static_cast<int>(std::lround(fps)));
  }
}

// One repeating call, the passes it lives through and the due times expected over all of them.
struct RepeatCase {
  float delay;
  float period;
  std::vector<float> frames;  // frame lengths
  std::vector<float> dues;
};

TEST_F(TimerTest, RepeatingCallRunsEveryTimeItFallsDue) {
  const RepeatCase cases[] = {
      // One pass over 0.55 s (a clock would cap the frame; these timers run without one).
      {0.1f, 0.1f, {0.55f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      // The remainder is carried: the next call is still due at 0.6.
      {0.1f, 0.1f, {0.55f, 0.06f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
      {0.0f, 0.25f, {0.3f, 0.3f}, {0.0f, 0.25f, 0.5f}},
      {0.5f, 0.05f, {0.4f, 0.2f}, {0.5f, 0.55f, 0.6f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " period " << c.period);
    Timers t;
    std::vector<float> seen;
    t.onFired = [&](const std::string&, float due) { seen.push_back(due); };
    t.scheduleRepeating(&a, "tick", c.delay, c.period, [] {});
    float now = 0.0f;
    // advance() takes the time reached, not the length of the frame, so the lengths are summed up.
    // In the last case nothing is due at 0.4, and the pass at 0.6 runs the calls for 0.5, 0.55 and
    // 0.6 one after another.
    for (const float dt : c.frames) t.advance(now += dt);
    ASSERT_EQ(seen.size(), c.dues.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.dues[i], 1e-5f);
    // A repeating call stays pending until someone cancels it.
    EXPECT_TRUE(t.isPending(&a, "tick"));
  }
}

TEST_F(TimerTest, RepeatingCallsInterleaveWithOthersByDueTime) {
  Timers t;
  t.scheduleRepeating(&a, "tick", 0.1f, 0.1f, [&] { ran.push_back("tick"); });
  t.schedule(&a, "once", 0.25f, [&] { ran.push_back("once"); });
  // A single pass covers it all: the ticks at 0.1 and 0.2, the single call at 0.25, then the tick
  // at 0.3. Running one timer's backlog to its end before the next would put "once" last.
  t.advance(0.35f);
  EXPECT_EQ(ran, (std::vector<std::string>{"tick", "tick", "once", "tick"}));
}

TEST_F(TimerTest, RepeatingLastsTheSameAtAnyFrameRate) {
  for (const float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    Clock c;
    Timers t{&c};
    int runs = 0;
    t.scheduleRepeating(&a, "tick", 0.1f, 0.1f, [&] { ++runs; });
    for (int i = 0; i < static_cast<int>(std::lround(fps)); ++i) {
      c.beginFrame(1.0f / fps);
      t.advance(c.time());
    }
    // The next call is due one period after the last due time, not after the frame that ran it.
    // The tenth falls at 1.0 s, just as the loop ends.
    EXPECT_EQ(runs, 10);
  }
}

// With no period the next call would be due again at once and the pass would not end. It runs once
// in each of the three passes instead, even though the first two are given the same time.
TEST_F(TimerTest, NonPositivePeriodRunsOncePerPass) {
  int runs = 0;
  timers.scheduleRepeating(&a, "spin", 0.0f, 0.0f, [&] { ++runs; });
  timers.advance(0.0f);
  timers.advance(0.0f);
  frame();
  EXPECT_EQ(runs, 3);
}

TEST_F(TimerTest, CancelByNameRemovesEveryPendingCallOfThatOwner) {
  timers.schedule(&a, "reset", 0.5f, note("a reset 1"));
  timers.schedule(&a, "reset", 0.0f, note("a reset 0"));
  timers.scheduleRepeating(&a, "reset", 0.2f, 0.2f, note("a reset r"));
  timers.schedule(&b, "reset", 0.5f, note("b reset"));
  timers.schedule(&a, "other", 0.5f, note("a other"));
  // Takes out three calls at once: the single ones at 0.5 and 0.0 and the repeating one. The call
  // of the same name under b and the other name under a are left.
  timers.cancel(&a, "reset");
  EXPECT_FALSE(timers.isPending(&a, "reset"));
  EXPECT_TRUE(timers.isPending(&b, "reset"));
  EXPECT_EQ(timers.pendingCount(), 2u);
  frames(60);
  EXPECT_EQ(ran, (std::vector<std::string>{"b reset", "a other"}));

  timers.schedule(&a, "x", 0.1f, note("x"));
  timers.schedule(&a, "y", 0.0f, note("y"));
  timers.schedule(&b, "x", 0.1f, note("b x"));
  // Without a name, everything the owner has pending goes, whatever it is called.
  timers.cancelAll(&a);
  EXPECT_FALSE(timers.isPending(&a));
  frames(10);
  EXPECT_EQ(ran.back(), "b x");
}

// When the pass to 0.5 begins, all four calls are already due. The ones cancelled at 0.1 must
// still not run, so a pass cannot work through a list of due calls fixed at its start.
TEST_F(TimerTest, CancellingFromInsideACallIsSafe) {
  // "first" cancels a call due later in the same long pass, and everything of owner b.
  timers.schedule(&a, "first", 0.1f, [this] {
    ran.push_back("first");
    timers.cancel(&a, "second");
    timers.cancelAll(&b);
  });
  timers.schedule(&a, "second", 0.2f, note("second"));
  timers.schedule(&b, "b", 0.15f, note("b"));
  timers.schedule(&a, "third", 0.3f, [this] {
    ran.push_back("third");
    timers.cancel(&a, "third");  // itself, already running: nothing left to cancel
    // A single call is no longer pending while it runs, unlike a repeating one, which still is.
    EXPECT_FALSE(timers.isPending(&a, "third"));
  });
  timers.advance(0.5f);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(timers.pendingCount(), 0u);
}

// Runs at 0.05, 0.1 and 0.15. A repeating call counts as pending during its own run, and the
// cancel reaches the repeats still to come in the same pass.
TEST_F(TimerTest, RepeatingCallCanCancelItself) {
  int runs = 0;
  timers.scheduleRepeating(&a, "bounce", 0.05f, 0.05f, [&] {
    EXPECT_TRUE(timers.isPending(&a, "bounce"));
    if (++runs == 3) timers.cancel(&a, "bounce");
  });
  timers.advance(1.0f);  // due 20 times in this pass, stops after the third
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(timers.isPending(&a, "bounce"));
  EXPECT_EQ(timers.pendingCount(), 0u);
  timers.advance(2.0f);
  EXPECT_EQ(runs, 3);
}

TEST_F(TimerTest, RescheduleUnderTheSameNameFromInsideItsCall) {
  int runs = 0;
  timers.scheduleRepeating(&a, "hide", 0.1f, 0.1f, [&] {
    ++runs;
    // Has to come before the schedule call, since cancelling by name would take the new call with
    // it.
    timers.cancel(&a, "hide");
    timers.schedule(&a, "hide", 1.0f, [&] { runs += 100; });
  });
  // 0.2 s: the tick at 0.1 has run, and the one that would follow at 0.2 is gone. The replacement
  // counts from 0.1 and is due at 1.1, which the sixty frames after it pass by reaching 1.2 s.
  frames(12);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(timers.isPending(&a, "hide"));
  frames(60);
  EXPECT_EQ(runs, 101);
}

TEST_F(TimerTest, PausedTimeHoldsPositiveDelaysButDelayZeroStillRuns) {
  timers.schedule(&a, "resetBall", 0.5f, note("resetBall"));
  frames(15);  // 0.25 s in
  clock.setTimeScale(0.0f);
  frames(600);
  EXPECT_TRUE(ran.empty());
  // Due at the time where the game clock stands, so the next pass runs it although that time does
  // not move.
  timers.schedule(&a, "answer", 0.0f, note("answer"));
  frame();
  EXPECT_EQ(ran, std::vector<std::string>{"answer"});
  clock.setTimeScale(1.0f);
  // 15 + 14 frames are just short of 0.5 s of game time; the one after them reaches it. The 600
  // paused frames count for nothing.
  frames(14);
  EXPECT_EQ(ran.size(), 1u);
  frame();  // 0.25 s of game time after the pause
  EXPECT_EQ(ran.back(), "resetBall");
}

TEST_F(TimerTest, RunawayDelayZeroChainIsCutAndContinuesNextPass) {
  // The runaway chain is deliberate, so messages below error level are kept out of the test's
  // output. The level is set to Info at the end for the tests that follow.
  setLogLevel(LogLevel::Error);
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    timers.schedule(&a, "again", 0.0f, again);
  };
  timers.schedule(&a, "again", 0.0f, again);
  timers.advance(0.0f);
  // Each call makes the next one due at the same time, so nothing but the cap ends the pass. The
  // call it did not reach stays pending for the next pass.
  EXPECT_EQ(runs, Timers::kMaxCallsPerPass);
  EXPECT_TRUE(timers.isPending(&a, "again"));
  timers.cancel(&a, "again");
  timers.advance(0.0f);
  EXPECT_EQ(runs, Timers::kMaxCallsPerPass);
  setLogLevel(LogLevel::Info);
}

// ---------------------------------------------------------------------------------------------
// Routines

class RoutineTest : public testing::Test {
 protected:
  // One frame as the frame loop runs it: the clock, the routine pass, then after rendering the
  // end-of-frame pass.
  void frame(float dt = kFrame60) {
    // The order matters: the routine pass compares waits with the clock's new time, and
    // end-of-frame waits resume after that pass.
    clock.beginFrame(dt);
    routines.advance(clock.time(), clock.realtimeSinceStartup());
    routines.endOfFrame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Declared before the routines, which hold a pointer to it.
  Clock clock;
  Routines routines{&clock};
  std::vector<std::string> log;
  // Known by its address, as with the timers' owners.
  const int owner = 0;
};

TEST_F(RoutineTest, StartRunsUpToTheFirstWaitThenResumesWhenDue) {
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame, so
  // the lambda has to be a named local that outlives the resumed parts of the body.
  auto r = [this]() -> Routine {
    log.push_back("aim");
    co_await WaitSeconds{0.5f};
    log.push_back("throw");
  };
  const RoutineId id = routines.start(&owner, r());
  // start() ran the body up to its first wait before returning. Frame 29 is short of 0.5 s and
  // frame 30 reaches it.
  EXPECT_EQ(log, std::vector<std::string>{"aim"});
  EXPECT_TRUE(routines.isRunning(id));
  frames(29);
  EXPECT_EQ(log.size(), 1u);
  frame();
  EXPECT_EQ(log.back(), "throw");
  EXPECT_FALSE(routines.isRunning(id));
  EXPECT_EQ(routines.runningCount(), 0u);
}

TEST_F(RoutineTest, GameWaitsFreezeWhilePausedRealWaitsDoNot) {
  // The parameter is copied into the frame of each call, so one lambda can make both kinds of
  // wait.
  auto wait = [this](bool real) -> Routine {
    if (real) {
      co_await WaitRealSeconds{0.5f};
    } else {
      co_await WaitSeconds{0.5f};
    }
    log.push_back(real ? "real" : "game");
  };
  clock.setTimeScale(0.0f);
  routines.start(&owner, wait(false));
  routines.start(&owner, wait(true));
  // Under a zero time scale the real clock still moves: 30 frames make the real 0.5 s, while the
  // game wait needs 30 frames after the pause is lifted.
  frames(29);
  EXPECT_TRUE(log.empty());
  frame();
  EXPECT_EQ(log, std::vector<std::string>{"real"});
  frames(300);
  EXPECT_EQ(log.size(), 1u);
  clock.setTimeScale(1.0f);
  frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, ChainedWaitsLastTheSameAtAnyFrameRate) {
  for (const float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    Clock c;
    Routines rs{&c};
    bool done = false;
    auto chain = [&]() -> Routine {
      for (int i = 0; i < 4; ++i) co_await WaitSeconds{0.25f};
      done = true;
    };
    rs.start(&owner, chain());
    int n = 0;
    while (!done && n < 1000) {
      c.beginFrame(1.0f / fps);
      rs.advance(c.time(), c.realtimeSinceStartup());
      rs.endOfFrame();
      ++n;
    }
    // A wait begun on resuming counts from when the previous one was due, so four quarter seconds
    // end at one second, even at 30 fps, where a quarter falls between two frames.
    EXPECT_EQ(n, static_cast<int>(std::lround(fps)));
  }
}

TEST_F(RoutineTest, FrameWaitsResumeAtTheirOwnPasses) {
  auto r = [this]() -> Routine {
    log.push_back("start");
    co_await WaitEndOfFrame{};
    log.push_back("end of frame");
    co_await WaitNextFrame{};
    log.push_back("next frame");
    co_await WaitSeconds{0.0f};
    log.push_back("zero wait");
  };
  clock.beginFrame(kFrame60);
  // The pass on the next line must leave the routine alone, because it waits for the end of the
  // frame.
  routines.start(&owner, r());  // from a frame hook, before the routine pass
  routines.advance(clock.time(), clock.realtimeSinceStartup());
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  routines.endOfFrame();
  EXPECT_EQ(log.back(), "end of frame");
  clock.beginFrame(kFrame60);
  routines.advance(clock.time(), clock.realtimeSinceStartup());
  // The zero wait begun in this pass does not end within it, and the end-of-frame pass does not
  // end it either.
  EXPECT_EQ(log.back(), "next frame");  // and only once in this pass
  routines.endOfFrame();
  EXPECT_EQ(log.size(), 3u);
  clock.setTimeScale(0.0f);  // a zero wait ends at the next pass even while paused
  frame();
  EXPECT_EQ(log.back(), "zero wait");
}

// The condition is not asked at the start, then once in each pass: five times false and a sixth
// time true. After that the wait is over and it is not asked again.
TEST_F(RoutineTest, WaitUntilIsCheckedEveryPass) {
  bool answered = false;
  int checks = 0;
  auto r = [&]() -> Routine {
    co_await WaitUntil{[&] {
      ++checks;
      return answered;
    }};
    log.push_back("done");
  };
  routines.start(&owner, r());
  EXPECT_EQ(checks, 0);
  frames(5);
  EXPECT_EQ(checks, 5);
  answered = true;
  frame();
  EXPECT_EQ(log, std::vector<std::string>{"done"});
  frames(3);
  EXPECT_EQ(checks, 6);
}

TEST_F(RoutineTest, StopFromInsideAndFromOutside) {
  // The shared pointer rides in each routine's frame, so its count shows which frames are alive.
  auto alive = std::make_shared<int>(0);
  // Captured by reference, since the ids are known only once start() has returned and the routine
  // first reads them in a later pass.
  RoutineId self = 0;
  RoutineId other = 0;
  // The unnamed parameter is still copied into the coroutine's frame and released when the frame
  // is destroyed.
  auto stopsItself = [&](std::shared_ptr<int>) -> Routine {
    co_await WaitNextFrame{};
    routines.stop(other);
    routines.stop(self);
    log.push_back("after stop");  // runs: a stop takes effect at the next wait
    co_await WaitNextFrame{};
    log.push_back("never");
  };
  auto waits = [&](std::shared_ptr<int>) -> Routine {
    co_await WaitSeconds{10.0f};
    log.push_back("never");
  };
  self = routines.start(&owner, stopsItself(alive));
  other = routines.start(&owner, waits(alive));
  // The local pointer and one copy in each of the two suspended frames.
  EXPECT_EQ(alive.use_count(), 3);
  frames(3);
  EXPECT_EQ(log, std::vector<std::string>{"after stop"});
  EXPECT_EQ(alive.use_count(), 1);  // both frames destroyed
  EXPECT_EQ(routines.runningCount(), 0u);
  // An id that has ended or was never given out is ignored.
  routines.stop(self);  // after it ended: nothing happens
  routines.stop(12345);

  const int otherOwner = 0;
  routines.start(&owner, waits(alive));
  routines.start(&owner, waits(alive));
  const RoutineId kept = routines.start(&otherOwner, waits(alive));
  // Drops the two routines of this owner; the count then falls to 2, the local pointer and the
  // kept routine's copy.
  routines.stopAll(&owner);
  EXPECT_EQ(routines.runningCount(), 1u);
  EXPECT_TRUE(routines.isRunning(kept));
  EXPECT_EQ(alive.use_count(), 2);
}

// The condition stops its own routine and then returns true. The stop wins: the body is not
// resumed.
TEST_F(RoutineTest, StopFromInsideItsOwnCondition) {
  RoutineId id = 0;
  auto r = [&]() -> Routine {
    co_await WaitUntil{[&] {
      routines.stop(id);
      return true;
    }};
    log.push_back("never");
  };
  id = routines.start(&owner, r());
  frames(2);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(routines.isRunning(id));
}

TEST_F(RoutineTest, NestedRoutinesRunInPlaceAndPassExceptionsUp) {
  // The name is taken by value because the child's frame outlives the argument it was called with.
  auto child = [this](std::string name, bool fail) -> Routine {
    log.push_back(name + " waits");
    co_await WaitSeconds{0.1f};
    if (fail) throw std::runtime_error(name + " failed");
    log.push_back(name + " done");
  };
  auto parent = [&]() -> Routine {
    // The child starts at once within the parent, which goes on when the child has ended. The
    // first child ends at 0.1 s and the second at 0.2, so twenty frames are enough for both.
    co_await child("one", false);
    try {
      // What the child throws after its wait comes out of this co_await, where the parent can
      // catch it.
      co_await child("two", true);
    } catch (const std::runtime_error& e) {
      log.push_back(std::string("caught ") + e.what());
    }
    co_await Routine{};  // an empty routine ends at once
    log.push_back("parent done");
  };
  routines.start(&owner, parent());
  frames(20);
  EXPECT_EQ(log, (std::vector<std::string>{"one waits", "one done", "two waits",
                                           "caught two failed", "parent done"}));
  EXPECT_EQ(routines.runningCount(), 0u);
}

TEST_F(RoutineTest, AnUncaughtExceptionReachesTheCaller) {
  auto fails = [](bool atOnce) -> Routine {
    if (atOnce) throw std::runtime_error("at start");
    co_await WaitNextFrame{};
    throw std::runtime_error("later");
  };
  // The body runs inside start() up to its first wait, so a throw before that comes out of start()
  // itself.
  EXPECT_THROW(routines.start(&owner, fails(true)), std::runtime_error);
  routines.start(&owner, fails(false));
  // The wait began before this frame's routine pass, so this pass still belongs to its current
  // frame and resumes nothing. The throw comes in the next one, stepped by hand to show that
  // advance() is what lets it out.
  frame();
  clock.beginFrame(kFrame60);
  EXPECT_THROW(routines.advance(clock.time(), clock.realtimeSinceStartup()), std::runtime_error);
  routines.endOfFrame();
  // The failed routine has been removed and is not resumed again.
  EXPECT_EQ(routines.runningCount(), 0u);
  frame();  // the scheduler goes on after the failure
}

TEST_F(RoutineTest, DestroyingTheSchedulerDestroysSuspendedFrames) {
  auto alive = std::make_shared<int>(0);
  auto inner = [](std::shared_ptr<int>) -> Routine { co_await WaitSeconds{100.0f}; };
  auto outer = [&inner](std::shared_ptr<int> keep) -> Routine { co_await inner(keep); };
  {
    Routines local{&clock};
    local.start(&owner, outer(alive));
    local.start(&owner, inner(alive));
    // Calling the coroutine makes its frame and copies the argument, but the body has not run, so
    // there is no inner frame yet and the count rises by one only.
    Routine neverStarted = outer(alive);
    EXPECT_EQ(alive.use_count(), 5);  // outer and its inner, inner, the unstarted outer
    // The two suspended routines move over with their frames, and the end of the block destroys
    // them together with the unstarted one.
    Routines moved = std::move(local);
    EXPECT_EQ(moved.runningCount(), 2u);
  }
  EXPECT_EQ(alive.use_count(), 1);

  // Stopping a routine that waits inside a nested one destroys both frames.
  const RoutineId id = routines.start(&owner, outer(alive));
  // The local pointer, the outer frame and the inner frame it waits on.
  EXPECT_EQ(alive.use_count(), 3);
  routines.stop(id);
  EXPECT_EQ(alive.use_count(), 1);
}

}  // namespace
}  // namespace kg
