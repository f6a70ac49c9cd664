// The game controller. It rides on the ball and holds the match, the input, the pin deck and
// the menus. It is declared once here; its operations are defined in the folder of the
// subsystem they belong to (game/ the lane, scoring/ the score sheet, match/ the match,
// storage/ the saved data, ui/ the screens, customise/ ball and alley, presentation/ sound).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"

namespace kg {
class Transform;
class RectTransform;
class GameObject;
class Rigidbody;
class Camera;
class Animator;
class MeshRenderer;
class Text;
class Image;
class Button;
class Toggle;
class Slider;
class InputField;
class AudioSource;
class AudioClip;
class Collider;
}  // namespace kg

namespace keglaro {

class termScript;
class adMobScript;
class rateGameMsgScript;

class mainScript : public kg::Component {
 public:
  enum GAME_MODES { NORMAL = 0, VS_CPU = 1 };

  // Constants.
  static constexpr float CAM_TARGET_POS_LIMIT_X = 3.5f;
  static constexpr int CAM_TARGET_POS_LIMIT_Z = 85;
  static constexpr int minForce = 30;
  static constexpr int maxForce = 70;
  static constexpr int forceCancel = 20;
  static constexpr int MAX_SHOOT_ANGLE = 25;
  static constexpr int SHOOT_FORCE = 70;
  static constexpr float ballOffsetLimit = 4.5f;
  static constexpr float musicVolMultiplierMenu = 1.0f;
  static constexpr float musicVolMultiplierInGame = 0.6f;

  // Shared statics, read by other components.
  static std::string version;
  static int THIS_GAME_ID;
  static std::string gameNameString;
  static int startupCounter;
  static float ballSelectMoveGroupTarget, ballSelectMoveGroupValue;
  static bool randomAlleyEnabled;
  static int totalStrikesVal, totalSparesVal, totalThrowsVal;
  static int totalGamesPlayed, totalScore, bestScore;
  static std::string averageScore;
  static int totalTimePlayed;
  static std::string totalTimeFormated;
  static bool soundEnabled;
  static float musicVol;
  static std::string URL_FREE_GAME;
  static int adDisplacement;
  static std::string curScreen;
  static float dtTimeAtLastFrame, dtTimeAtCurrentFrame, deltaTimeCustom;
  static bool bAnimateGui;
  static float btnAnimValue;
  static float gameNamePos;
  /// Puts every shared static back to its class default (a new run of the game scene).
  static void resetStatics();

  mainScript();

  // Hooks.
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onContactBegin(const kg::Contact& contact) override;
  void onTriggerEnter(kg::Collider& other) override;

  // ---- Wiring, start-up and frame loop (game/) ----
  void runCreationHook();
  void findGameObjectsAndComponents();
  void findUIObjectsAndComponents();
  void gameCenterInit();
  void setCameraLocalRotSmooth(float timeVal);
  void cameraSettleStep();

  // ---- Aim, throw and spin (game/) ----
  void inGameInputStep();
  void throwTheBall();
  void cameraFollowStep();
  void ballShadowStep();
  void viewAngleStep();

  // ---- Lane events and pin-deck cycle (game/) ----
  void ballArrivedAtTheEnd();
  void watchForAStrandedBall();
  void fallTriggerOnExit(int pinName);
  void gutterballSoundInvoke();
  void movePinSetterDownInvoke();
  void movePinSetterUpInvoke();
  void moveRemainingPinsUpInvoke();
  void moveRemainingPinsDownInvoke();
  void moveAllPinsDownInvoke();
  void wiperSwipe();
  void resetPins();
  void wiperShadowStep();
  /// A pin's collider left its fall trigger: it counts as down now if it has tipped or left the
  /// deck, else it is watched until it does or the count is final.
  void pinLeftFallTrigger(int pinName);
  bool pinIsDown(int pin) const;
  void watchPinsLeftStanding();
  /// The pit's cushion: a pin or the ball that has come down onto the pit's floor loses its
  /// motion quickly and falls asleep, as it would in a padded pit; out of the pit the drags
  /// from the scene apply again.
  void settleThePit();
  /// Ends the shot cycle where it stands (leaving a match): no pending pin-deck or hand-over
  /// timer, the ball back on the approach, and a fresh rack lowered once the bar has swept.
  void setRackAtRest();
  /// The game's own facts for the event log ("throw", "contact", "pinFall", "term", "matchEnd").
  void logGameEvent(std::string_view kind, const std::string& text);
  void logThrow(bool byComputer);

