// Registers the animation component types by name for the scene files.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kg {

struct AnimController;

/// "Animator", with its states read from the component entry:
///   { "type": "Animator", "parameters": { "fallParameter": false }, "default": "Idle",
///     "states": [ { "name": "Down", "clip": { "length": 1, "loop": false, "tracks": [
///         { "path": "wiperMesh1", "property": "position", "interpolation": "smooth",
///           "keys": [[0, 0, 9.7, 0], [1, 0, 1.8, 0]] } ] } } ],
///     "transitions": [ { "from": "Idle", "to": "Down", "when": { "fallParameter": true },
///                        "blend": 0.1 },
///                      { "from": "Sweep", "to": "Up", "exitAtEnd": true } ] }
/// "property" is position, rotation (Euler degrees) or scale; "interpolation" linear (default)
/// or smooth; a clip's "length" defaults to its last key; "parameters" may also be a list of
/// names (all false); "speed" multiplies time. Safe to call more than once.
void registerAnimTypes();

/// The controller of such an entry; throws std::runtime_error naming the bad setting.
AnimController parseAnimController(const nlohmann::json& entry);

}  // namespace kg
