// Registers the scene-side render component types with the type registry.
#pragma once

namespace kg {

/// "Camera", "MeshRenderer" and "ParticleSystem", with their scene fields. Colours are written
/// [r, g, b] or [r, g, b, a] (0..1): Camera "clearColor", MeshRenderer "color", ParticleSystem
/// "startColor" and "endColor". MeshRenderer's "color", "texture", "shader" and "renderQueue"
/// are the starting values of its material when that material is first made. Unknown keys are
/// errors. Safe to call more than once.
void registerRenderTypes();

}  // namespace kg