  // ---- Shot recording, frame scores, scorecard (scoring/) ----
  void resetBall();
  void switchTurn();
  void resetScoreArrays();
  void calculateFrameScores();
  void showScorecard();
  void hideScorecard();
  void scorecardHideInvoke();
  void onClickScorecardArrow();
  void scorecardNamesBtnsOnClick(int val);
  void setScoreTextsOnScorecard();
  void onScorecardHide();
  void showCurrentTurnDisplay();
  void hideCurrentTurnDisplay();
  void showBottomBlinkingText(std::string val);
  void hideBottomBlinkingText();
  void scorecardStep();
  void curTurnDisplayStep();
  void decideTerm();
  /// Records the ball just finished (scoring::recordBall) and refreshes what depends on it.
  void recordFinishedBall();

  // ---- Match setup and control (match/) ----
  void setGameMode(int val);
  void setPlayerCount(int val);
  void onClickStartGameBtn();
  void startGame();
  void onClickPlayAgainBtn();
  void quitToMainMenu();
  void callbackQuit();
  void callbackRestart();
  /// Cancels everything that follows a ball (shot cycle, hand-over, computer, banner, game over).
  void stopWhatFollowsABall();
  void gameCompleteEvent();
  void saveTotalTime();
  std::string formatTime(int curTime);
  void setHighScoresText();
  void startAiThrow();
  void callbackResetStats();
  /// The computer's throw: "THINKING...", aim, throw, with waits of game time.
  kg::Routine aiStart();
  void saveHighScore(std::string name, int score);
  void showGameOverBtnsInvoke();
  void ShowInterstitialInvoke();
  void onClickGameOverStats();
  /// The average score's text: "- -" until a game with points has been played.
  static std::string averageText(int totalScore, int gamesPlayed);

  // ---- Saved data (storage/) ----
  void loadSavedData();
  void savePlayersData();
  void saveSettings();

  // ---- Screens, pause and settings (ui/) ----
  void setupMenuSystem();
  void updateMenuSystem();
  /// The transition's step with reduced motion: each change completes at once.
  void instantMenuStep();
  /// Frames the widgets still follow after an instant change (a screen shown for the first time
  /// starts its widgets a frame after it comes alive).
  int instantMenuFramesLeft = 0;
  void switchScreen(std::string targetScreen);
  void switchToPrevScreen();
  void doThisAfterAnim(std::string action);
  void backButtonFunctions();
  void gameNameIn();
  void gameNameOut();
  void pauseGameFunction();
  void resumeGameFunction();
  void onClickHelp();
  void onSoundEnabledToggle(bool val);
  void onMusicSliderValueChange(float val);
  void setSpinToggleOption(bool val);
  void playButtonClickSound();
  void onClickCheatBtn();
  void goToFacebook();
  void goToTwitter();
  void goToYouTube();
  void goToGameCenter();
  void onClickBuyAdFreeGame();
  void goToWebsite();
  void askCloseGame();
  void askToRate();
  void messageBoxOnCancel();
  void showMessage(std::string text);
  // The message box (ui/): a notice with OK, or a question with CANCEL and YES. The operation
  // names are controller operations without arguments, run with delay 0 on the answer.
  void messageBoxOk(std::string msg, std::string okOperation);
  void messageBoxCancelYes(std::string msg, std::string cancelOperation, std::string yesOperation,
                           std::array<std::string, 2> btnsText);
  void messageBoxOnYes();
  void askResetStats();
  void askRestartGame();
  void askQuitGame();
  void callbackCloseGame();

  // ---- Ball and alley selection (customise/) ----
  void ballSelectionInit();
  void ballSelectionUpdate();
  void setBallForPlayer();
  void showBallSelection();
  void hideBallSelection();
  void alleySelectionInit();
  void changeAlleyUpdate();
  void showChangeAlley();
  void hideChangeAlley();
  void onClickBallSelect();
  void onClickBallSelectOk();
  void onRandomBallToggle(bool val);
  void switchBallSelectSet(int val);
  void onClickBallSelectArrow(int val);
  void setBallSelectArrowPos();
  void onClickChangeAlley();
  void onClickChangeAlleyOk();
  void onClickGroundSelectArrow(int val);
  void onClickMaskSelectArrow(int val);
  void onRandomAlleyToggle(bool val);
  void onClickRandomAlleyToggle();
  void setRandomAlley();
  void showHideMaskParticle();

