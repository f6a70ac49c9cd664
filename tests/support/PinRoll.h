// One ball rolled at a fresh rack on the real game scene, set going a little way up the lane so
// that a sweep of many balls stays quick; what the game counts and where the ball met the rack.
// Shared by the physics-feel test and the pin-action bench.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/mainScript.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace kgtest {

/// Where the head pin stands (z 88) less the ball's and the pin's radius at the belly: the
/// ball's centre is here when it reaches the head pin.
inline constexpr float kHeadPinReachZ = 86.75f;

struct PinThrow {
  float x;      // ball's x where it is set going
  float speed;  // forward, units/s
  float side;   // sideways, units/s
  float hook = 0;  // sideways push, units/s^2, as the spin in the swipe gives it
};

struct PinOutcome {
  int pins = 0;
  float contactX = NAN;  // ball's x when it first touched a pin (NaN: it touched none)
  float headPinX = NAN;  // ball's x when its centre reached kHeadPinReachZ (NaN: it never did)
  float entryDegrees = NAN;  // the ball's path from straight down the lane there, degrees, < 0 heading away from the middle
  bool reachedEnd = false;
  std::array<int, 10> fallen{};
};

/// A fresh rack standing on the deck, exactly as the lowering leaves it, and the sweeping bar
/// back up out of the way, as the end of a cycle leaves it.
inline void standFreshRack(keglaro::mainScript& ms) {
  ms.resetPins();
  ms.cancelInvoke("moveAllPinsDownInvoke");
  for (int pin = 0; pin < 10; ++pin) {
    ms.pinsArray[pin]->transform().setPosition(ms.pinPosArray[pin]);
    ms.pinsRigidbodyArray[pin]->setKinematic(false);
  }
  ms.pinsUpDownAnimValue = 0;
  ms.wiperAnimatorComponent->setBool("fallParameter", false);
  ms.wiperAnimatorComponent->setBool("swipeParameter", false);
  ms.wiperAnimatorComponent->play("Up");
}

/// `run` advances the game by that many seconds in 1/60 s frames.
inline PinOutcome rollAtRack(keglaro::mainScript& ms, const std::function<void(float)>& run, const PinThrow& t,
                             float releaseZ = 66.0f) {
  standFreshRack(ms);
  run(0.5f);  // let the rack settle
  ms.totalFallenPins = 0;
  ms.fallenArray = {};
  ms.hitStarted = ms.ballReachedEnd = ms.enteredGutterballTrigger = false;
  ms.shotStarted = true;
  ms.thisRigidbody->setPosition({t.x, 0.85f, releaseZ});
  ms.thisRigidbody->setVelocity({t.side, 0, t.speed});

  PinOutcome out;
  kg::Vec3 last = ms.thisRigidbody->position();
  for (int f = 0; f < 60 * 6; ++f) {
    if (t.hook != 0.0f) {
      kg::Vec3 v = ms.thisRigidbody->velocity();
      v.x += t.hook / 60.0f;
      ms.thisRigidbody->setVelocity(v);
    }
    run(1 / 60.0f);
    const kg::Vec3 p = ms.thisRigidbody->position();
    if (ms.hitStarted && std::isnan(out.contactX)) out.contactX = p.x;
    if (std::isnan(out.headPinX) && last.z < kHeadPinReachZ && p.z >= kHeadPinReachZ) {
      out.headPinX = last.x + (p.x - last.x) * (kHeadPinReachZ - last.z) / (p.z - last.z);
    }
    last = p;
    if (ms.ballReachedEnd && !out.reachedEnd) {
      out.reachedEnd = true;
      // The cycle would now count for 2.5 s; let the pins finish falling, then read the count
      // before the lift locks it.
      ms.cancelInvoke();
      run(2.4f);
      break;
    }
  }
  ms.cancelInvoke();
  out.pins = ms.totalFallenPins;
  out.fallen = ms.fallenArray;
  ms.shotStarted = false;
  return out;
}

/// A throw as the player makes it, from the ball's place behind the foul line, through the
/// game's own input step and throwTheBall: the finger presses in the band at screen x 540,
/// swipes up `rise` pixels in `duration` seconds, `lean` pixels sideways. Spin in the swipe
/// (`steer` false): the finger comes back `spin` pixels at the end (a hook when it comes back
/// against the lean). Spin after the throw (`steer` true): once thrown, the finger is drawn
/// `spin` pixels sideways over 0.4 s, steering the rolling ball.
struct SwipeThrow {
  float x;          // ball's x on the approach
  float lean;       // pixels, start of the swipe to its outermost point
  float duration;   // seconds of the upward swipe
  bool steer = true;
  float spin = 0;   // pixels, see above
  float rise = 700;  // pixels the finger travels up
};

