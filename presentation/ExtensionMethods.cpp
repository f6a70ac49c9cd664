/*
 * Implements the one-component setters by reading the whole vector, replacing one entry and
 * writing it back through the object's own setter. Two private templates do this, one for
 * transforms and one for physics bodies, with the axis fixed at compile time. The Add functions
 * read, combine and write back in the same way, while the interface rectangle setters assign the
 * field directly.
 */
#include "presentation/ExtensionMethods.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"

namespace ExtensionMethods {

namespace {
// Axis is 0, 1 or 2 for x, y or z. Get and Set are deduced from member function pointers, so
// giving one of the passed Transform methods an overload would stop these calls from compiling.
template <int Axis, class Get, class Set>
void replaceComponent(kg::Transform& t, float v, Get get, Set set) {
  // A local copy, so the transform changes once, in the setter call. With (1, 2, 3), Axis 1 and v
  // = 5, the setter receives (1, 5, 3).
  Vec3 p = (t.*get)();
  p[Axis] = v;
  (t.*set)(p);
}
}  // namespace

void SetPositionX(kg::Transform& t, float x) { replaceComponent<0>(t, x, &kg::Transform::position, &kg::Transform::setPosition); }
void SetPositionY(kg::Transform& t, float y) { replaceComponent<1>(t, y, &kg::Transform::position, &kg::Transform::setPosition); }
void SetPositionZ(kg::Transform& t, float z) { replaceComponent<2>(t, z, &kg::Transform::position, &kg::Transform::setPosition); }
// The offset runs along the world axes, whichever way the object is turned.
void AddPosition(kg::Transform& t, Vec3 offset) { t.setPosition(t.position() + offset); }
void AddPosition(kg::Transform& t, float x, float y, float z) { AddPosition(t, Vec3(x, y, z)); }

void SetLocalPositionX(kg::Transform& t, float x) { replaceComponent<0>(t, x, &kg::Transform::localPosition, &kg::Transform::setLocalPosition); }
void SetLocalPositionY(kg::Transform& t, float y) { replaceComponent<1>(t, y, &kg::Transform::localPosition, &kg::Transform::setLocalPosition); }
void SetLocalPositionZ(kg::Transform& t, float z) { replaceComponent<2>(t, z, &kg::Transform::localPosition, &kg::Transform::setLocalPosition); }

// These replace one angle outright and do not turn the object by that amount; AddRotation does
// that.
void SetEulerAnglesX(kg::Transform& t, float x) { replaceComponent<0>(t, x, &kg::Transform::eulerAngles, &kg::Transform::setEulerAngles); }
void SetEulerAnglesY(kg::Transform& t, float y) { replaceComponent<1>(t, y, &kg::Transform::eulerAngles, &kg::Transform::setEulerAngles); }
void SetEulerAnglesZ(kg::Transform& t, float z) { replaceComponent<2>(t, z, &kg::Transform::eulerAngles, &kg::Transform::setEulerAngles); }
void SetLocalEulerAnglesX(kg::Transform& t, float x) { replaceComponent<0>(t, x, &kg::Transform::localEulerAngles, &kg::Transform::setLocalEulerAngles); }
void SetLocalEulerAnglesY(kg::Transform& t, float y) { replaceComponent<1>(t, y, &kg::Transform::localEulerAngles, &kg::Transform::setLocalEulerAngles); }
void SetLocalEulerAnglesZ(kg::Transform& t, float z) { replaceComponent<2>(t, z, &kg::Transform::localEulerAngles, &kg::Transform::setLocalEulerAngles); }

// The order of the product matters: with the offset on the left, the turn would be about the
// world's axes instead.
void AddRotation(kg::Transform& t, Vec3 offset) { t.setRotation(t.rotation() * kg::quatFromEuler(offset)); }
void AddRotation(kg::Transform& t, float x, float y, float z) { AddRotation(t, Vec3(x, y, z)); }

void SetScaleX(kg::Transform& t, float x) { replaceComponent<0>(t, x, &kg::Transform::localScale, &kg::Transform::setLocalScale); }
void SetScaleY(kg::Transform& t, float y) { replaceComponent<1>(t, y, &kg::Transform::localScale, &kg::Transform::setLocalScale); }
void SetScaleZ(kg::Transform& t, float z) { replaceComponent<2>(t, z, &kg::Transform::localScale, &kg::Transform::setLocalScale); }
// Adds and does not multiply: scale (2, 2, 2) with offset (1, 0, 0) becomes (3, 2, 2).
void AddScale(kg::Transform& t, Vec3 offset) { t.setLocalScale(t.localScale() + offset); }
void AddScale(kg::Transform& t, float x, float y, float z) { AddScale(t, Vec3(x, y, z)); }

namespace {
// Reads and writes through the body and not through its Transform, so the untouched components are
// the body's own.
template <int Axis>
void replaceBodyComponent(kg::Rigidbody& body, float v) {
  Vec3 p = body.position();
  p[Axis] = v;
  body.setPosition(p);
}
}  // namespace

void SetPositionX(kg::Rigidbody& body, float x) { replaceBodyComponent<0>(body, x); }
void SetPositionY(kg::Rigidbody& body, float y) { replaceBodyComponent<1>(body, y); }
void SetPositionZ(kg::Rigidbody& body, float z) { replaceBodyComponent<2>(body, z); }

void SetAnchoredPositionX(kg::RectTransform& r, float x) { r.anchoredPosition.x = x; }
void SetAnchoredPositionY(kg::RectTransform& r, float y) { r.anchoredPosition.y = y; }
void SetSizeDeltaX(kg::RectTransform& r, float x) { r.sizeDelta.x = x; }
void SetSizeDeltaY(kg::RectTransform& r, float y) { r.sizeDelta.y = y; }

}  // namespace ExtensionMethods
