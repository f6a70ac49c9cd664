// The process's heap: what the game does so memory it has let go of goes back to the system.
#pragma once

namespace kg {

/// Hands the free pages inside the heap back to the system: after a load, or after textures
/// were let go. Costs about a millisecond.
void releaseFreedMemory();

/// Resident memory of the process now, in bytes (0 where it cannot be read).
long residentBytes();

}  // namespace kg
