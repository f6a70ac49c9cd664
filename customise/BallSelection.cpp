// Ball selection: the carousel of sixteen balls in two sets of eight, the marker over the chosen
// ball, the set arrow, the random toggle, and the ball each player bowls with.
#include <string>

#include "customise/ballSelectScaleAnim.h"
#include "game/mainScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Widgets.h"
#include "storage/PrefKeys.h"
#include "ui/accessibilityOptions.h"

namespace keglaro {

namespace {
constexpr int kBalls = 16;
// Ball number divided by this gives the set: 0 to 7 are set 0 and 8 to 15 are set 1, the values
// ballSelectionGroup holds.
constexpr int kBallsPerSet = 8;
constexpr float kLiftSmoothTime = 0.08f;
constexpr float kMarkerSmoothTime = 0.2f;
constexpr float kMarkerSpin = 100.0f;  // degrees a second
constexpr float kMarkerHeight = 1.5f;
// Added on top of kMarkerHeight, so the marker moves between 1.5 and 1.9.
constexpr float kMarkerBob = 0.4f;
constexpr float kGroupSmoothTime = 0.3f;
constexpr float kArrowRayLength = 1000.0f;
constexpr float kBallRayLength = 100.0f;

// Every collider the carousel reads as a ball must be named with its number.
void checkBallNames(kg::GameObject& obj) {
  // A tagged object without a collider passes, since a ray cannot hit it. The walk covers the
  // whole subtree and stops at the first bad name, so a naming mistake shows at start and not at
  // the first tap.
  if (obj.compareTag("ballSelectTag") && obj.getComponent<kg::Collider>() &&
      ballSelectScaleAnim::ballNumberFromName(obj.name()) < 0) {
    throw kg::SceneError("'" + obj.path() + "' is tagged ballSelectTag but its name is not a ball number 0 to 15");
  }
  for (kg::Transform* child : obj.transform().children()) checkBallNames(child->gameObject());
}
}  // namespace

void mainScript::ballSelectionInit() {
  kg::Scene& s = scene();
  ballSelectedArrowObjTransform = &s.find("ballSelectionParent/arrowBallSelection").transform();
  // The marker stays invisible at scale zero until setBallSelectArrowPos places it and gives it
  // scale one.
  ballSelectedArrowObjTransform->setLocalScale(kg::Vec3(0.0f));
  ballSelectedArrowHideParentTransform = &s.find("ballSelectionParent/arrowHideParent").transform();

  kg::Random& random = *s.services().random;
  ballSelectionBallArray.assign(kBalls, nullptr);
  ballSelectionBallMeshParentArray.assign(kBalls, nullptr);
  ballSelectionBallMeshArray.assign(kBalls, nullptr);
  for (int k = 0; k < kBalls; ++k) {
    // Each ball is three nested objects, so that its movements do not overwrite one another:
    // ballSelectScaleAnim slides and scales the outer one, the lift raises "parent", which can
    // also carry the marker, and "mesh" holds the turn and the picture.
    const std::string base = "ballSelectionParent/" + std::to_string(k);
    ballSelectionBallArray[k] = &s.find(base);
    ballSelectionBallMeshParentArray[k] = &s.find(base + "/parent");
    ballSelectionBallMeshArray[k] = &s.find(base + "/parent/mesh");
    const kg::Vec3 angles(static_cast<float>(random.range(0, 360)), static_cast<float>(random.range(0, 360)),
                          static_cast<float>(random.range(0, 360)));
    // Only the mesh gets the random turn, so the lift and the marker keep their upright axes.
    ballSelectionBallMeshArray[k]->transform().setLocalEulerAngles(angles);
  }
  // The whole scene is checked, not just the carousel, because ballSelectionUpdate accepts any
  // collider with the tag, wherever it sits.
  for (kg::GameObject* root : s.roots()) checkBallNames(*root);

  bBallSelectionActive = false;
  ballGroupSelectArrowTransform = &s.find("ballSelectionParent/groupSelectArrow").transform();
  randomBallToggleComponent = &s.find("Canvas/BallSelect/RandomToggle").requireComponent<kg::Toggle>();
  ballSelectTitleText = &s.find("Canvas/BallSelect/Title").requireComponent<kg::Text>();

  ballsTextures.assign(kBalls, {});
  for (int k = 0; k < kBalls; ++k) {
    const std::string path = "Textures/" + std::to_string(k);
    // Without a resources service the path is stored unchecked.
    if (s.services().resources) s.services().resources->resolve(path);  // a missing picture fails here, by name
    ballsTextures[k] = path;
    // Each carousel ball draws with a material of its own.
    ballSelectionBallMeshArray[k]->requireComponent<kg::MeshRenderer>().material().setMainTexture(
        kg::TextureRef::resource(path));
  }
  // Comes last because setBallForPlayer does nothing until ballsTextures holds all sixteen
  // entries.
  setBallForPlayer();
}

void mainScript::onClickBallSelect() {
  // The ball is chosen on the lane, between throws of a match.
  if (!needsMatch("onClickBallSelect")) return;
  if (curScreen != "InGame" || shotStarted) {
    kg::logWarning("onClickBallSelect refused: the ball is chosen on the lane before a throw");
    return;
  }
  if (aiPlaying) {
    messageBoxOk("BALL CAN NOT BE SELECTED WHEN CPU IS PLAYING.", "");
    return;
  }
  switchScreen("BallSelect");
  doThisAfterAnim("showBallSelection");
  bGamePaused = false;
  // Set while the screen is still on its way, which is why ballSelectionUpdate accepts the pending
  // screen as well as the current one.
  bBallSelectionActive = true;
  // The carousel moves by the clock's delta time, so time has to run at normal speed here even if
  // the game was paused.
  scene().services().clock->setTimeScale(1.0f);
}

void mainScript::showBallSelection() {
  cameraObjTransform->setParent(camParentObjBallSelectTransform);
  setBallSelectArrowPos();
  // Toggle, title, marker and set all belong to the player whose turn it is, so they are refreshed
  // at each opening.
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  randomBallToggleComponent->setIsOnWithoutNotify(randomBallEnabled[p] == 1);
  ballSelectTitleText->text = "SELECT BALL\n[ " + playerNameString + " ]";
  switchBallSelectSet(ballSelectionGroup[p]);
  // The swoosh is a sound like any other: silent while sound is off.
  if (soundEnabled) uiAudioSource->playOneShot(swooshSound1);
}

void mainScript::ballSelectionUpdate() {
  // Open only while its screen is on show or on its way: a selection whose screen went away by
  // any other road than OK (or whose closing was overtaken by another transition) closes.
  if (curScreen != "BallSelect" && screenToGoAfterMenuAnim != "BallSelect") {
    bBallSelectionActive = false;
    return;
  }
  kg::Scene& s = scene();
  const kg::Clock& clock = s.clock();
  const float dt = clock.deltaTime();
  const std::size_t p = static_cast<std::size_t>(currentTurn);

  // 1. The lifters.
  for (int k = 0; k < kBalls; ++k) {
    ballSelMoveUpAnimValue[k] =
        kg::smoothDamp(ballSelMoveUpAnimValue[k], ballSelMoveUpAnimTarget[k], ballSelMoveUpAnimVel[k], kLiftSmoothTime, dt);
    kg::Transform& lifter = ballSelectionBallMeshParentArray[k]->transform();
    kg::Vec3 lp = lifter.localPosition();
    // The eased value is used directly as the height: 0 is at rest and 1 is fully raised.
    lp.y = ballSelMoveUpAnimValue[k];
    lifter.setLocalPosition(lp);
  }

  // 2. The marker glides to its ball, spins and bobs (with reduced motion it only glides).
  const bool still = accessibilityOptions::reducedMotion;
  kg::Transform& marker = *ballSelectedArrowObjTransform;
  kg::Vec3 mp = marker.localPosition();
  // The marker is a child of its ball and kept its world place when it changed parent, so its
  // local z starts as the distance between the two balls. Going from ball 2 at z -4 to ball 5 at z
  // -10 it starts at 6, and easing that to 0 makes the glide.
  mp.z = kg::smoothDamp(mp.z, 0.0f, ballSelArrowAnimVel, kMarkerSmoothTime, dt);
  mp.y = kMarkerHeight + (still ? 0.0f : kg::pingPong(clock.time(), kMarkerBob));
  marker.setLocalPosition(mp);
  // Multiplying on the right turns the marker about its own y axis, by 2 degrees for a frame of
  // 0.02 seconds.
  if (!still) marker.setLocalRotation(marker.localRotation() * kg::quatFromEuler({0.0f, kMarkerSpin * dt, 0.0f}));

  // 3. The rows slide between the sets; the set arrow turns with them.
  ballSelectMoveGroupValue =
      kg::smoothDamp(ballSelectMoveGroupValue, ballSelectMoveGroupTarget, ballSelectMoveGroupVel, kGroupSmoothTime, dt);
  // The value runs from 0 to 1, so the arrow turns half a circle between the sets and stands at 90
  // degrees midway.
  ballGroupSelectArrowTransform->setLocalEulerAngles({0.0f, ballSelectMoveGroupValue * 180.0f, 0.0f});

  const kg::Input& input = *s.services().input;
  kg::PhysicsWorld& physics = *s.services().physics;
  const kg::Ray ray = cameraObjCamera->screenPointToRay(input.pointerPosition());

  // 4. A tap on the set arrow swaps the sets.
  if (input.pointerReleased()) {
    if (physics.raycast(ray.origin, ray.direction, rayHit, kArrowRayLength) && rayHit.collider &&
        rayHit.collider->gameObject().name() == "groupSelectArrow") {
      // Subtracting from 1 swaps 0 and 1.
      switchBallSelectSet(1 - ballSelectionGroup[p]);
      playButtonClickSound();
    }
  }

  // 5. Lifting the finger lowers every ball.
  if (input.pointerReleased()) ballSelMoveUpAnimTarget.fill(0.0f);

  // 6. A finger resting on a ball chooses it and raises it.
  if (input.pointerHeld()) {
    if (!physics.raycast(ray.origin, ray.direction, rayHit, kBallRayLength) || !rayHit.collider) {
      // A finger over nothing lowers the balls, whereas a hit on an untagged collider leaves the
      // targets alone.
      ballSelMoveUpAnimTarget.fill(0.0f);
    } else if (kg::GameObject& hit = rayHit.collider->gameObject(); hit.compareTag("ballSelectTag")) {
      const int k = ballSelectScaleAnim::ballNumberFromName(hit.name());
      if (k < 0) {
        // checkBallNames refuses such names at start, so this covers objects that are added,
        // renamed or tagged later.
        kg::logError("'" + hit.path() + "' is tagged ballSelectTag but is not named with a ball number; ignored");
      } else if (k != curSelectedBall[p]) {
        // Reached only when the number changes, so a finger held on one ball does not attach the
        // marker anew every frame.
        curSelectedBall[p] = k;
        randomBallToggleComponent->setIsOnWithoutNotify(false);
        // Cleared before setBallSelectArrowPos, which reads this flag and would otherwise send the
        // marker to its hiding place.
        randomBallEnabled[p] = 0;
        // Lowering all balls first keeps at most one target raised when the finger slides from
        // ball to ball.
        ballSelMoveUpAnimTarget.fill(0.0f);
        ballSelMoveUpAnimTarget[static_cast<std::size_t>(k)] = 1.0f;
        setBallSelectArrowPos();
      }
    }
  }
}

// Takes any non-zero value as set 1. Only the arriving eight are switched on here; the leaving
// ones switch themselves off in ballSelectScaleAnim::onFrame once they have shrunk.
void mainScript::switchBallSelectSet(int val) {
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  ballSelectionGroup[p] = val != 0 ? 1 : 0;
  const int first = ballSelectionGroup[p] * kBallsPerSet;
  for (int k = first; k < first + kBallsPerSet; ++k) ballSelectionBallArray[k]->setActive(true);
  // Only the target jumps. ballSelectionUpdate eases the value towards it, and the balls read both
  // to place themselves.
  ballSelectMoveGroupTarget = static_cast<float>(ballSelectionGroup[p]);
}

void mainScript::onClickBallSelectArrow(int val) { switchBallSelectSet(val); }

void mainScript::setBallSelectArrowPos() {
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  // With random on no single ball is chosen, so the marker moves to a parent set aside for hiding
  // it.
  kg::Transform* parent = randomBallEnabled[p] != 0
                              ? ballSelectedArrowHideParentTransform
                              : &ballSelectionBallMeshParentArray[static_cast<std::size_t>(curSelectedBall[p])]->transform();
  // Keeping the world place leaves a distance for ballSelectionUpdate to glide over; without it
  // the marker would jump.
  ballSelectedArrowObjTransform->setParent(parent, true);
  ballSelectedArrowObjTransform->setLocalScale(kg::Vec3(1.0f));
}

void mainScript::onRandomBallToggle(bool val) {
  randomBallEnabled[static_cast<std::size_t>(currentTurn)] = val ? 1 : 0;
  setBallSelectArrowPos();
}

void mainScript::onClickBallSelectOk() {
  switchScreen("InGame");
  doThisAfterAnim("hideBallSelection");
  cameraObjTransform->setParent(camParentObjInGameTransform);
  kg::Prefs& prefs = *scene().services().prefs;
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  // Preference keys are built per player, so only the current player's choice is written.
  prefs.setInt(keys::curSelectedBall(currentTurn), curSelectedBall[p]);
  prefs.setInt(keys::randomBallEnabled(currentTurn), randomBallEnabled[p]);
  setBallForPlayer();
  // A chosen ball decides its set: 11 / 8 gives 1, so the next opening shows that ball even if the
  // player had moved on to the other set. With random on, the set on show is kept, because
  // setBallForPlayer draws from it.
  if (randomBallEnabled[p] == 0) ballSelectionGroup[p] = curSelectedBall[p] / kBallsPerSet;
  prefs.setInt(keys::ballSelectionGroup(currentTurn), ballSelectionGroup[p]);
  if (soundEnabled) uiAudioSource->playOneShot(swooshSound1);
}

void mainScript::hideBallSelection() { bBallSelectionActive = false; }

// Works out a ball number for the current player, then puts its picture on the shared material of
// the bowled ball. A random pick is not stored in curSelectedBall, so each call can give another
// ball.
void mainScript::setBallForPlayer() {
  const std::size_t p = static_cast<std::size_t>(currentTurn);
  int ball = -1;
  if (randomBallEnabled[p] == 0) {
    ball = curSelectedBall[p];
  } else if (randomBallEnabled[p] == 1) {
    // In a match against the CPU the second player keeps its stored ball even with random on.
    if (gameMode == VS_CPU && p == 1) {
      ball = curSelectedBall[1];
    } else if (p == 0 && throwNumber[0] == 0 && ballSelectionGroup[0] == 0) {
      // Player one, with the first set and no throw made yet, gets ball 0 instead of a draw.
      ball = 0;
    } else {
      // The set picks the block of eight: set 1 starts at 8, so a draw of 3 gives ball 11.
      ball = kBallsPerSet * ballSelectionGroup[p] + scene().services().random->range(0, kBallsPerSet);
    }
  }
  // A flag other than 0 or 1 leaves the number at -1, and the ball keeps its present picture.
  if (ball < 0 || ball >= kBalls || ballsTextures.size() != static_cast<std::size_t>(kBalls)) return;
  if (kg::Material* m = innerMeshObj->requireComponent<kg::MeshRenderer>().sharedMaterial()) {
    m->setMainTexture(kg::TextureRef::resource(ballsTextures[static_cast<std::size_t>(ball)]));
  }
}

}  // namespace keglaro