  // ---- Music and sound (presentation/) ----
  void setMenuMusicVol(float factor);
  void playOneShot(kg::AudioClip* clip);

  // ---- Match history (storage/historyRecorder.cpp) ----
  /// A match begins, a ball is finished, the match ends: the history keeps every ball.
  void noteMatchStartInHistory();
  void noteBallInHistory();
  void recordMatchInHistory();

  // ---- Checks of named operations (game/OperationGuards.cpp) ----
  // A button, a timer or a script can call any operation at any moment; the first statement of
  // one that needs more than the scene refuses with one warning naming `op` when it cannot run.
  /// A match is set up: score rows, a player count of 1 to 4 and a current player among them.
  bool needsMatch(const char* op) const;
  /// needsMatch, the match not complete, and the current player has a ball left to record.
  bool needsBallInPlay(const char* op) const;
  /// `value` is an index into `count` slots.
  bool needsIndex(const char* op, int value, int count) const;
  /// `value` is a number from `lo` to `hi`.
  bool needsInRange(const char* op, float value, float lo, float hi) const;

  // ---- Usage events (services/) ----
  void AAAAASetAnalyticsValue(std::string AnalyticName);

  // ---- Instance fields, in declaration order ----
  int i = 0, j = 0;  // shared scratch counters; the controller's loops use locals instead
  float screenWidth = 0, screenHeight = 0;
  GAME_MODES gameMode = NORMAL;
  std::uint32_t layerMaskGround = 1u;
  kg::RaycastHit rayHit;
  kg::Vec3 camPosVelocity{0.0f};
  kg::Vec3 camParentPosVelocity{0.0f};
  kg::Vec3 camRotVelocity{0.0f};
  kg::Vec3 camTargetPos{0.0f};
  float cameraAnimSpeed = 0;
  float curX = 0, prevX = 0;
  float TAP_RECT_HEIGHT = 0;
  bool tapStarted = false;
  kg::Vec2 tapStartPos{0.0f}, tapEndPos{0.0f};
  float tapStartTime = 0, tapEndTime = 0;
  float tapEndDuration = 0;
  float doubleTapFirstTapTime = 0;
  float shootForce = 0, shootAngle = 0;
  bool bGamePaused = false;
  bool bGameComplete = false;
  bool shotStarted = false;
  bool hitStarted = false;
  bool ballReachedEnd = false;
  bool enteredGutterballTrigger = false;
  std::array<int, 4> throwNumber{}, throwNumForString{};
  int curShot = 0;
  int curFrame = 0;
  std::array<int, 4> nextFrameToCalculate{}, nextFrameToCalculateShotNum{};
  std::array<std::vector<int>, 4> runningTotalScoreArray, eachShotScoreArray, strikeSpareArray;
  std::array<std::vector<std::string>, 4> eachShotScoreString;
  std::array<int, 4> lastTurkeyHappened{};
  int playerCount = 1;
  int currentTurn = 0;
  int passNPlayWinner = 0;
  kg::Vec3 ballStartPos{0.0f};
  std::array<int, 10> fallenArray{};
  int totalFallenPins = 0;
  float fixedHorizontalFOV = 35.98346f;
  float defaultFOV = 60.0f;
  std::array<std::string, 4> playerNames{"Player 1", "Player 2", "Player 3", "Player 4"};
  bool scorecardActive = false;
  float scorecardAnimValue = 1, scorecardAnimTarget = 1;
  float scorecardAnimVel = 0;
  std::string playerNameString;
  int scorecardCurrentPlayer = 0;
  bool scorecardShowingFromArrow = false;
  float curTurnAnimValue = 1, curTurnAnimTarget = 1;
  float curTurnAnimVel = 0;
  float pauseBtnSize = 0;
  bool showHelpScreen = true;
  bool aiPlaying = false;
  bool bBallSelectionActive = false;
  std::array<int, 4> ballSelectionGroup{}, curSelectedBall{}, randomBallEnabled{};
  kg::Transform* ballSelectedArrowObjTransform = nullptr;
  kg::Transform* ballSelectedArrowHideParentTransform = nullptr;
  kg::Transform* ballGroupSelectArrowTransform = nullptr;
  std::vector<kg::GameObject*> ballSelectionBallArray, ballSelectionBallMeshParentArray, ballSelectionBallMeshArray;
  std::vector<std::string> ballsTextures;
  std::array<float, 16> ballSelMoveUpAnimValue{}, ballSelMoveUpAnimTarget{}, ballSelMoveUpAnimVel{};
  float ballSelArrowAnimVel = 0, ballSelectMoveGroupVel = 0;
  kg::Toggle* randomBallToggleComponent = nullptr;
  kg::Text* ballSelectTitleText = nullptr;
  kg::Toggle* randomAlleyToggleComponent = nullptr;
  kg::GameObject* changeAlleyParentObj = nullptr;
  kg::MeshRenderer* groundObjRenderer = nullptr;
  kg::MeshRenderer* maskObjRenderer = nullptr;
  int selectedGround = 0, selectedMask = 0;
  std::vector<kg::GameObject*> maskParticlesArray;
  std::vector<std::string> groundTextureArray, maskTextureArray;
  int timeAlreadySaved = 0;
  std::array<int, 5> highscoresArray{};
  std::array<std::string, 5> highscoresNamesArray;
  kg::AudioSource* musicAudioSource = nullptr;
  kg::AudioSource* thisAudioSource = nullptr;
  kg::AudioSource* ballRollingAudioSource = nullptr;
  kg::AudioSource* uiAudioSource = nullptr;
  kg::AudioClip* buttonClickSound = nullptr;
  kg::AudioClip* onePinFallSound = nullptr;
  kg::AudioClip* gameCompleteSound = nullptr;
  kg::AudioClip* gameCompleteMusic = nullptr;
  kg::AudioClip* swooshSound1 = nullptr;
  std::array<kg::AudioClip*, 3> strikeSounds{}, strikeCheersSounds{};
  std::array<kg::AudioClip*, 1> spareCheersSounds{}, gutterballSounds{};
  bool strikeSoundPlayed = false;
  bool spinAfterThrow = true;
  float spinValue = 0;
  float spinTouchStartX = 0, spinTouchMinX = 0, spinTouchMaxX = 0;
  adMobScript* adMobComponent = nullptr;

