// Registers the engine's own component types (physics, interface, audio, ...) by name.
#pragma once

namespace kg {

/// Safe to call more than once.
void registerPlatformTypes();

}  // namespace kg
