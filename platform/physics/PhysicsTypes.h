// Registers the physics components with the type registry, so scene files can name them.
#pragma once

namespace kg {

/// Registers "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider" and
/// "ConvexHullCollider" with their scene-file settings. Safe to call more than once.
void registerPhysicsTypes();

}  // namespace kg
