#include "presentation/instantReplay.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "game/mainScript.h"
#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/scene/Transform.h"
#include "platform/prefs/Prefs.h"
#include "platform/time/Clock.h"
#include "storage/PrefKeys.h"

namespace keglaro {

bool instantReplay::replayActive = false;
bool instantReplay::strikeReplays = false;
instantReplay* instantReplay::current_ = nullptr;

instantReplay::~instantReplay() {
  // Another instance may have registered itself since, so the pointer is cleared only when it
  // still means this one.
  if (current_ == this) current_ = nullptr;
  if (replayActive) replayActive = false;
}

void instantReplay::cancelRunning() {
  if (current_ != nullptr) current_->stopReplay();
}

namespace {

// A low camera over the left gutter short of the deck, looking across the rack as the ball comes in.
const kg::Vec3 kReplayCamPos{-5.2f, 2.3f, 73.0f};
const kg::Vec3 kReplayCamTarget{0.6f, 1.1f, 88.0f};
constexpr float kReplayFov = 46.0f;

void logEvent(kg::Scene& s, const std::string& text) {
  if (s.services().events != nullptr) s.services().events->add("replay", text);
}

}  // namespace

void instantReplay::onCreate() {
  current_ = this;
  // The flag is static, and one left set from an earlier scene would stop all recording in this
  // one.
  replayActive = false;
  const kg::Prefs* prefs = scene().services().prefs;
  strikeReplays = prefs != nullptr && keys::read(*prefs, keys::strikeReplays);
}

void instantReplay::setStrikeReplays(bool on) {
  // Showing the stored value (the Settings switch appearing) writes nothing.
  if (on == strikeReplays) return;
  strikeReplays = on;
  if (kg::Prefs* prefs = scene().services().prefs) keys::write(*prefs, keys::strikeReplays, on);
}

void instantReplay::onStart() {
  kg::Scene& s = scene();
  // The button and banner are optional and checked for null wherever they are used; the ball, pins
  // and camera are looked up with find because nothing works without them.
  replayButton_ = s.tryFind("Canvas/InGame/ScorecardParent/ReplayBtn");
  termBanner_ = s.tryFind("Canvas/InGame/TermDisplayParent");
  if (replayButton_ != nullptr) replayButton_->setActive(false);
  controller_ = s.find("ball").getComponent<mainScript>();
  real_[0] = &s.find("ball/ballMesh");
  for (int n = 0; n < 10; ++n) real_[1 + n] = &s.find("pin" + std::to_string(n));
  for (int b = 0; b < kBodies; ++b) realRenderers_[b] = &real_[b]->requireComponent<kg::MeshRenderer>();
  cameraObj_ = &s.find("camera");
  camera_ = &cameraObj_->requireComponent<kg::Camera>();
  // Room for the longest recording is taken up front, so steps_ does not reallocate in the middle
  // of a shot.
  steps_.reserve(kMaxSteps);
}

void instantReplay::capture() {
  Step step;
  for (int b = 0; b < kBodies; ++b) {
    const kg::Transform& t = real_[b]->transform();
    // World values are kept, so a pose does not depend on the parents of the real object. The
    // active flag is part of it: a pin switched off during the shot vanishes at the same moment in
    // the replay.
    step[b] = {t.position(), t.rotation(), t.lossyScale(), real_[b]->activeInHierarchy()};
  }
  steps_.push_back(step);
}

void instantReplay::onPhysicsStep() {
  if (controller_ == nullptr || replayActive) return;
  const bool shot = controller_->shotStarted;
  // Only the change from no shot to shot starts a recording; without wasShot_ each step of a shot
  // would clear the one before.
  if (shot && !wasShot_) {
    // A new ball: the old recording gives way.
    if (replayButton_ != nullptr) replayButton_->setActive(false);
    steps_.clear();
    impactStep_ = -1;
    recording_ = true;
    tailLeft_ = kTailSeconds;
  }
  wasShot_ = shot;
  if (!recording_) return;
  // Taken before capture, so the size is the index that the step about to be stored will get.
  if (impactStep_ < 0 && controller_->hitStarted) impactStep_ = static_cast<int>(steps_.size());
  capture();
  // The tail counts down only after the ball has reached the end. Two seconds at 50 steps a second
  // add about 100 steps.
  if (controller_->ballReachedEnd) tailLeft_ -= kg::Clock::kFixedDeltaTime;
  if (tailLeft_ <= 0 || static_cast<int>(steps_.size()) >= kMaxSteps) {
    // This must be cleared before the strike replay below, since startReplay refuses to run while
    // a recording is open.
    recording_ = false;
    logEvent(scene(), "recorded " + std::to_string(steps_.size()) + " steps, first contact at step " +
                          std::to_string(impactStep_));
    if (replayButton_ != nullptr) replayButton_->setActive(steps_.size() > 1);
    // All ten down with the first ball on a rack: a strike, replayed when the player asked.
    if (strikeReplays && controller_->curShot == 0 && controller_->totalFallenPins == 10 &&
        mainScript::curScreen == "InGame" && !controller_->bGamePaused) {
      startReplay();
    }
  }
}

void instantReplay::makeStandIns() {
  kg::Scene& s = scene();
  for (int b = 0; b < kBodies; ++b) {
    kg::GameObject& o = s.createObject("replay" + std::to_string(b), &gameObject());
    auto& r = o.addComponent<kg::MeshRenderer>();
    r.mesh = realRenderers_[b]->mesh;
    r.castShadows = realRenderers_[b]->castShadows;
    r.setMaterialName(realRenderers_[b]->materialName());
    o.setActive(false);
    standIns_[b] = &o;
  }
}

float instantReplay::speedAt(float trackTime) const {
  if (impactStep_ < 0) return 1.0f;
  const float impact = static_cast<float>(impactStep_) * kg::Clock::kFixedDeltaTime;
  // With first contact at step 100, which is 2.0 s, playback is slow between 1.4 and 2.6 s. That
  // 1.2 s of play then takes 4 s to watch.
  return std::abs(trackTime - impact) < kSlowHalfWidth ? kSlowFactor : 1.0f;
}

float instantReplay::replaySeconds() const {
  if (steps_.empty()) return 0;
  // Counts the intervals between steps, not the steps: 201 steps starting at step 40 give 160
  // intervals, or 3.2 s. Slow motion is not included, so watching takes longer.
  return static_cast<float>(static_cast<int>(steps_.size()) - 1 - firstStep_) * kg::Clock::kFixedDeltaTime;
}

void instantReplay::startReplay() {
  if (replayActive) {
    kg::logWarning("instantReplay: a replay is already running");
    return;
  }
  if (steps_.size() < 2 || recording_) {
    kg::logWarning("instantReplay: there is no finished ball to replay");
    return;
  }
  if (mainScript::curScreen != "InGame") {
    kg::logWarning("instantReplay: a ball is replayed on the lane only");
    return;
  }
  if (standIns_[0] == nullptr) makeStandIns();
  kg::Clock& clock = *scene().services().clock;
  // Saved before the clock is stopped, so a scale other than 1 also comes back afterwards.
  savedTimeScale_ = clock.timeScale();
  clock.setTimeScale(0);
  replayActive = true;
  // The stand-in ball wears the ball the player bowled with.
  if (kg::Material* m = realRenderers_[0]->sharedMaterial()) standIns_[0]->requireComponent<kg::MeshRenderer>().material() = *m;
  for (int b = 0; b < kBodies; ++b) {
    realRenderers_[b]->setEnabled(false);
    standIns_[b]->setActive(true);
  }
  if (termBanner_ != nullptr) {
    termBannerWasShown_ = termBanner_->activeSelf();
    termBanner_->setActive(false);
  }
  savedCamPos_ = cameraObj_->transform().position();
  savedCamRot_ = cameraObj_->transform().rotation();
  savedFov_ = camera_->fieldOfView;
  const int lead = static_cast<int>(kLeadSeconds / kg::Clock::kFixedDeltaTime);
  // The lead is 1.2 s, or 60 steps. Contact at step 90 starts the replay at step 30; contact at
  // step 40, or none at all, starts it at step 0.
  firstStep_ = impactStep_ >= 0 ? std::max(0, impactStep_ - lead) : 0;
  trackTime_ = static_cast<float>(firstStep_) * kg::Clock::kFixedDeltaTime;
  // The press that started the replay (a button) must not also skip it.
  savedPointerHeld_ = scene().services().input != nullptr && scene().services().input->pointerHeld();
  show(static_cast<float>(firstStep_));
  placeCamera();
  logEvent(scene(), "started at step " + std::to_string(firstStep_) + " of " + std::to_string(steps_.size()));
}

void instantReplay::stopReplay() {
  // Without a running replay the saved values are old or still defaults, and restoring them would
  // upset the camera and clock.
  if (!replayActive) return;
  replayActive = false;
  for (int b = 0; b < kBodies; ++b) {
    standIns_[b]->setActive(false);
    realRenderers_[b]->setEnabled(true);
  }
  cameraObj_->transform().setPosition(savedCamPos_);
  cameraObj_->transform().setRotation(savedCamRot_);
  camera_->fieldOfView = savedFov_;
  if (termBanner_ != nullptr) termBanner_->setActive(termBannerWasShown_);
  scene().services().clock->setTimeScale(savedTimeScale_);
  logEvent(scene(), "ended at " + std::to_string(trackTime_) + " s");
}

// Moves the playback clock along with the picture, so a running replay carries on from step k.
void instantReplay::seek(int k) {
  if (steps_.empty()) return;
  k = std::clamp(k, 0, static_cast<int>(steps_.size()) - 1);
  trackTime_ = static_cast<float>(k) * kg::Clock::kFixedDeltaTime;
  show(static_cast<float>(k));
}

void instantReplay::show(float stepPosition) {
  const int last = static_cast<int>(steps_.size()) - 1;
  const int k = std::clamp(static_cast<int>(std::floor(stepPosition)), 0, last);
  const int next = std::min(k + 1, last);
  const float a = std::clamp(stepPosition - static_cast<float>(k), 0.0f, 1.0f);
  for (int b = 0; b < kBodies; ++b) {
    const Pose& p0 = steps_[k][b];
    const Pose& p1 = steps_[next][b];
    kg::Transform& t = standIns_[b]->transform();
    t.setPosition(glm::mix(p0.position, p1.position, a));
    t.setRotation(glm::slerp(p0.rotation, p1.rotation, a));
    t.setLocalScale(p0.scale);
    // Visibility cannot be blended, so it comes from the earlier step, as does the scale.
    standIns_[b]->setActive(p0.visible);
  }
}

instantReplay::Pose instantReplay::shownPose(int body) const {
  // The checked access throws for an index outside 0 to 10.
  const kg::Transform& t = standIns_.at(body)->transform();
  return {t.position(), t.rotation(), t.lossyScale(), standIns_.at(body)->activeSelf()};
}

void instantReplay::placeCamera() {
  kg::Transform& t = cameraObj_->transform();
  t.setPosition(kReplayCamPos);
  // quatLookAtLH expects a direction of unit length, hence the normalize.
  t.setRotation(glm::quatLookAtLH(glm::normalize(kReplayCamTarget - kReplayCamPos), kg::Vec3(0, 1, 0)));
  camera_->fieldOfView = kReplayFov;
}

void instantReplay::onFrame() {
  if (!replayActive) return;
  // Leaving the lane (the match quit, another screen) ends the replay.
  if (mainScript::curScreen != "InGame") {
    stopReplay();
    return;
  }
  const kg::Input* input = scene().services().input;
  if (input != nullptr) {
    if (savedPointerHeld_ && !input->pointerHeld()) savedPointerHeld_ = false;
    if (input->pointerPressed() || input->backReleased()) {
      logEvent(scene(), "skipped");
      stopReplay();
      return;
    }
  }
  // The game clock stands still during a replay, so only unscaled time can move it on.
  const float dt = scene().services().clock->unscaledDeltaTime();
  // A frame of 0.1 s near the contact advances the recording by 0.03 s, which is one and a half
  // steps.
  trackTime_ += dt * speedAt(trackTime_);
  const float position = trackTime_ / kg::Clock::kFixedDeltaTime;
  // startReplay demands at least two steps, so the subtraction cannot wrap below zero.
  if (position >= static_cast<float>(steps_.size() - 1)) {
    stopReplay();
    return;
  }
  show(position);
  placeCamera();
}

}  // namespace keglaro
