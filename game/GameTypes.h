// Registers every component type of the game, and of the engine beneath it, by name, so
// scene files and named calls can reach them.
#pragma once

namespace keglaro {

/// Safe to call more than once.
void registerGameTypes();

}  // namespace keglaro