/// `play` plays script lines whose times count from now; the screen is 1080 pixels wide and
/// taller than 300 + `rise`.
inline PinOutcome throwAtRack(keglaro::mainScript& ms, const std::function<void(float)>& run,
                              const std::function<void(const std::string&)>& play, const SwipeThrow& t) {
  standFreshRack(ms);
  ms.totalFallenPins = 0;
  ms.fallenArray = {};
  ms.hitStarted = ms.ballReachedEnd = ms.enteredGutterballTrigger = ms.shotStarted = ms.tapStarted = false;
  ms.spinAfterThrow = t.steer;
  ms.thisRigidbody->setVelocity(kg::Vec3(0.0f));
  ms.thisRigidbody->setPosition({t.x, ms.ballStartPos.y, ms.ballStartPos.z});
  run(0.5f);  // the rack settles; the ball waits on the approach

  // The finger's path, one point a 1/60 s frame.
  constexpr float kFrame = 1.0f / 60.0f, kX = 540.0f, kY0 = 300.0f;
  const float kRise = t.rise;
  std::string script;
  auto at = [&](float time, const char* what, float x, float y) {
    script += std::to_string(time) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  };
  at(0.0f, "down", kX, kY0);
  const int frames = std::max(2, static_cast<int>(std::lround(t.duration / kFrame)));
  const int out = t.steer ? frames : std::max(1, frames * 3 / 4);  // hook: out, then back
  float x = kX, y = kY0, time = 0.0f;
  for (int k = 1; k <= frames; ++k) {
    time = kFrame * static_cast<float>(k);
    y = kY0 + kRise * static_cast<float>(k) / static_cast<float>(frames);
    x = k <= out ? kX + t.lean * static_cast<float>(k) / static_cast<float>(out)
                 : kX + t.lean + t.spin * static_cast<float>(k - out) / static_cast<float>(frames - out);
    at(time, "move", x, y);
  }
  if (t.steer && t.spin != 0.0f) {
    const float x0 = x;
    for (int k = 1; k <= 24; ++k) {
      time += kFrame;
      x = x0 + t.spin * static_cast<float>(k) / 24.0f;
      at(time, "move", x, y);
    }
  }
  at(time + kFrame, "up", x, y);
  play(script);

  PinOutcome result;
  for (int f = 0; f < 60 * 2 && !ms.shotStarted; ++f) run(kFrame);
  if (!ms.shotStarted) return result;  // the swipe threw nothing
  kg::Vec3 last = ms.thisRigidbody->position();
  for (int f = 0; f < 60 * 8; ++f) {
    const kg::Vec3 v = ms.thisRigidbody->velocity();  // before this frame's step: before any pin is met
    run(kFrame);
    const kg::Vec3 p = ms.thisRigidbody->position();
    if (ms.hitStarted && std::isnan(result.contactX)) result.contactX = p.x;
    if (std::isnan(result.headPinX) && last.z < kHeadPinReachZ && p.z >= kHeadPinReachZ) {
      result.headPinX = last.x + (p.x - last.x) * (kHeadPinReachZ - last.z) / (p.z - last.z);
      result.entryDegrees = std::atan2(std::fabs(v.x), v.z) * 57.29578f * (result.headPinX * v.x > 0.0f ? -1.0f : 1.0f);
    }
    last = p;
    if (ms.ballReachedEnd) {
      result.reachedEnd = true;
      ms.cancelInvoke();
      run(2.4f);  // the pins finish falling; the count as the lift would lock it
      break;
    }
  }
  ms.cancelInvoke();
  result.pins = ms.totalFallenPins;
  result.fallen = ms.fallenArray;
  ms.shotStarted = ms.tapStarted = false;
  return result;
}

/// The standing pins as a leave, "1-3-6" (pins numbered 1 to 10), "" when none stand.
inline std::string leaveName(const std::array<int, 10>& fallen) {
  std::string s;
  for (int pin = 0; pin < 10; ++pin) {
    if (fallen[pin] == 1) continue;
    if (!s.empty()) s += "-";
    s += std::to_string(pin + 1);
  }
  return s;
}

/// A split: the head pin down and the standing pins in two or more groups with a fallen pin
/// between them. Pins next to each other in the rack, or one straight behind another (2-8,
/// 3-9, 1-5), hold a group together.
inline bool isSplit(const std::array<int, 10>& fallen) {
  if (fallen[0] == 0) return false;
  // Spots in rows: pin (row, place) at x = place - row / 2 (pin spacings), z = row.
  static const float spot[10][2] = {{0, 0},    {-0.5f, 1}, {0.5f, 1}, {-1, 2},    {0, 2},
                                    {1, 2},    {-1.5f, 3}, {-0.5f, 3}, {0.5f, 3}, {1.5f, 3}};
  auto joined = [&](int a, int b) {
    const float dx = std::fabs(spot[a][0] - spot[b][0]), dz = std::fabs(spot[a][1] - spot[b][1]);
    return (dz == 1 && dx == 0.5f) || (dz == 0 && dx == 1) || (dz == 2 && dx == 0);
  };
  std::vector<int> standing;
  for (int pin = 0; pin < 10; ++pin)
    if (fallen[pin] == 0) standing.push_back(pin);
  if (standing.size() < 2) return false;
  std::vector<int> group(standing.size(), -1);
  int groups = 0;
  for (std::size_t i = 0; i < standing.size(); ++i) {
    if (group[i] >= 0) continue;
    group[i] = groups;
    std::vector<std::size_t> todo{i};
    while (!todo.empty()) {
      const std::size_t a = todo.back();
      todo.pop_back();
      for (std::size_t b = 0; b < standing.size(); ++b) {
        if (group[b] < 0 && joined(standing[a], standing[b])) {
          group[b] = groups;
          todo.push_back(b);
        }
      }
    }
    ++groups;
  }
  return groups > 1;
}

}  // namespace kgtest
