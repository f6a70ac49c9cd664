// Registers the sound component types with the type registry.
#pragma once

namespace kg {

/// "AudioSource" with the scene fields "clip" (resource path), "volume", "loop" and
/// "playOnAwake". Safe to call more than once.
void registerAudioTypes();

}  // namespace kg
