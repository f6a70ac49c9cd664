// The process's heap: what the game does so memory it has let go of goes back to the system.
#pragma once

namespace kg {

/// Hands the free pages inside the heap back to the system: after a load, or after textures
/// were let go. Costs about a millisecond.
void releaseFreedMemory();

/// Every thread allocates from the one heap of the main thread. The C library otherwise gives
/// each thread that allocates a heap of its own, and what one thread lets go of stays in its
/// heap: the workers that decode pictures and sounds while the main thread uploads and plays
/// them left several megabytes free in theirs at the first frame of a scene, which the next
/// allocation on another thread could not use. The threads allocate seldom (a decoded file at a
/// time), so sharing costs no time. Call first thing, before any thread starts; an
/// MALLOC_ARENA_MAX in the environment is left to rule.
void useOneHeap();

/// Hands back the mapped code pages of a software renderer's code generator (LLVM's library),
/// which runs only while the renderer builds a program: once it has built what a scene draws
/// with, none of that code runs again until the next new program, which maps back what it runs.
/// Does nothing when the library is not loaded. A few microseconds when little of it is mapped.
void releaseCompilerCode();

/// Resident memory of the process now, in bytes (0 where it cannot be read).
long residentBytes();

}  // namespace kg
