// Small setters that change one component of a position, rotation, scale, body position,
// anchored position or size and keep the others, so game code never has to read a whole
// vector, change one field and write it back.
#pragma once

#include "platform/core/Math.h"

namespace kg {
class Transform;
class RectTransform;
class Rigidbody;
}  // namespace kg

namespace ExtensionMethods {

using kg::Vec3;

// World position.
void SetPositionX(kg::Transform& t, float x);
void SetPositionY(kg::Transform& t, float y);
void SetPositionZ(kg::Transform& t, float z);
void AddPosition(kg::Transform& t, Vec3 offset);
void AddPosition(kg::Transform& t, float x, float y, float z);

// Position relative to the parent.
void SetLocalPositionX(kg::Transform& t, float x);
void SetLocalPositionY(kg::Transform& t, float y);
void SetLocalPositionZ(kg::Transform& t, float z);

// World and local Euler angles, degrees; the other two angles are read back as stored.
void SetEulerAnglesX(kg::Transform& t, float x);
void SetEulerAnglesY(kg::Transform& t, float y);
void SetEulerAnglesZ(kg::Transform& t, float z);
void SetLocalEulerAnglesX(kg::Transform& t, float x);
void SetLocalEulerAnglesY(kg::Transform& t, float y);
void SetLocalEulerAnglesZ(kg::Transform& t, float z);

// A turn by Euler angles about the object's own axes: world rotation q becomes q * E(x, y, z).
void AddRotation(kg::Transform& t, Vec3 offset);
void AddRotation(kg::Transform& t, float x, float y, float z);

// Local scale.
void SetScaleX(kg::Transform& t, float x);
void SetScaleY(kg::Transform& t, float y);
void SetScaleZ(kg::Transform& t, float z);
void AddScale(kg::Transform& t, Vec3 offset);
void AddScale(kg::Transform& t, float x, float y, float z);

// A physics body's own world position (the simulation carries on from it).
void SetPositionX(kg::Rigidbody& body, float x);
void SetPositionY(kg::Rigidbody& body, float y);
void SetPositionZ(kg::Rigidbody& body, float z);

// An interface rectangle's anchored position and size delta.
void SetAnchoredPositionX(kg::RectTransform& r, float x);
void SetAnchoredPositionY(kg::RectTransform& r, float y);
void SetSizeDeltaX(kg::RectTransform& r, float x);
void SetSizeDeltaY(kg::RectTransform& r, float y);

}  // namespace ExtensionMethods