  // Scene references.
  kg::Rigidbody* thisRigidbody = nullptr;
  kg::Transform* thisTransform = nullptr;
  kg::Transform* cameraObjTransform = nullptr;
  kg::Camera* cameraObjCamera = nullptr;
  kg::Transform* camParentObjMainMenuTransform = nullptr;
  kg::Transform* camParentObjInGameTransform = nullptr;
  kg::Transform* camParentObjBallSelectTransform = nullptr;
  kg::Transform* camParentObjChangeAlleyTransform = nullptr;
  kg::GameObject* innerMeshObj = nullptr;
  kg::Transform* innerMeshTransform = nullptr;
  kg::Transform* ballShadowObjTransform = nullptr;
  kg::GameObject* ballGutterShadowObj = nullptr;
  std::array<kg::GameObject*, 10> pinsArray{};
  std::array<kg::Rigidbody*, 10> pinsRigidbodyArray{};
  std::array<kg::Vec3, 10> pinPosArray{};
  // The drags the scene gave the pins and the ball (linear, angular), for everywhere but the pit.
  float pinDrag = 0, pinAngularDrag = 0, ballDrag = 0, ballAngularDrag = 0;
  std::array<kg::GameObject*, 10> uiPinsDisplayObjArray{};
  kg::Animator* wiperAnimatorComponent = nullptr;
  kg::Transform* wiperShadowObjTransform = nullptr;
  kg::MeshRenderer* wiperShadowObjRenderer = nullptr;
  kg::Transform* wiperShadowPosTargetTransform = nullptr;
  kg::Transform* pinSetterObjTransform = nullptr;
  kg::Transform* touchTrailObjTransform = nullptr;

