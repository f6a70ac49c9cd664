// The names of the pin deck's timers, written once. The timer facility calls operations by
// name, so these texts are the contract between the pin deck, the match start and the exit.
#pragma once

#include <array>
#include <string_view>

namespace keglaro::shotCycle {

inline constexpr std::string_view resetBall = "resetBall";
inline constexpr std::string_view gutterballSound = "gutterballSoundInvoke";
inline constexpr std::string_view movePinSetterDown = "movePinSetterDownInvoke";
inline constexpr std::string_view movePinSetterUp = "movePinSetterUpInvoke";
inline constexpr std::string_view moveRemainingPinsUp = "moveRemainingPinsUpInvoke";
inline constexpr std::string_view moveRemainingPinsDown = "moveRemainingPinsDownInvoke";
inline constexpr std::string_view moveAllPinsDown = "moveAllPinsDownInvoke";
/// The scorecard's hand-over timer after a person's ball against the computer.
inline constexpr std::string_view scorecardHide = "scorecardHideInvoke";

/// Cancelled when a match starts: the pin cycle of the last match must not run on.
inline constexpr std::array<std::string_view, 6> pinCycle{resetBall,       moveRemainingPinsDown, moveRemainingPinsUp,
                                                          moveAllPinsDown, movePinSetterDown,     movePinSetterUp};
/// Cancelled when a match is left: everything that follows a ball, up to the hand-over.
inline constexpr std::array<std::string_view, 8> everything{resetBall,         gutterballSound,     movePinSetterDown,
                                                            movePinSetterUp,   moveRemainingPinsUp, moveRemainingPinsDown,
                                                            moveAllPinsDown,   scorecardHide};

}  // namespace keglaro::shotCycle
