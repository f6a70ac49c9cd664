// Registers the engine's own component types (physics, animation, interface, audio, render) by
// name. It sits in platform/app, above the layers whose types it names.
#pragma once

namespace kg {

/// Safe to call more than once.
void registerPlatformTypes();

}  // namespace kg