  // Interface references.
  kg::GameObject* bannerAdPlaceObj = nullptr;
  kg::GameObject* scorecardObj = nullptr;
  kg::RectTransform* scorecardParentRectTransform = nullptr;
  float scorecardTargetPosY = 0;
  kg::Transform* scorecardArrowTransform = nullptr;
  std::array<kg::Text*, 21> scorecardScoreTexts{};
  std::array<kg::Text*, 10> scorecardTotalTexts{};
  std::array<kg::RectTransform*, 4> scorecardNamesBtnsRectTransform{};
  std::array<kg::Text*, 4> scorecardNamesTexts{};
  kg::GameObject* bottomBlinkingTextObj = nullptr;
  kg::Text* bottomBlinkingTextText = nullptr;
  kg::GameObject* termDisplayObj = nullptr;
  termScript* termsScriptComp = nullptr;
  kg::RectTransform* curTurnDisplayRectTransform = nullptr;
  float curTurnDisplayTargetPosX = 0;
  kg::Text* curTurnDisplayText = nullptr;
  std::array<kg::InputField*, 4> enterNamePlayerTexts{};
  kg::GameObject* ballsLockedObj = nullptr;
  kg::Text* highScoreText = nullptr;
  kg::GameObject* gameOverPanelDraw = nullptr;
  kg::GameObject* gameOverPanelSinglePlayer = nullptr;
  kg::GameObject* gameOverPanelVsCPU = nullptr;
  kg::GameObject* gameOverPanelPassNPlay = nullptr;
  kg::Text* gameOverSinglePlayerScoreText = nullptr;
  kg::GameObject* gameOverSPNewBestScore = nullptr;
  kg::Text* gameOverVsCPUP1NameText = nullptr;
  kg::Text* gameOverVsCPUScoreP1Text = nullptr;
  kg::Text* gameOverVsCPUScoreP2Text = nullptr;
  kg::Text* gameOverVsCPUWinnerNameText = nullptr;
  kg::Text* gameOverPassNPlayAllScoresText = nullptr;
  kg::Text* gameOverPassNPlayNameText = nullptr;
  kg::GameObject* gameOverButtonsParent = nullptr;
  kg::GameObject* gameOverParticleParent = nullptr;
  kg::Toggle* spinToggleComponent1 = nullptr;
  kg::Toggle* spinToggleComponent2 = nullptr;
  rateGameMsgScript* rateGameMsgScriptComp = nullptr;

  float pinsUpDownAnimValue = 0;
  float pinSetterUpDownAnimValue = 0;
  std::unordered_map<std::string, int> screensNameArray;
  std::array<kg::GameObject*, 14> screensObjArray{};
  std::array<std::string, 14> screensNameStringsArray{"MainMenu", "ModeSelect", "EnterName", "About",
                                                      "BallSelect", "Stats", "InGame", "Pause",
                                                      "GameOver", "MessageBox", "Help", "Settings",
                                                      "HighScores", "ChangeAlley"};
  std::string prevScreen;
  std::string screenToGoAfterMenuAnim = "null";
  float btnAnimVel = 0, btnAnimTarget = 0, btnAnimCompleteCheckVal = 0;
  std::string whatToDoAfterMenuAnim;
  float gameNameTargetPos = 0, gameNameVel = 0;
  bool CHEAT_ENABLED = false;
  int cheatTapCount = 0;

  /// A ball that comes to rest on the lane, or leaves it, without reaching the end trigger
  /// counts as arrived after this long at rest (game seconds), so the shot is always recorded.
  static constexpr float kStrandedBallSeconds = 3.0f;
  float ballRestTime = 0;
  std::array<bool, 10> pinsLeftStanding{};  // out of their trigger but still upright
  bool throwLogged = false;                 // the shot under way is in the event log
  kg::RoutineId aiRoutine = 0;              // the computer's throw, while it runs
  /// What the ball's shadow was last placed from (the ground's revision, where the ball is
  /// drawn, its down axis) and where that left the shadow: the same again casts no ray.
  struct BallShadowInputs {
    std::uint64_t revision;
    kg::Vec3 ball, down, shadow;
  };
  std::optional<BallShadowInputs> ballShadowPlaced_;
};

/// Registers mainScript's operations and fields by name (buttons, timers, scripts, texts).
void registerMainScript();

}  // namespace keglaro
