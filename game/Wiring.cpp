// Start-up and the frame loop of the controller: the wiring of scene objects and interface
// elements, the screen-shape rules, the order of the frame steps and the camera's settle.
#include <cmath>

#include "game/mainScript.h"
#include "presentation/instantReplay.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/Clock.h"
#include "platform/ui/Widgets.h"
#include "presentation/ExtensionMethods.h"
#include "services/adMobScript.h"
#include "scoring/termScript.h"
#include "ui/accessibilityOptions.h"
#include "ui/rateGameMsgScript.h"

namespace keglaro {

using namespace ExtensionMethods;

// Takes the turn panel's place in the scene as its shown position, then shifts the panel by the
// current animation value. onCreate calls this after it has set the screen sizes, and it runs
// before onStart wires the other pointers, so it can rely only on what it finds itself.
void mainScript::runCreationHook() {
  version = "v" KEGLARO_VERSION;
  kg::GameObject& turn = scene().find("Canvas/InGame/CurTurnDisplay");
  curTurnDisplayRectTransform = &turn.requireRectTransform();
  curTurnDisplayTargetPosX = curTurnDisplayRectTransform->anchoredPosition.x;
  // A value of 0 leaves the panel at its target and 1 puts it at x = 0. With a target of 100 and a
  // value of 0.25 it stands at 75.
  SetAnchoredPositionX(*curTurnDisplayRectTransform, curTurnDisplayTargetPosX - curTurnDisplayTargetPosX * curTurnAnimValue);
  curTurnDisplayText = &scene().find("Canvas/InGame/CurTurnDisplay/Name").requireComponent<kg::Text>();
}

// The order matters. findUIObjectsAndComponents copies playerNames and spinAfterThrow into
// widgets, so whatever loadSavedData puts there has to be in place first. The screen-shape rules
// then use the scorecard and camera pointers that the two find methods set.
void mainScript::onStart() {
  scene().services().clock->setTimeScale(1.0f);
  gameCenterInit();
  loadSavedData();
  findGameObjectsAndComponents();
  findUIObjectsAndComponents();

  // 4:3 screens: the scorecard is made smaller.
  const float w = static_cast<float>(scene().services().screenWidth);
  const float h = static_cast<float>(scene().services().screenHeight);
  // Rounding down lets near matches pass: 1024 by 768 upright gives 133.3 and so 133. Any ratio
  // from 1.33 up to just under 1.34 is treated as 4:3.
  if (static_cast<int>(std::floor(100.0f * h / w)) == 133) {
    kg::Vec3 s = scorecardParentRectTransform->localScale();
    scorecardParentRectTransform->setLocalScale({0.8f, 0.8f, s.z});
    // The target shrinks with the panel, or the smaller scorecard would rest at the offset meant
    // for full size. The position is then set again because findUIObjectsAndComponents placed it
    // from the unscaled target: -100 becomes -80.
    scorecardTargetPosY *= 0.8f;
    SetAnchoredPositionY(*scorecardParentRectTransform, scorecardTargetPosY - scorecardTargetPosY * scorecardAnimValue);
  }
  // Tall screens keep the horizontal view a 60-degree vertical angle gives on 9:16.
  if (static_cast<int>(std::floor(100.0f * screenHeight / screenWidth)) > 177) {
    // A 9:16 screen gives exactly 177 and keeps the scene's angle, while 1080 by 2400 gives 222
    // and comes here. defaultFOV has to follow the camera, since viewAngleStep builds each angle
    // of a throw on it.
    cameraObjCamera->fieldOfView = kg::verticalFovForHorizontal(fixedHorizontalFOV, cameraObjCamera->aspect());
    defaultFOV = cameraObjCamera->fieldOfView;
  }

  // The same pose that cameraSettleStep computes for a cameraAnimSpeed of 0, so the menu sway
  // starts from here without a jump.
  camParentObjMainMenuTransform->setPosition({0, 9, -48});
  camParentObjMainMenuTransform->setEulerAngles({9.5f, 0, 0});
  // From now on cameraSettleStep sees the menu rig as the parent and brings the camera's local
  // offset and rotation to zero.
  cameraObjTransform->setParent(camParentObjMainMenuTransform, true);

  // Read while the ball still stands where the scene put it, before a throw can move it.
  ballStartPos = thisTransform->position();
  ballSelectionInit();
  alleySelectionInit();

  // throwTheBall and onPhysicsStep use ballRollingAudioSource without a null test, so neither may
  // run before these lookups.
  musicAudioSource = &scene().find("music").requireComponent<kg::AudioSource>();
  thisAudioSource = &gameObject().requireComponent<kg::AudioSource>();
  ballRollingAudioSource = &scene().find("ballRollingSoundObj").requireComponent<kg::AudioSource>();
  uiAudioSource = &scene().find("uiSounds").requireComponent<kg::AudioSource>();

  kg::Audio& audio = *scene().services().audio;
  buttonClickSound = audio.loadClip("Sounds/buttonClick");
  strikeSounds = {audio.loadClip("Sounds/strike1"), audio.loadClip("Sounds/strike2"), audio.loadClip("Sounds/strike3")};
  strikeCheersSounds = {audio.loadClip("Sounds/strikeCheers1"), audio.loadClip("Sounds/strikeCheers2"),
                        audio.loadClip("Sounds/strikeCheers3")};
  spareCheersSounds = {audio.loadClip("Sounds/spareCheers1")};
  gutterballSounds = {audio.loadClip("Sounds/gutterball1")};
  onePinFallSound = audio.loadClip("Sounds/onePinFall1");
  gameCompleteSound = audio.loadClip("Sounds/keglaro3-music3-outro-sounds");
  gameCompleteMusic = audio.loadClip("Musics/keglaro3-music3-outro");
  swooshSound1 = audio.loadClip("Sounds/swoosh1");

  // The slider shows the stored volume without raising its change event, so filling it in does not
  // count as the player moving it.
  scene().find("Canvas/Settings/MusicSlider").requireComponent<kg::Slider>().setValueWithoutNotify(musicVol);
  setMenuMusicVol(musicVolMultiplierMenu);

  adMobComponent = &scene().find("AdMob").requireComponent<adMobScript>();
  adMobComponent->RequestBanner();
  bannerAdPlaceObj->setActive(true);
  // A shared static: it keeps this value beyond this controller, until resetControllerStatics puts
  // it back to 0.
  adDisplacement = 100;

  setupMenuSystem();
}

void mainScript::gameCenterInit() { scene().find("Canvas/HighScores/GameCenterBtn").setActive(false); }

// Caches plain addresses that the other methods use without checking. They are not looked up again
// here, so the named objects have to stay alive as long as the controller works with them.
void mainScript::findGameObjectsAndComponents() {
  kg::Scene& s = scene();
  thisRigidbody = &gameObject().requireComponent<kg::Rigidbody>();
  ballDrag = thisRigidbody->drag();
  ballAngularDrag = thisRigidbody->angularDrag();
  thisTransform = &transform();
  cameraObjTransform = &s.find("camera").transform();
  cameraObjCamera = &s.find("camera").requireComponent<kg::Camera>();
  camParentObjMainMenuTransform = &s.find("cameraMainMenuParent").transform();
  camParentObjInGameTransform = &s.find("cameraInGameParent").transform();
  camParentObjBallSelectTransform = &s.find("cameraBallSelectParent").transform();
  camParentObjChangeAlleyTransform = &s.find("cameraAlleySelectParent").transform();
  innerMeshObj = &s.find("ball/ballMesh");
  innerMeshTransform = &innerMeshObj->transform();
  ballShadowObjTransform = &s.find("ballShadow").transform();
  ballGutterShadowObj = &s.find("ballShadow/ballShadowGutter");
  ballGutterShadowObj->setActive(false);
  wiperAnimatorComponent = &s.find("levelParent/wiper1").requireComponent<kg::Animator>();
  kg::GameObject& wiperShadow = s.find("wiperShadow");
  wiperShadowObjTransform = &wiperShadow.transform();
  wiperShadowObjRenderer = &wiperShadow.requireComponent<kg::MeshRenderer>();
  // Alpha 0 starts the wiper's shadow fully transparent. The colour goes into the shared material,
  // so another renderer using the same material would change with it.
  wiperShadowObjRenderer->sharedMaterial()->color = {1, 1, 1, 0};
  wiperShadowPosTargetTransform = &s.find("levelParent/wiper1/wiperMesh1/wiperMesh2/wiperMesh3/collisionPos").transform();
  pinSetterObjTransform = &s.find("levelParent/pinSetter").transform();
  touchTrailObjTransform = &s.find("touchTrail").transform();
  // One number ties everything together: pin7 in the scene is slot 7 in each array and Front7 on
  // the pins display. fallTrigger reports pins by the same number.
  for (int pin = 0; pin < 10; ++pin) {
    const std::string n = std::to_string(pin);
    pinsArray[pin] = &s.find("pin" + n);
    pinsRigidbodyArray[pin] = &pinsArray[pin]->requireComponent<kg::Rigidbody>();
    pinPosArray[pin] = pinsArray[pin]->transform().position();
    // A single value stands for the whole rack. Each pass overwrites it, so what remains is the
    // drag of pin 9, and the same goes for the angular drag.
    pinDrag = pinsRigidbodyArray[pin]->drag();
    pinAngularDrag = pinsRigidbodyArray[pin]->angularDrag();
    uiPinsDisplayObjArray[pin] = &s.find("Canvas/InGame/ScorecardParent/PinsDisplay/Front" + n);
  }
}

void mainScript::findUIObjectsAndComponents() {
  kg::Scene& s = scene();
  bannerAdPlaceObj = &s.find("Canvas/BannerAdPlace");
  scorecardObj = &s.find("Canvas/InGame/ScorecardParent/Scorecard");
  scorecardObj->setActive(false);
  scorecardParentRectTransform = &s.find("Canvas/InGame/ScorecardParent").requireRectTransform();
  scorecardTargetPosY = scorecardParentRectTransform->anchoredPosition.y;
  // The turn panel's rule on the vertical axis: an animation value of 1 puts the scorecard at y =
  // 0, and 0 puts it at its target.
  SetAnchoredPositionY(*scorecardParentRectTransform, scorecardTargetPosY - scorecardTargetPosY * scorecardAnimValue);
  scorecardArrowTransform = &s.find("Canvas/InGame/ScorecardParent/Arrow").transform();
  // One loop fills three sets of different length. Ten-pin scoring needs 21 shot boxes, two for
  // each of nine frames and three for the tenth, next to ten frame totals and four name buttons.
  for (int n = 0; n <= 20; ++n) {
    const std::string k = std::to_string(n);
    scorecardScoreTexts[n] = &s.find("Canvas/InGame/ScorecardParent/Scorecard/Score" + k).requireComponent<kg::Text>();
    if (n <= 9) scorecardTotalTexts[n] = &s.find("Canvas/InGame/ScorecardParent/Scorecard/Total" + k).requireComponent<kg::Text>();
    if (n <= 3) {
      kg::GameObject& btn = s.find("Canvas/InGame/ScorecardParent/NamesGroup/NameBtn" + k);
      scorecardNamesBtnsRectTransform[n] = &btn.requireRectTransform();
      scorecardNamesTexts[n] = &btn.child("Text").requireComponent<kg::Text>();
    }
  }
  bottomBlinkingTextObj = &s.find("Canvas/InGame/BottomBlinkingText");
  bottomBlinkingTextText = &bottomBlinkingTextObj->requireComponent<kg::Text>();
  termDisplayObj = &s.find("Canvas/InGame/TermDisplayParent/TermDisplay");
  termsScriptComp = &termDisplayObj->requireComponent<termScript>();
  termDisplayObj->setActive(false);
  for (int slot = 0; slot < 4; ++slot) {
    // Slots count from 0 but the scene names count from 1, so slot 0 is NamePlayer1 and slot 3 is
    // NamePlayer4.
    enterNamePlayerTexts[slot] = &s.find("Canvas/EnterName/NamePlayer" + std::to_string(slot + 1)).requireComponent<kg::InputField>();
    enterNamePlayerTexts[slot]->setTextWithoutNotify(playerNames[slot]);
  }
  ballsLockedObj = &s.find("ballSelectionParent/ballsLocked");
  highScoreText = &s.find("Canvas/HighScores/Texts").requireComponent<kg::Text>();
  setHighScoresText();
  gameOverPanelDraw = &s.find("Canvas/GameOver/Panels/Draw");
  gameOverPanelSinglePlayer = &s.find("Canvas/GameOver/Panels/SinglePlayer");
  gameOverPanelVsCPU = &s.find("Canvas/GameOver/Panels/VsCPU");
  gameOverPanelPassNPlay = &s.find("Canvas/GameOver/Panels/PassNPlay");
  gameOverSinglePlayerScoreText = &s.find("Canvas/GameOver/Panels/SinglePlayer/ScoreText").requireComponent<kg::Text>();
  gameOverSPNewBestScore = &s.find("Canvas/GameOver/Panels/SinglePlayer/NewBestScore");
  gameOverVsCPUP1NameText = &s.find("Canvas/GameOver/Panels/VsCPU/NamePlayer1Text").requireComponent<kg::Text>();
  gameOverVsCPUScoreP1Text = &s.find("Canvas/GameOver/Panels/VsCPU/ScorePlayer1Text").requireComponent<kg::Text>();
  gameOverVsCPUScoreP2Text = &s.find("Canvas/GameOver/Panels/VsCPU/ScorePlayer2Text").requireComponent<kg::Text>();
  gameOverVsCPUWinnerNameText = &s.find("Canvas/GameOver/Panels/VsCPU/WinnerNameText").requireComponent<kg::Text>();
  gameOverPassNPlayAllScoresText = &s.find("Canvas/GameOver/Panels/PassNPlay/AllScoresText").requireComponent<kg::Text>();
  gameOverPassNPlayNameText = &s.find("Canvas/GameOver/Panels/PassNPlay/NameText").requireComponent<kg::Text>();
  gameOverButtonsParent = &s.find("Canvas/GameOver/ButtonsPlace/Buttons");
  gameOverParticleParent = &s.find("Canvas/GameOver/ParticleParent");
  spinToggleComponent1 = &s.find("Canvas/Settings/SpinToggle1").requireComponent<kg::Toggle>();
  spinToggleComponent2 = &s.find("Canvas/Settings/SpinToggle2").requireComponent<kg::Toggle>();
  // Called once both toggles are wired, so the settings screen starts from the current spin mode.
  setSpinToggleOption(spinAfterThrow);
  rateGameMsgScriptComp = &s.find("Canvas/RateGameMsg").requireComponent<rateGameMsgScript>();
  rateGameMsgScriptComp->disableMessage();
}

// Input comes before the camera and shadow steps, so a throw made in this frame already counts for
// the view angle. The replay flag is read once at the top, and a replay that starts during the
// frame takes the pointer only from the next one.
void mainScript::onFrame() {
  const kg::Input& input = *scene().services().input;
  // An instant replay on screen takes the pointer and the back key for itself.
  const bool replay = instantReplay::replayActive;
  updateMenuSystem();
  if (input.backReleased() && !replay) backButtonFunctions();
  // inGameInputStep can set this flag further down, so after a double tap the first selection
  // update comes one frame later.
  if (bBallSelectionActive) ballSelectionUpdate();
  if (curScreen == "ChangeAlley") changeAlleyUpdate();
  if (scorecardActive && !replay) scorecardStep();
  if (playerCount != 1) curTurnDisplayStep();
  if (curScreen == "Help") {
    if (input.pointerReleased()) backButtonFunctions();
  } else if (curScreen == "InGame" && !bGamePaused && !bGameComplete && !aiPlaying && !bBallSelectionActive && !replay) {
    // Gestures count only in a person's running turn. While the game is paused or over, the
    // computer plays, balls are being chosen or a replay runs, the pointer never reaches the
    // throw.
    inGameInputStep();
  }
  // These steps run on every screen, not just in play, because the camera may hang on a menu or
  // selection rig.
  wiperShadowStep();
  cameraFollowStep();
  cameraSettleStep();
  ballShadowStep();
  // Has to follow cameraFollowStep, as it reads the target and rig position set there. A rig 15
  // units behind its target widens the view by 5 degrees.
  if (shotStarted) viewAngleStep();
}

// Draws the camera to the origin of whichever rig it hangs on, so changing the view only takes a
// new parent. A camera under none of the four rigs is left alone.
void mainScript::cameraSettleStep() {
  kg::Transform* parent = cameraObjTransform->parent();
  const float dt = scene().clock().deltaTime();
  const bool menuRig = parent == camParentObjMainMenuTransform;
  if (!menuRig && parent != camParentObjInGameTransform && parent != camParentObjBallSelectTransform &&
      parent != camParentObjChangeAlleyTransform) {
    return;
  }
  if (accessibilityOptions::reducedMotion) {
    // Reduced motion: the camera is in its rig at once, and the menu rig holds the start-up view.
    cameraObjTransform->setLocalPosition(kg::Vec3(0.0f));
    cameraObjTransform->setLocalEulerAngles(kg::Vec3(0.0f));
    // Clearing the velocities keeps an old glide from resuming when reduced motion is switched
    // off.
    camPosVelocity = kg::Vec3(0.0f);
    camRotVelocity = kg::Vec3(0.0f);
    if (menuRig) cameraAnimSpeed = 0;
  } else {
    cameraObjTransform->setLocalPosition(
        kg::smoothDamp(cameraObjTransform->localPosition(), kg::Vec3(0.0f), camPosVelocity, 0.8f, dt));
    // Half the smoothing time of the position, so the camera faces the right way before it has
    // fully arrived.
    setCameraLocalRotSmooth(0.4f);
  }
  if (!menuRig) return;
  // Despite its name this is the phase of the sway, in radians. It grows by 0.18 a second, so a
  // full cycle takes about 35 seconds.
  const float a = cameraAnimSpeed;
  const float p = 5.3f * std::sin(a);
  // Sine times cosine runs at twice the rate of p and r, which makes the rig turn sideways twice
  // in each cycle. At a phase of half pi, p is 5.3, q is 0 and r is 4.3, giving a pitch of 14.8
  // and a height of 13.3.
  const float q = p * 5.3f * std::cos(a);
  const float r = 4.3f * std::sin(a);
  camParentObjMainMenuTransform->setEulerAngles({9.5f + p, 3.0f * q, 2.0f * r});
  camParentObjMainMenuTransform->setPosition({r + 3.5f * p, 9.0f + r, r + 1.2f * q - 48.0f});
  if (!accessibilityOptions::reducedMotion) cameraAnimSpeed += dt * 0.18f;
}

// Smooths each axis on its own, with its own velocity kept in camRotVelocity between frames.
void mainScript::setCameraLocalRotSmooth(float timeVal) {
  const float dt = scene().clock().deltaTime();
  kg::Vec3 angles = cameraObjTransform->localEulerAngles();
  for (int axis = 0; axis < 3; ++axis) {
    // An axis at or below 0.0001 counts as settled. The target of 0.00001 lies under that limit,
    // so the smoothing can end, and an angle of 350 goes up through 360 instead of back through
    // 180.
    if (angles[axis] > 0.0001f) {
      angles[axis] = kg::smoothDampAngle(angles[axis], 0.00001f, camRotVelocity[axis], timeVal, dt);
    }
  }
  cameraObjTransform->setLocalEulerAngles(angles);
}

}  // namespace keglaro
