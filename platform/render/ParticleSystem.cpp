/*
 * Simulates particles on the CPU. Each step() ages and removes old particles, moves the survivors,
 * then emits new ones, so a new particle first moves on the following step. advance() runs step()
 * unless paused, while simulate() runs it directly and pauses afterwards. restartCycle() only
 * marks the burst as due, and the next step() releases it. Disabling the component stops emission
 * and drops its particles.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace kg {

void ParticleSystem::restartCycle() {
  cycleTime_ = 0;
  pendingEmission_ = 0;
  burstDue_ = true;
}

void ParticleSystem::play() {
  paused_ = false;
  // A system paused while emitting resumes its cycle; one that had stopped starts a new cycle
  // beside particles still alive.
  if (!emitting_) {
    restartCycle();
    emitting_ = true;
  }
}

void ParticleSystem::stop() {
  emitting_ = false;
  paused_ = false;
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::simulate(float dt, bool restart) {
  if (restart) {
    clear();
    restartCycle();
    emitting_ = true;
  }
  step(dt);
  paused_ = true;
}

bool ParticleSystem::isPlaying() const { return !paused_ && (emitting_ || !particles_.empty()); }

Vec4 ParticleSystem::colorOf(const Particle& p) const {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  return startColor + (endColor - startColor) * t;
}

void ParticleSystem::advance(float dt) {
  if (!paused_) step(dt);
}

void ParticleSystem::step(float dt) {
  // A step of zero still releases a due burst.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  for (Particle& p : particles_) p.age += dt;
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  const Vec3 fall(0.0f, -gravity * dt, 0.0f);
  for (Particle& p : particles_) {
    p.velocity += fall;
    p.position += p.velocity * dt;
  }
  if (!emitting_) return;
  if (burstDue_) {
    burstDue_ = false;
    emit(burstCount);
  }
  pendingEmission_ += std::max(emissionRate, 0.0f) * dt;
  const float whole = std::floor(pendingEmission_);
  // The fraction carries over: at 10 a second and dt 0.25, 2.5 are owed, 2 leave and 0.5 stays, so
  // the next step emits 3.
  pendingEmission_ -= whole;
  emit(static_cast<int>(whole));
  cycleTime_ += dt;
  if (duration <= 0) {
    if (!loop) emitting_ = false;
    return;
  }
  // A long step may span several cycles: with duration 1, a time of 2.5 wraps twice to 0.5 and
  // emits two bursts.
  while (cycleTime_ >= duration) {
    if (!loop) {
      cycleTime_ = duration;
      emitting_ = false;
      return;
    }
    cycleTime_ -= duration;
    emit(burstCount);
  }
}

void ParticleSystem::emit(int count) {
  const int room = maxParticles - static_cast<int>(particles_.size());
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  const float cosCone = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
  for (int n = 0; n < count; ++n) {
    // Uniform over the spherical cap of the cone.
    const float cosTheta = 1.0f - random_.value() * (1.0f - cosCone);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random_.range(0.0f, 2.0f * kPi);
    const Vec3 direction = rotation * Vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    Particle p;
    // The cube root spreads starts evenly by volume: a draw of 0.125 gives half the radius, which
    // encloses an eighth of the volume.
    p.position = origin + direction * (shapeRadius * std::cbrt(random_.value()));
    p.velocity = direction * startSpeed;
    p.lifetime = lifetime;
    p.size = startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::onCreate() {
  if (Random* source = scene().services().random) {
    random_.reseed(static_cast<std::uint64_t>(source->range(0, 0x7FFFFFFF)));
  } else {
    // Without a scene source the seed follows from the object's path.
    random_.reseed(std::hash<std::string>{}(gameObject().path()));
  }
}

void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
  stop();
  clear();
}

void advanceParticles(Scene& scene, float dt, float realDt) {
  scene.forEachLiveOf<ParticleSystem>([dt, realDt](ParticleSystem& ps) { ps.advance(ps.useRealTime ? realDt : dt); });
}

}  // namespace kg
