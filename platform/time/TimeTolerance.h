// Shared by the timers and the routines: how close to "now" a due time must be to count as due.
#pragma once

namespace kg {

/// Game and real times travel as floats, so a call due exactly on a frame boundary can look a
/// hair late; this much (seconds) late still runs in this frame.
inline constexpr double kDueTolerance = 1e-5;

}  // namespace kg
