// A particle effect: emission, motion and colour over life of simple particles, simulated
// here and drawn by the renderer as camera-facing billboards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Component.h"

namespace kg {

class Scene;

/// One live particle, in world space.
struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0;       // seconds since it was emitted
  float lifetime = 1;  // seconds it lives
  float size = 1;      // world units across
};

/// Emits from its object's position, in a cone about the object's forward (+z) axis; particles
/// then move in world space on their own. A cycle lasts `duration` seconds: `burstCount`
/// particles leave at its start and `emissionRate` a second during it; looping systems start a
/// new cycle, others stop emitting and end when their last particle dies.
///
/// Randomness comes from a generator seeded once from the scene's random source at creation,
/// so a seeded run repeats exactly and particles never disturb the game's own draws.
/// Advanced each frame by advanceParticles, in game time, or in real time with useRealTime.
class ParticleSystem : public Component {
 public:
  float duration = 5.0f;  // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;     // play whenever it becomes enabled and active
  float emissionRate = 10.0f;  // particles a second during a cycle
  int burstCount = 0;          // particles at the start of every cycle
  float lifetime = 5.0f;       // seconds
  float startSpeed = 5.0f;     // world units a second
  float startSize = 1.0f;      // world units
  Vec4 startColor{1.0f};       // RGBA at birth ...
  Vec4 endColor{1.0f};         // ... and at death, blended linearly in between
  float gravity = 0.0f;        // downward acceleration, world units/s²
  float coneAngle = 25.0f;     // degrees off the forward axis; 180 emits in every direction
  float shapeRadius = 0.0f;    // particles start anywhere within this distance of the object
  int maxParticles = 1000;
  std::string texture;       // resource path of the particle picture; "" for a soft dot
  bool useRealTime = false;  // advance in real (unscaled) time, so it runs while paused

  /// Starts emitting, from a new cycle unless it was paused mid-cycle.
  void play();
  /// Stops emitting; the live particles play out.
  void stop();
  /// Removes every live particle.
  void clear();
  /// Advances by `dt` seconds at once, emitting as if playing, and leaves the system paused
  /// (its frame advance then does nothing until play). `restart` clears and starts a new cycle
  /// first.
  void simulate(float dt, bool restart = true);
  /// Emitting, or particles still alive, and not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return emitting_; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// The colour of a particle at its age.
  Vec4 colorOf(const Particle& p) const;
  /// Seconds into the current cycle.
  float time() const { return cycleTime_; }
  /// Replaces the seed drawn at creation.
  void setRandomSeed(std::uint64_t seed) { random_.reseed(seed); }

  /// The frame advance: does nothing while paused.
  void advance(float dt);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void restartCycle();
  void step(float dt);
  void emit(int count);

  std::vector<Particle> particles_;
  Random random_;
  float cycleTime_ = 0;
  float pendingEmission_ = 0;  // fraction of a particle owed by the emission rate
  bool burstDue_ = false;
  bool emitting_ = false;
  bool paused_ = false;
};

/// Frame step "animators, particles, audio": advances every live particle system of the scene,
/// by `dt` game seconds, or by `realDt` real seconds when it uses real time.
void advanceParticles(Scene& scene, float dt, float realDt);

}  // namespace kg
