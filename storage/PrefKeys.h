// Everything the game remembers between runs: each stored key once, with its kind, its default
// and its meaning. This table is the game's saved format; code reads and writes through it.
#pragma once

#include <array>
#include <cassert>
#include <string>
#include <string_view>

#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"

namespace keglaro::keys {

/// A stored integer. Converts to its name, so `prefs.setInt(keys::bestScore, v)` works.
struct IntKey {
  std::string_view name;
  int def;
  constexpr operator std::string_view() const { return name; }
};

/// A flag, stored as the integer 1 (true) or 0 (false); it reads true exactly when the stored
/// value is 1.
struct BoolKey {
  std::string_view name;
  bool def;
  constexpr operator std::string_view() const { return name; }
};

/// A stored float.
struct FloatKey {
  std::string_view name;
  float def;
  constexpr operator std::string_view() const { return name; }
};

/// A family of keys made by appending a decimal index to a stem ("playerName" 2 -> "playerName2").
/// Calling it with the index gives the key; an index outside [0, count) is a programming mistake.
struct KeyFamily {
  std::string_view stem;
  int count;
  std::string operator()(int index) const {
    assert(index >= 0 && index < count && "stored key index out of range");
    return std::string(stem) + std::to_string(index);
  }
};

// ---- Start-up ----------------------------------------------------------------------------
/// Number of application starts, this one included: read at start-up, written back as read + 1.
inline constexpr IntKey startupCounter{"startupCounter", 0};

// ---- Players -----------------------------------------------------------------------------
/// Text: the name of player slot 0..3; written by the start button on the enter-names screen.
/// Default "Player 1" ... "Player 4" (playerNameDefault).
inline constexpr KeyFamily playerName{"playerName", 4};
inline std::string playerNameDefault(int slot) { return "Player " + std::to_string(slot + 1); }

// ---- Settings (written when the Settings screen is left) -----------------------------------
/// Sound effects on.
inline constexpr BoolKey soundEnabled{"soundEnabled", true};
/// Music volume setting, 0 to 1 (the settings slider).
inline constexpr FloatKey musicVol{"musicVol", 0.55f};
/// The spin is given by steering after the throw rather than by a hook in the swipe.
inline constexpr BoolKey spinAfterThrow{"spinAfterThrow", true};

// ---- Lifetime statistics (all reset together to 0) ----------------------------------------
/// Spares made in one-player matches; written at each one.
inline constexpr IntKey totalSparesVal{"totalSparesVal", 0};
/// Strikes thrown in one-player matches; written at each one.
inline constexpr IntKey totalStrikesVal{"totalStrikesVal", 0};
/// Balls thrown by a person, any mode; written at each throw.
inline constexpr IntKey totalThrowsVal{"totalThrowsVal", 0};
/// Matches played to the end.
inline constexpr IntKey totalGamesPlayed{"totalGamesPlayed", 0};
/// Sum of slot 0's final totals over those matches.
inline constexpr IntKey totalScore{"totalScore", 0};
/// Best final total of slot 0.
inline constexpr IntKey bestScore{"bestScore", 0};
/// Seconds played (scaled game time).
inline constexpr IntKey totalTimePlayed{"totalTimePlayed", 0};
/// The seven statistics keys, in the order the statistics reset writes them.
inline constexpr std::array<IntKey, 7> statistics{totalSparesVal, totalStrikesVal, totalThrowsVal, totalGamesPlayed,
                                                  totalScore,     bestScore,       totalTimePlayed};

// ---- Ball choice per player slot 0..3 (written by OK on the ball-selection screen) ---------
/// Int: ball index of the slot. Default 0 for slot 0; for slots 1..3 a random index 0..7 drawn
/// at every read (curSelectedBallDefault).
inline constexpr KeyFamily curSelectedBall{"curSelectedBall", 4};
inline int curSelectedBallDefault(int slot, kg::Random& random) { return slot == 0 ? 0 : random.range(0, 8); }
/// Int: ball set of the slot (0 or 1). Default 0.
inline constexpr KeyFamily ballSelectionGroup{"ballSelectionGroup", 4};
inline constexpr int ballSelectionGroupDefault = 0;
/// Int: 1 when the slot plays a random ball of its set at every throw. Default 1.
inline constexpr KeyFamily randomBallEnabled{"randomBallEnabled", 4};
inline constexpr int randomBallEnabledDefault = 1;

// ---- Alley (written by OK on the alley screen) ----------------------------------------------
/// The alley is drawn at random at every start of the game.
inline constexpr BoolKey randomAlleyEnabled{"randomAlleyEnabled", true};
/// Alley floor index.
inline constexpr IntKey selectedGround{"selectedGround", 0};
/// Alley backdrop index.
inline constexpr IntKey selectedMask{"selectedMask", 0};

// ---- High-score table, slot 0 (best) .. 4 ---------------------------------------------------
/// Text: name in the table slot. Default "Player".
inline constexpr KeyFamily highscoresName{"highscoresName", 5};
inline constexpr std::string_view highscoresNameDefault = "Player";
/// Int: score in the table slot; an absent key is an empty slot. Default 0.
inline constexpr KeyFamily highscoresVal{"highscoresVal", 5};
inline constexpr int highscoresValDefault = 0;

// ---- Rate prompt ----------------------------------------------------------------------------
/// Int 1, present once the player accepted the rate prompt of this version (`version` is "v"
/// and the application's version text), so a new version asks again. Only its presence is read.
inline std::string userRated(std::string_view version) { return "userRated" + std::string(version); }

// ---- The game's own additions (no key above is touched by them) ------------------------------
/// The aim guide's dotted line while aiming (Settings). Default off.
inline constexpr BoolKey aimGuideEnabled{"aimGuideEnabled", false};
/// Every strike replayed by itself from the low camera by the deck (Settings). Default off.
inline constexpr BoolKey strikeReplays{"strikeReplays", false};
/// Marks and the standing-pin display told apart by shape, in colours safe for colour-blind
/// eyes (Settings). Default off.
inline constexpr BoolKey colourBlindPalette{"colourBlindPalette", false};
/// The interface and the menu camera hold still: no drift, bounce, swing or slide, and screens
/// change at once (Settings). The ball and the pins move as ever. Default off.
inline constexpr BoolKey reducedMotion{"reducedMotion", false};
/// Every interface text a quarter larger, as far as its box allows (Settings). Default off.
inline constexpr BoolKey largeText{"largeText", false};

// ---- Typed access -----------------------------------------------------------------------------
inline int read(const kg::Prefs& prefs, const IntKey& key) { return prefs.getInt(key.name, key.def); }
inline bool read(const kg::Prefs& prefs, const BoolKey& key) { return prefs.getInt(key.name, key.def ? 1 : 0) == 1; }
inline float read(const kg::Prefs& prefs, const FloatKey& key) { return prefs.getFloat(key.name, key.def); }
inline void write(kg::Prefs& prefs, const IntKey& key, int value) { prefs.setInt(key.name, value); }
inline void write(kg::Prefs& prefs, const BoolKey& key, bool value) { prefs.setInt(key.name, value ? 1 : 0); }
inline void write(kg::Prefs& prefs, const FloatKey& key, float value) { prefs.setFloat(key.name, value); }

// ---- Desktop window (written when the player resizes the window or presses F11) -------------
/// Width and height of the window out of full screen, in screen coordinates; 0: never stored.
inline constexpr IntKey desktopWindowWidth{"desktopWindowWidth", 0};
inline constexpr IntKey desktopWindowHeight{"desktopWindowHeight", 0};
/// The window was full screen when the player left it.
inline constexpr BoolKey desktopFullscreen{"desktopFullscreen", false};

}  // namespace keglaro::keys
