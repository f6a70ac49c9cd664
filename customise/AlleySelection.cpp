// Alley selection: the lane floor's picture and the backdrop's picture with its particle effect,
// stepped with four arrows in the scene or drawn at random at every start of the game.
#include <string>

#include "game/mainScript.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Widgets.h"
#include "storage/PrefKeys.h"

namespace keglaro {

namespace {
constexpr float kArrowRayLength = 1000.0f;

// Changes the main texture of the renderer's shared material. A null renderer, an index outside
// the list or a renderer without a material leaves the picture as it was.
void applyPicture(kg::MeshRenderer* renderer, const std::vector<std::string>& pictures, int index) {
  if (!renderer || index < 0 || index >= static_cast<int>(pictures.size())) return;
  if (kg::Material* m = renderer->sharedMaterial()) {
    m->setMainTexture(kg::TextureRef::resource(pictures[static_cast<std::size_t>(index)]));
  }
}

// One step along a list of `count` entries, wrapping round at both ends.
int stepWrapped(int index, int step, int count) {
  index += step;
  // An overshoot lands on the opposite end whatever its size. With count 5, 4 + 1 gives 5 and
  // returns 0, while 0 - 1 gives -1 and returns 4. With count 1 both directions return 0.
  if (index > count - 1) return 0;
  if (index < 0) return count - 1;
  return index;
}
}  // namespace

// Expects selectedGround, selectedMask and randomAlleyEnabled to hold their stored values already:
// it corrects and shows them but does not read the preferences itself.
void mainScript::alleySelectionInit() {
  kg::Scene& s = scene();
  // Both lists need an entry, because index 0 is the fallback below and the random draw needs a
  // range that is not empty.
  if (groundTextureArray.empty() || maskTextureArray.empty()) {
    throw kg::SceneError("the controller on '" + gameObject().path() +
                         "' needs at least one picture in groundTextureArray and in maskTextureArray");
  }
  changeAlleyParentObj = &s.find("changeAlleyParent");
  changeAlleyParentObj->setActive(false);
  groundObjRenderer = &s.find("levelParent/laneWood2").requireComponent<kg::MeshRenderer>();
  maskObjRenderer = &s.find("levelParent/maskMesh").requireComponent<kg::MeshRenderer>();
  randomAlleyToggleComponent = &s.find("Canvas/ChangeAlley/RandomToggle").requireComponent<kg::Toggle>();
  // Shows the stored flag without notifying listeners, so that setting up the screen does not
  // count as a change by the player.
  randomAlleyToggleComponent->setIsOnWithoutNotify(randomAlleyEnabled);

  // One effect belongs to each mask picture, under the same index. Three pictures need
  // MaskParticles/0 to MaskParticles/2 in the scene.
  maskParticlesArray.assign(maskTextureArray.size(), nullptr);
  for (std::size_t i = 0; i < maskParticlesArray.size(); ++i) {
    maskParticlesArray[i] = &s.find("MaskParticles/" + std::to_string(i));
  }
  // A stored index that no longer fits its list (the lists are the scene's) shows the first.
  if (selectedGround < 0 || selectedGround >= static_cast<int>(groundTextureArray.size())) selectedGround = 0;
  if (selectedMask < 0 || selectedMask >= static_cast<int>(maskTextureArray.size())) selectedMask = 0;

  // A random start replaces both stored picks in memory. The preferences keep the old ones until
  // OK is pressed.
  if (randomAlleyEnabled) {
    setRandomAlley();
  } else {
    applyPicture(groundObjRenderer, groundTextureArray, selectedGround);
    applyPicture(maskObjRenderer, maskTextureArray, selectedMask);
    showHideMaskParticle();
  }
}

void mainScript::onClickChangeAlley() {
  switchScreen("ChangeAlley");
  gameNameTargetPos = 1;
  // The follow-up step is given as text, so renaming showChangeAlley means changing this string
  // too.
  doThisAfterAnim("showChangeAlley");
}

void mainScript::showChangeAlley() {
  cameraObjTransform->setParent(camParentObjChangeAlleyTransform);
  changeAlleyParentObj->setActive(true);
}

// Acts only on the frame in which the pointer is released, and tells the arrows apart by the name
// of the object that was hit, so these four names must match the scene.
void mainScript::changeAlleyUpdate() {
  kg::Scene& s = scene();
  const kg::Input& input = *s.services().input;
  if (!input.pointerReleased()) return;
  const kg::Ray ray = cameraObjCamera->screenPointToRay(input.pointerPosition());
  if (!s.services().physics->raycast(ray.origin, ray.direction, rayHit, kArrowRayLength) || !rayHit.collider) return;
  const std::string& name = rayHit.collider->gameObject().name();
  if (name == "groundLeftArrow") {
    onClickGroundSelectArrow(-1);
  } else if (name == "groundRightArrow") {
    onClickGroundSelectArrow(1);
  } else if (name == "maskLeftArrow") {
    onClickMaskSelectArrow(-1);
  } else if (name == "maskRightArrow") {
    onClickMaskSelectArrow(1);
  } else {
    // Leaves before the click sound, so a tap on anything else in the scene stays silent.
    return;
  }
  playButtonClickSound();
}

void mainScript::onClickGroundSelectArrow(int val) {
  selectedGround = stepWrapped(selectedGround, val, static_cast<int>(groundTextureArray.size()));
  applyPicture(groundObjRenderer, groundTextureArray, selectedGround);
  // Stepping by hand ends the random choice. The toggle is changed without notifying, so the flag
  // has to be cleared by the explicit call that follows.
  randomAlleyToggleComponent->setIsOnWithoutNotify(false);
  onRandomAlleyToggle(false);
}

void mainScript::onClickMaskSelectArrow(int val) {
  selectedMask = stepWrapped(selectedMask, val, static_cast<int>(maskTextureArray.size()));
  applyPicture(maskObjRenderer, maskTextureArray, selectedMask);
  // The effect follows selectedMask, so this comes after the step; otherwise the previous mask's
  // particles would stay on.
  showHideMaskParticle();
  randomAlleyToggleComponent->setIsOnWithoutNotify(false);
  onRandomAlleyToggle(false);
}

void mainScript::onRandomAlleyToggle(bool val) { randomAlleyEnabled = val; }

// Reads the flag that onRandomAlleyToggle stores, so that one has to run first. Switching random
// off keeps the pictures now on show.
void mainScript::onClickRandomAlleyToggle() {
  if (randomAlleyEnabled) setRandomAlley();
}

void mainScript::setRandomAlley() {
  kg::Random& random = *scene().services().random;
  // Floor and backdrop are drawn independently, so every pairing can come up, including the one
  // already on show.
  selectedGround = random.range(0, static_cast<int>(groundTextureArray.size()));
  selectedMask = random.range(0, static_cast<int>(maskTextureArray.size()));
  applyPicture(groundObjRenderer, groundTextureArray, selectedGround);
  applyPicture(maskObjRenderer, maskTextureArray, selectedMask);
  showHideMaskParticle();
}

// Leaves at most one effect active, the one at position selectedMask. It has to be called again
// whenever selectedMask changes.
void mainScript::showHideMaskParticle() {
  for (std::size_t i = 0; i < maskParticlesArray.size(); ++i) {
    if (maskParticlesArray[i]) maskParticlesArray[i]->setActive(static_cast<int>(i) == selectedMask);
  }
}

void mainScript::onClickChangeAlleyOk() {
  gameNameTargetPos = 0;
  switchScreen("MainMenu");
  doThisAfterAnim("hideChangeAlley");
  // The camera goes back at once, while the alley objects stay active until hideChangeAlley runs
  // after the animation.
  cameraObjTransform->setParent(camParentObjMainMenuTransform);
  // The arrows and the toggle change only the members; their values reach the preferences here.
  kg::Prefs& prefs = *scene().services().prefs;
  keys::write(prefs, keys::selectedGround, selectedGround);
  keys::write(prefs, keys::selectedMask, selectedMask);
  keys::write(prefs, keys::randomAlleyEnabled, randomAlleyEnabled);
}

void mainScript::hideChangeAlley() { changeAlleyParentObj->setActive(false); }

}  // namespace keglaro
