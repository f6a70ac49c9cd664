/*
 * Predicts the ball's roll by stepping a private physics world ahead, then lays a row of flat dots
 * along the result. onStart creates the dots and builds that world once, from the alley's fixed
 * colliders and the ball's body settings. While the player aims, onFrame starts a prediction at
 * the real ball, advances it in slices and moves the dots only when it has finished, so the
 * previous line stays up meanwhile. predictNow runs the same begin and step pair to its end in one
 * call; it shares the ghost ball and the buffers, so it replaces a prediction under way.
 */
#include "presentation/aimGuide.h"

#include <algorithm>
#include <cmath>

#include "game/mainScript.h"
#include "platform/core/EventLog.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "storage/PrefKeys.h"

namespace keglaro {

bool aimGuide::guideEnabled = false;

namespace {

// A prediction is started again this often while aiming (real seconds).
constexpr float kRefreshSeconds = 0.08f;
// The controller keeps a rolling ball from rising above this (it never jumps on a flat lane).
constexpr float kMaxBallHeight = 1.0f;

// Looks at the object itself and then at each parent, because a collider on a child of a body
// moves with that body and is no fixed part of the alley.
bool underABody(const kg::GameObject& o) {
  for (const kg::GameObject* p = &o; p != nullptr; p = p->parent()) {
    if (p->getComponent<kg::Rigidbody>() != nullptr) return true;
  }
  return false;
}

// A copy of a fixed collider of the game's world, placed where it stands there.
void copyCollider(kg::Scene& into, const kg::Collider& c) {
  const kg::Transform& t = c.gameObject().transform();
  kg::GameObject& o = into.createObject(c.gameObject().name());
  o.transform().setPosition(t.position());
  o.transform().setRotation(t.rotation());
  // The copy is created without a parent, so the source's whole world scale has to go into its
  // local scale.
  o.transform().setLocalScale(t.lossyScale());
  kg::Collider* copy = nullptr;
  // Each case must set copy, since the settings common to all shapes are written through it after
  // the switch. The casts rely on shape() naming the collider's real class.
  switch (c.shape()) {
    case kg::ColliderShape::Box: {
      auto& b = o.addComponent<kg::BoxCollider>();
      b.setSize(static_cast<const kg::BoxCollider&>(c).size());
      copy = &b;
      break;
    }
    case kg::ColliderShape::Sphere: {
      auto& s = o.addComponent<kg::SphereCollider>();
      s.setRadius(static_cast<const kg::SphereCollider&>(c).radius());
      copy = &s;
      break;
    }
    case kg::ColliderShape::Capsule: {
      const auto& from = static_cast<const kg::CapsuleCollider&>(c);
      auto& k = o.addComponent<kg::CapsuleCollider>();
      k.setRadius(from.radius());
      k.setHeight(from.height());
      k.setDirection(from.direction());
      copy = &k;
      break;
    }
    case kg::ColliderShape::ConvexHull: {
      auto& h = o.addComponent<kg::ConvexHullCollider>();
      h.setPoints(static_cast<const kg::ConvexHullCollider&>(c).points());
      copy = &h;
      break;
    }
  }
  copy->setCenter(c.center());
  copy->setFriction(c.friction());
  copy->setRestitution(c.restitution());
  copy->setRollingFriction(c.rollingFriction());
  copy->setFrictionCombine(c.frictionCombine());
  copy->setRestitutionCombine(c.restitutionCombine());
}

}  // namespace

aimGuide::aimGuide() = default;
aimGuide::~aimGuide() {
  // The guide's scene leaves its world before the world goes.
  scene_.reset();
  world_.reset();
}

void aimGuide::setGuideEnabled(bool on) {
  // A switch that only shows the stored value (as the Settings toggle does when it appears)
  // changes nothing and writes nothing.
  if (on == guideEnabled) return;
  guideEnabled = on;
  // Without a preferences service the switch still works for this run but is not stored.
  if (kg::Prefs* prefs = scene().services().prefs) keys::write(*prefs, keys::aimGuideEnabled, on);
  if (!on) hideDots();
}

void aimGuide::onCreate() {
  const kg::Prefs* prefs = scene().services().prefs;
  // The flag is static and outlives a scene, so each new guide loads it afresh; with no
  // preferences service the guide starts switched off.
  guideEnabled = prefs != nullptr && keys::read(*prefs, keys::aimGuideEnabled);
}

void aimGuide::onStart() {
  kg::Scene& s = scene();
  ballObj_ = &s.find("ball");
  controller_ = ballObj_->getComponent<mainScript>();
  // The dots are made once, hidden, and reused by each prediction; placeDots and hideDots only
  // move them and switch them on or off.
  for (int k = 0; k < kDots; ++k) {
    kg::GameObject& dot = s.createObject("dot" + std::to_string(k), &gameObject());
    dot.setLayer(kg::kIgnoreRaycastLayer);
    auto& r = dot.addComponent<kg::MeshRenderer>();
    r.mesh = "Meshes/shadowQuad";
    r.castShadows = false;
    r.initialMaterial().setShader(kg::ShaderKind::Transparent);
    r.initialMaterial().setMainTexture(kg::TextureRef::resource("Textures/touchTrail"));
    r.initialMaterial().color = kg::Vec4(1.0f, 0.97f, 0.8f, 0.95f);
    r.setMaterialName("aimGuideDot");
    dot.transform().setLocalScale(kg::Vec3(0.9f, 1.0f, 0.9f));
    dot.setActive(false);
    dots_.push_back(&dot);
  }
  buildWorld();
}

void aimGuide::buildWorld() {
  world_ = std::make_unique<kg::PhysicsWorld>();
  const kg::PhysicsWorld* main = scene().services().physics;
  if (main != nullptr) {
    // These settings shape the roll as much as the colliders do, so they must match the game's
    // world for the line to agree with a real throw. With no main world the new one keeps its
    // defaults.
    world_->setGravity(main->gravity());
    world_->setSubSteps(main->subSteps());
    world_->setBounceThreshold(main->bounceThreshold());
  }
  services_ = scene().services();
  // The copied services must point at the private world before the scene is built from them, or
  // the copies would join the game's own physics.
  services_.physics = world_.get();
  services_.events = nullptr;  // nothing in here is the player's business
  scene_ = std::make_unique<kg::Scene>("aimGuide", services_);
  scene_->activateLoadedObjects();  // what is added from here on joins its world at once

  // Every fixed, solid collider of the alley; the pins (bodies) and the triggers stay out.
  for (kg::GameObject* root : scene().roots()) {
    for (kg::Collider* c : root->getComponentsInChildren<kg::Collider>()) {
      // This is a snapshot taken at start: a fixed collider that is moved or added later does not
      // reach the guide's world.
      if (c->isTrigger() || underABody(c->gameObject())) continue;
      copyCollider(*scene_, *c);
    }
  }
  const kg::Rigidbody& realBody = ballObj_->requireComponent<kg::Rigidbody>();
  const kg::SphereCollider& realShape = ballObj_->requireComponent<kg::SphereCollider>();
  kg::GameObject& ball = scene_->createObject("ball");
  ball.transform().setPosition(ballObj_->transform().position());
  auto& body = ball.addComponent<kg::Rigidbody>();
  // Mass, drag and the surface values below decide how the ball slows and turns, so a new setting
  // on the real ball that affects rolling needs a line here too.
  body.setMass(realBody.mass());
  body.setDrag(realBody.drag());
  body.setAngularDrag(realBody.angularDrag());
  body.setFreezeRotation(realBody.freezeRotation());
  body.setContinuousCollision(realBody.continuousCollision());
  auto& shape = ball.addComponent<kg::SphereCollider>();
  shape.setRadius(realShape.radius());
  shape.setFriction(realShape.friction());
  shape.setRestitution(realShape.restitution());
  shape.setRollingFriction(realShape.rollingFriction());
  shape.setFrictionCombine(realShape.frictionCombine());
  shape.setRestitutionCombine(realShape.restitutionCombine());
  ghostBall_ = &body;
  scene_->runStartHooks();
}

bool aimGuide::aiming() const {
  if (controller_ == nullptr) return false;
  // Both animation values are compared with exactly zero, so the guide stays away until the pin
  // and button animations are fully at rest there.
  return mainScript::curScreen == "InGame" && !controller_->shotStarted && !controller_->bGamePaused &&
         !controller_->bGameComplete && !controller_->aiPlaying && !controller_->bBallSelectionActive &&
         controller_->pinsUpDownAnimValue == 0.0f && mainScript::btnAnimValue == 0.0f;
}

kg::Vec3 aimGuide::throwVelocityNow() const {
  // Before a swipe the guide shows a straight roll at a middle speed; once the finger heads up
  // the lane, its lean so far sets the direction as the throw would.
  float lean = 0.0f;
  const kg::Input* input = scene().services().input;
  if (controller_->tapStarted && input != nullptr && input->pointerHeld() && controller_->screenWidth > 0) {
    const kg::Vec2 p = input->pointerPosition();
    // The upward distance only opens the gate; it does not change the forward speed. On a screen
    // 1000 wide, a finger 20 up and 100 to the right gives a lean of 0.1, so the sideways speed is
    // a tenth of MAX_SHOOT_ANGLE.
    if (p.y - controller_->tapStartPos.y > 15.0f) lean = (p.x - controller_->tapStartPos.x) / controller_->screenWidth;
  }
  return {lean * static_cast<float>(mainScript::MAX_SHOOT_ANGLE), 0.0f, kNominalSpeed};
}

// The ghost ball keeps its motion from the previous run, so place, velocity and spin are all set
// anew. The start counts as the first point, which makes a path one point longer than its number
// of steps.
void aimGuide::beginPrediction(kg::Vec3 start, kg::Vec3 velocity) {
  ghostBall_->setPosition(start);
  ghostBall_->setVelocity(velocity);
  ghostBall_->setAngularVelocity(kg::Vec3(0.0f));
  working_.clear();
  working_.push_back(start);
  stepsTaken_ = 0;
  predicting_ = true;
}

// Advances the current prediction by at most maxSteps and returns true once it has ended. path_ is
// replaced only then, so readers see whole paths and not half-built ones. Call it only after
// beginPrediction: with nothing under way it would count the old points as another finished
// prediction.
bool aimGuide::stepPrediction(int maxSteps) {
  for (int k = 0; k < maxSteps && predicting_; ++k) {
    world_->step(kg::Clock::kFixedDeltaTime);
    kg::Vec3 p = ghostBall_->position();
    if (p.y > kMaxBallHeight) {
      // Only the height is put back; the velocity is left to the solver.
      p.y = kMaxBallHeight;
      ghostBall_->setPosition(p);
    }
    working_.push_back(p);
    ++stepsTaken_;
    const bool offLane = p.y < 0.2f;  // dropped into a gutter
    // The point is stored before these tests, so the path includes the one that ended it. The
    // speed test stops a ball that has all but come to rest, and the step limit bounds the work in
    // any case.
    if (p.z >= kEndZ || offLane || stepsTaken_ >= kMaxSteps || glm::length(ghostBall_->velocity()) < 0.5f) {
      predicting_ = false;
    }
  }
  if (predicting_) return false;
  path_ = working_;
  ++predictions_;
  return true;
}

std::vector<kg::Vec3> aimGuide::predictNow(kg::Vec3 start, kg::Vec3 velocity) {
  beginPrediction(start, velocity);
  // One call is enough, because the step limit ends the prediction within kMaxSteps; the loop only
  // states that the result must be finished.
  while (!stepPrediction(kMaxSteps)) {
  }
  return path_;
}

void aimGuide::placeDots() {
  if (path_.size() < 2) return hideDots();
  // Dots evenly spaced along the path's length, from a little ahead of the ball.
  std::vector<float> along(path_.size(), 0.0f);
  // along[k] is the rolled distance from the start to point k. Spacing by distance keeps the gaps
  // even where the ball slows and its points crowd together.
  for (std::size_t k = 1; k < path_.size(); ++k) along[k] = along[k - 1] + glm::distance(path_[k - 1], path_[k]);
  const float total = along.back();
  std::size_t seg = 1;
  for (int d = 0; d < kDots; ++d) {
    // The first dot sits at 6 percent of the length and the last at its end. For a path 100 long
    // that is 6 and 100, with gaps of 94 / 27, about 3.5.
    const float want = total * (0.06f + 0.94f * static_cast<float>(d) / static_cast<float>(kDots - 1));
    while (seg + 1 < path_.size() && along[seg] < want) ++seg;
    // Two equal points would give a span of zero; the floor keeps the division finite.
    const float span = std::max(1e-4f, along[seg] - along[seg - 1]);
    const float a = std::clamp((want - along[seg - 1]) / span, 0.0f, 1.0f);
    kg::Vec3 p = glm::mix(path_[seg - 1], path_[seg], a);
    // A centre at height 0.85 puts the dot at 0.03, and a lower one, as in a gutter, gives 0.03 as
    // well.
    p.y = std::max(0.0f, p.y - 0.85f) + 0.03f;  // on the surface under the ball's centre
    dots_[d]->transform().setPosition(p);
    dots_[d]->setActive(true);
  }
}

void aimGuide::hideDots() {
  for (kg::GameObject* d : dots_) d->setActive(false);
}

// The first dot can speak for the whole row because the dots are shown and hidden together.
bool aimGuide::dotsShown() const { return !dots_.empty() && dots_.front()->activeSelf(); }

void aimGuide::onFrame() {
  if (!guideEnabled || !aiming()) {
    if (dotsShown()) hideDots();
    // A half-run prediction is dropped, so aiming again starts from the ball's current place.
    predicting_ = false;
    return;
  }
  // Real time keeps the refresh rate independent of the game's time scale. The count also runs on
  // during a prediction, so one that takes longer than the interval is followed by the next a
  // frame later.
  sinceLast_ += scene().services().clock->unscaledDeltaTime();
  if (!predicting_ && sinceLast_ >= kRefreshSeconds) {
    sinceLast_ = 0;
    beginPrediction(ballObj_->transform().position(), throwVelocityNow());
  }
  // At 60 steps a frame, the longest prediction of 400 steps is spread over 7 frames.
  if (predicting_ && stepPrediction(kStepsPerFrame)) placeDots();
}

}  // namespace keglaro
