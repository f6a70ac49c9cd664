// Keyframed transform animation driven by a small state machine of bool parameters: the wiper
// comes down, sweeps and rises; interface pieces swing in and out.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kg {

class Scene;
class Transform;

enum class AnimProperty { Position, Rotation, Scale };
/// Between two keys: straight, or eased in and out (smoothstep).
enum class AnimInterpolation { Linear, Smooth };

/// A key: seconds from the clip's start and a local value of the animated object (a position,
/// Euler angles in degrees, or a scale).
struct AnimKey {
  float time = 0.0f;
  Vec3 value{0.0f};
};

/// The keys of one property of one object. `path` is relative to the animator's object
/// ("wiperMesh1/wiperMesh2"; empty for the animator's own object).
struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::Position;
  AnimInterpolation interpolation = AnimInterpolation::Linear;
  std::vector<AnimKey> keys;  // at least one, times ascending

  /// The value at `time` seconds; before the first key the first value, after the last the last.
  /// Euler angles are interpolated as numbers, so a key of 360 after 0 turns a whole circle.
  Vec3 sample(float time) const;
};

struct AnimClip {
  float length = 0.0f;  // seconds
  bool loop = false;    // wrap at the end, or hold the last pose
  std::vector<AnimTrack> tracks;
};

struct AnimState {
  std::string name;
  AnimClip clip;
};

/// A move from `from` (a state name, or "Any" for every state but `to`) to `to`, taken when every
/// condition holds; with `exitAtEnd` only once the state has played its clip to the end.
struct AnimTransition {
  std::string from;
  std::string to;
  std::vector<std::pair<std::string, bool>> when;
  bool exitAtEnd = false;
  float blend = 0.0f;  // cross-fade seconds; 0 switches at once
};

/// Everything an Animator plays; plain data, read from the scene file.
struct AnimController {
  std::vector<std::pair<std::string, bool>> parameters;  // names and initial values
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;  // tried in this order
  std::string defaultState;

  /// Throws std::runtime_error naming an unknown state or parameter, a bad clip or a transition
  /// that could never wait (no condition and no exit at the end).
  void validate() const;
  int stateIndex(std::string_view name) const;  // -1 when absent
};

/// Plays an AnimController on its object's descendants. Advanced by advanceAnimators() with the
/// scaled frame time, so it stands still while the game is paused. Track paths are resolved when
/// the component starts; a missing one throws SceneError naming it.
class Animator : public Component {
 public:
  /// Replaces what is played; call before the component starts (the scene loader does).
  void setController(AnimController controller);
  const AnimController& controller() const { return controller_; }

  /// An unknown parameter name is bad scene data: logged, and ignored (get returns false).
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  /// Jumps to a state at its start, without blending. An unknown name is logged and ignored.
  void play(const std::string& state);

  /// Moves time on by `dt` game seconds: takes at most one transition, then poses the objects.
  /// A `dt` of 0 (paused) changes nothing.
  void advance(float dt);

  /// The state playing (the target of a cross-fade under way); empty before start.
  const std::string& currentState() const;
  /// Seconds the current state has played, not wrapped by looping.
  float stateTime() const { return time_; }
  bool inTransition() const { return blendDuration_ > 0.0f && blendElapsed_ < blendDuration_; }

  /// Multiplies the time the animator receives.
  float speed = 1.0f;

  void onStart() override;

 private:
  struct Pose {
    Transform* target = nullptr;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
  };
  int parameterIndex(std::string_view name) const;
  bool conditionsHold(const AnimTransition& t) const;
  const AnimTransition* dueTransition(bool atEnd) const;
  void enter(int state, float startTime, float blend);
  void applyPose();

  AnimController controller_;
  std::vector<bool> values_;                      // by parameter index
  std::vector<std::vector<Transform*>> targets_;  // by state, then track
  std::vector<Pose> blendFrom_;                   // poses at the start of the cross-fade
  int current_ = -1;
  float time_ = 0.0f;
  float blendElapsed_ = 0.0f;
  float blendDuration_ = 0.0f;
};

/// Advances every live Animator of the scene by `dt` game seconds (frame step 7).
void advanceAnimators(Scene& scene, float dt);

}  // namespace kg
