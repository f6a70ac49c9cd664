/*
 * Plays keyframed clips through a state machine and writes the resulting poses to Transforms.
 * setController() stores a validated controller and resets playback, onStart() resolves the track
 * paths and enters the default state, and from then on advance() picks a transition, moves the
 * time and poses the objects. The parts are tied together by index: current_ selects both a state
 * and its row in targets_, and values_ runs parallel to the controller's parameters. A state
 * begins in enter(), which also records the poses a cross-fade starts from.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace kg {

namespace {

// Reserved word for the source of a transition. validate() refuses a state of this name, so "from"
// cannot mean two things.
constexpr std::string_view kAnyState = "Any";

// Smooth gives t*t*(3 - 2t), flat at both ends: 0.25 becomes 0.15625, while 0.5 stays 0.5.
float ease(float t, AnimInterpolation how) {
  return how == AnimInterpolation::Smooth ? t * t * (3.0f - 2.0f * t) : t;
}

}  // namespace

// Relies on validate() having ensured ascending times, since the search is binary. The two early
// returns leave only times strictly between the first and last key, so the search below finds a
// key that has another before it.
Vec3 AnimTrack::sample(float time) const {
  if (keys.empty()) return Vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key after `time`; the one before it starts the segment.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const AnimKey& k) { return t < k.time; });
  // Smooth keys of 9.7 at 0 s and 1.8 at 1 s give about 8.47 at 0.25 s. Two keys with the same
  // time make a jump: at exactly that time the search has passed both, so the later one already
  // counts.
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  const float span = b.time - a.time;
  const float u = span > 0.0f ? ease((time - a.time) / span, interpolation) : 1.0f;
  return a.value + (b.value - a.value) * u;
}

int AnimController::stateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The playing code depends on these checks: conditionsHold() and advance() use the looked-up
// indexes without testing for -1, and sample() needs ordered keys. Loosening a rule here means
// adding a test there.
void AnimController::validate() const {
  std::set<std::string, std::less<>> params;
  for (const auto& [name, value] : parameters) {
    if (name.empty()) throw std::runtime_error("a parameter needs a name");
    if (!params.insert(name).second) throw std::runtime_error("parameter '" + name + "' is declared twice");
  }
  std::set<std::string, std::less<>> names;
  for (const AnimState& s : states) {
    if (s.name.empty()) throw std::runtime_error("a state needs a name");
    if (s.name == kAnyState) throw std::runtime_error("'Any' is not a state name");
    if (!names.insert(s.name).second) throw std::runtime_error("state '" + s.name + "' is declared twice");
    const std::string where = "state '" + s.name + "'";
    if (!std::isfinite(s.clip.length) || s.clip.length < 0.0f)
      throw std::runtime_error(where + ": the clip length must be 0 or more seconds");
    for (const AnimTrack& t : s.clip.tracks) {
      if (t.keys.empty()) throw std::runtime_error(where + " track '" + t.path + "' has no keys");
      for (std::size_t k = 1; k < t.keys.size(); ++k) {
        // Written as a negated comparison so that a time that is not a number fails too. Equal
        // times are allowed.
        if (!(t.keys[k].time >= t.keys[k - 1].time))
          throw std::runtime_error(where + " track '" + t.path + "': key times must not go backwards");
      }
    }
  }
  // A controller without states is valid as long as it names no default; the animator then simply
  // stands still.
  if (states.empty() && !defaultState.empty())
    throw std::runtime_error("default state '" + defaultState + "' is not a state");
  if (!states.empty() && stateIndex(defaultState) < 0)
    throw std::runtime_error("default state '" + defaultState + "' is not a state");
  for (const AnimTransition& t : transitions) {
    const std::string where = "transition '" + t.from + "' -> '" + t.to + "'";
    if (t.from != kAnyState && stateIndex(t.from) < 0) throw std::runtime_error(where + ": no state '" + t.from + "'");
    if (stateIndex(t.to) < 0) throw std::runtime_error(where + ": no state '" + t.to + "'");
    for (const auto& [name, value] : t.when) {
      if (!params.count(name)) throw std::runtime_error(where + ": no parameter '" + name + "'");
    }
    // An empty condition list counts as fulfilled, so such a transition would fire on the very
    // next advance.
    if (!t.exitAtEnd && t.when.empty())
      throw std::runtime_error(where + ": needs a condition (\"when\") or \"exitAtEnd\"");
    // Parameters keep their value after a transition, so a conditional return to the same state
    // would restart its clip on every advance while the condition held.
    if (!t.exitAtEnd && t.from == t.to)
      throw std::runtime_error(where + ": a state can only return to itself at its end");
    if (!std::isfinite(t.blend) || t.blend < 0.0f) throw std::runtime_error(where + ": blend must be 0 or more seconds");
  }
}

// The default is filled in before validation, which would refuse an empty one when there are
// states. If validation throws, the controller in use so far is left as it was.
void Animator::setController(AnimController controller) {
  if (controller.defaultState.empty() && !controller.states.empty())
    controller.defaultState = controller.states.front().name;
  controller.validate();
  controller_ = std::move(controller);
  values_.clear();
  for (const auto& [name, value] : controller_.parameters) values_.push_back(value);
  // The old targets belong to the old tracks and must go with them. With current_ at -1 and no
  // targets, advance() and play() do nothing until onStart() has run.
  targets_.clear();
  blendFrom_.clear();
  current_ = -1;
}

int Animator::parameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < controller_.parameters.size(); ++i)
    if (controller_.parameters[i].first == name) return static_cast<int>(i);
  return -1;
}

bool Animator::hasParameter(std::string_view name) const { return parameterIndex(name) >= 0; }

// The value is only stored; transitions look at it in the next advance(). A parameter set and set
// back between two advances therefore has no effect.
void Animator::setBool(std::string_view name, bool value) {
  const int i = parameterIndex(name);
  if (i < 0) {
    logWarning("animator on '" + gameObject().path() + "' has no parameter '" + std::string(name) + "'");
    return;
  }
  values_[static_cast<std::size_t>(i)] = value;
}

bool Animator::getBool(std::string_view name) const {
  const int i = parameterIndex(name);
  if (i < 0) {
    logWarning("animator on '" + gameObject().path() + "' has no parameter '" + std::string(name) + "'");
    return false;
  }
  return values_[static_cast<std::size_t>(i)];
}

// The reference points into the controller, so it is not to be kept across setController(). The
// static empty string gives callers something lasting to refer to before the start.
const std::string& Animator::currentState() const {
  static const std::string none;
  return current_ < 0 ? none : controller_.states[static_cast<std::size_t>(current_)].name;
}

// Resolving the paths of all states now makes a missing object show up at the start, not when its
// state first plays. The default pose is applied at once, without waiting for the first advance.
void Animator::onStart() {
  targets_.clear();
  for (const AnimState& s : controller_.states) {
    // Each state gets a row, even one without tracks, so that rows and states share their index;
    // play() also takes an empty targets_ as not started.
    std::vector<Transform*>& list = targets_.emplace_back();
    for (const AnimTrack& t : s.clip.tracks) {
      GameObject* obj = t.path.empty() ? &gameObject() : gameObject().findChild(t.path);
      if (!obj) {
        throw SceneError("animator on '" + gameObject().path() + "', state '" + s.name + "': no object '" +
                         gameObject().path() + "/" + t.path + "'");
      }
      list.push_back(&obj->transform());
    }
  }
  const int first = controller_.stateIndex(controller_.defaultState);
  if (first >= 0) {
    enter(first, 0.0f, 0.0f);
    applyPose();
  }
}

// The parameters stay as they are, so a transition whose conditions already hold can leave this
// state again on the next advance.
void Animator::play(const std::string& state) {
  const int i = controller_.stateIndex(state);
  if (i < 0) {
    logWarning("animator on '" + gameObject().path() + "' has no state '" + state + "'");
    return;
  }
  if (targets_.empty()) return;  // not started: it starts in its default state
  enter(i, 0.0f, 0.0f);
  applyPose();
}

bool Animator::conditionsHold(const AnimTransition& t) const {
  for (const auto& [name, value] : t.when) {
    if (values_[static_cast<std::size_t>(parameterIndex(name))] != value) return false;
  }
  return true;
}

// The first match in the controller's order wins. An "Any" transition is skipped while its target
// is playing, otherwise it would re-enter that state for as long as its conditions held.
const AnimTransition* Animator::dueTransition(bool atEnd) const {
  const std::string& now = currentState();
  for (const AnimTransition& t : controller_.transitions) {
    if (t.exitAtEnd != atEnd) continue;
    const bool fromHere = t.from == now || (t.from == kAnyState && t.to != now);
    if (fromHere && conditionsHold(t)) return &t;
  }
  return nullptr;
}

// startTime is time already spent in the new state, and it counts for the fade as well: entering
// 0.02 s in with a blend of 0.1 s starts at a weight of 0.2.
void Animator::enter(int state, float startTime, float blend) {
  blendFrom_.clear();
  if (blend > 0.0f && current_ >= 0) {
    // The cross-fade starts from wherever the objects stand now, even in the middle of another.
    for (Transform* target : targets_[static_cast<std::size_t>(state)]) {
      // An object with several tracks, say position and rotation, appears several times in the
      // row; one recorded pose holds all its properties.
      const bool seen = std::any_of(blendFrom_.begin(), blendFrom_.end(),
                                    [target](const Pose& p) { return p.target == target; });
      if (!seen) blendFrom_.push_back({target, target->localPosition(), target->localRotation(), target->localScale()});
    }
  }
  current_ = state;
  time_ = startTime;
  // With nothing recorded there is nothing to fade, so inTransition() stays false.
  blendDuration_ = blendFrom_.empty() ? 0.0f : blend;
  blendElapsed_ = startTime;
}

void Animator::advance(float dt) {
  if (current_ < 0) return;
  dt *= speed;
  if (!(dt > 0.0f)) return;  // paused, reversed or not a number: time stands still
  bool switched = false;
  // Conditional transitions go before the time step, so the new state receives the whole dt.
  if (const AnimTransition* t = dueTransition(false)) {
    enter(controller_.stateIndex(t->to), 0.0f, t->blend);
    switched = true;
  }
  time_ += dt;
  blendElapsed_ += dt;
  const float length = controller_.states[static_cast<std::size_t>(current_)].clip.length;
  // A state entered just above is not tested for its end until the next call, which keeps it to
  // one transition per call.
  if (!switched && time_ >= length) {
    // The time beyond the end is carried over: with a length of 1 s, going from 0.98 by 0.05
    // starts the next state at 0.03, so chained clips do not lose time.
    if (const AnimTransition* t = dueTransition(true)) enter(controller_.stateIndex(t->to), time_ - length, t->blend);
  }
  applyPose();
  // The fade is dropped only after the pose was applied at full weight, so the objects land
  // exactly on the clip.
  if (blendDuration_ > 0.0f && blendElapsed_ >= blendDuration_) {
    blendFrom_.clear();
    blendDuration_ = 0.0f;
  }
}

// Needs a current state and resolved targets; the callers see to both. Properties without a track
// in this state are left as they stand.
void Animator::applyPose() {
  const AnimState& state = controller_.states[static_cast<std::size_t>(current_)];
  const AnimClip& clip = state.clip;
  float t = time_;
  if (clip.length <= 0.0f) {
    t = 0.0f;
  } else if (clip.loop) {
    t = repeat(time_, clip.length);
  } else {
    t = std::min(time_, clip.length);
  }
  // The weight of the new clip, which already runs during the fade: 0.025 s into a blend of 0.1 s
  // it is 0.25.
  const float w = blendDuration_ > 0.0f ? clamp01(blendElapsed_ / blendDuration_) : 1.0f;
  const std::vector<Transform*>& targets = targets_[static_cast<std::size_t>(current_)];
  for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimTrack& track = clip.tracks[i];
    Transform& target = *targets[i];
    const Vec3 v = track.sample(t);
    const Pose* from = nullptr;
    if (w < 1.0f) {
      for (const Pose& p : blendFrom_)
        if (p.target == &target) from = &p;
    }
    switch (track.property) {
      case AnimProperty::Position:
        target.setLocalPosition(from ? glm::mix(from->position, v, w) : v);
        break;
      // The fade goes between orientations by the shorter way round, unlike keys within a clip,
      // whose angles are interpolated as numbers.
      case AnimProperty::Rotation: {
        const Quat q = quatFromEuler(v);
        target.setLocalRotation(from ? glm::slerp(from->rotation, q, w) : q);
        break;
      }
      case AnimProperty::Scale:
        target.setLocalScale(from ? glm::mix(from->scale, v, w) : v);
        break;
    }
  }
}

// Application::frame() calls this after the frame hooks, timers and routines, so a parameter set
// there takes effect in the same frame.
void advanceAnimators(Scene& scene, float dt) {
  scene.forEachLiveOf<Animator>([dt](Animator& a) { a.advance(dt); });
}

}  // namespace kg
