// The process's heap: what the game does so memory it has let go of goes back to the system.
#pragma once

namespace kg {

/// Hands the free pages inside the heap back to the system: after a load, or after textures
/// were let go. Costs about a millisecond.
void releaseFreedMemory();

/// Hands back the mapped code pages of a software renderer's code generator (LLVM's library),
/// which runs only while the renderer builds a program: once it has built what a scene draws
/// with, none of that code runs again until the next new program, which maps back what it runs.
/// Does nothing when the library is not loaded. A few microseconds when little of it is mapped.
void releaseCompilerCode();

/// Resident memory of the process now, in bytes (0 where it cannot be read).
long residentBytes();

}  // namespace kg
