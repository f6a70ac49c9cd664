/*
 * Keeps parent and child links in step and derives world placement from local values. Each change
 * stamps the transform with a new global revision, and matrix and rotation reads reuse their
 * stored result until a stamp between the transform and its root is newer. Interface rectangles
 * are worked out from anchors on each read, recursing up to the root's rectangle, then carried up
 * the same chain into screen pixels.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/GameObject.h"

namespace kg {

Transform::~Transform() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Children become roots with their local values unchanged; the touch makes their stored world
  // results stale.
  for (Transform* child : children_) {
    child->parent_ = nullptr;
    child->touch();
  }
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so a transform cannot become its own parent either; the throw
  // comes before any link has changed.
  for (Transform* p = parent; p; p = p->parent_) {
    if (p == this) throw std::logic_error("cannot parent '" + owner_->path() + "' under its own descendant");
  }
  // World values must be read while the old parent is still linked; afterwards they would follow
  // the new one.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // watch() stops at the first watched ancestor, so everything above a watched transform has to be
  // watched as well.
  if (watched_ && parent_) parent_->watch();
  touch();
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // Undoes the parent's scale per axis: world 6 under a parent of 2 stores 3. Where the parent's
    // scale is 0, 0 is stored instead of dividing by it.
    assign(localScale_, Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                             ps.z != 0 ? worldScale.z / ps.z : 0));
  }
  owner_->parentChanged();
}

Transform* Transform::find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (segment.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      // Only the first child with a matching name is followed, so "a/b" gives nullptr when b sits
      // under a second a.
      if (child->owner_->name() == segment) {
        next = child;
        break;
      }
    }
    current = next;
  }
  return const_cast<Transform*>(current);
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Mat4 Transform::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorldMatrix() const {
  // The matrix worked out last time holds while neither this transform nor an ancestor changed.
  if (worldKnown_ && !changedSince(worldAt_)) return world_;
  world_ = parent_ ? parent_->localToWorldMatrix() * localMatrix() : localMatrix();
  // Later changes get higher stamps: after storing at 40, a change to this transform or an
  // ancestor is stamped 41 or more and forces a recount.
  worldAt_ = revision();
  worldKnown_ = true;
  return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  return parent_ ? Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::setPosition(Vec3 p) {
  assign(localPosition_, parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)) : p);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  // As with the matrix: kept while neither this transform nor an ancestor changed.
  if (rotationKnown_ && !changedSince(rotationAt_)) return worldRotation_;
  worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  rotationAt_ = revision();
  rotationKnown_ = true;
  return worldRotation_;
}

void Transform::setRotation(Quat q) {
  // Solves parent * local = q for the local rotation.
  assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q));
}

Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }

const RectTransform* RectTransform::parentRect() const {
  return dynamic_cast<const RectTransform*>(parent());
}

Rect RectTransform::rect() const {
  const RectTransform* p = parentRect();
  if (!p) return rootRect_;
  const Rect pr = p->rect();
  const Vec2 psize{pr.width, pr.height};
  // With a parent 200 wide, anchors 0 to 1, a pivot of 0.5 and a delta of -20, the width is 180,
  // the pivot lies at 100 and the left edge at 10.
  const Vec2 size = (anchorMax - anchorMin) * psize + sizeDelta;
  const Vec2 anchorLo = anchorMin * psize;
  const Vec2 anchorHi = anchorMax * psize;
  const Vec2 anchorRef = anchorLo + (anchorHi - anchorLo) * pivot;
  const Vec2 pivotPos = anchorRef + anchoredPosition;
  const Vec2 lo = pivotPos - pivot * size;
  return {lo.x, lo.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
  // Walk up to the root, mapping this rectangle through each ancestor's space.
  Rect r = rect();
  Vec2 lo = r.min(), hi = r.max();
  const RectTransform* node = this;
  while (const RectTransform* p = node->parentRect()) {
    // Scale about this node's pivot (in the parent's space).
    const Rect nr = node->rect();
    const Vec2 pivotPos = nr.min() + node->pivot * Vec2(nr.width, nr.height);
    const Vec2 s{node->localScale().x, node->localScale().y};
    lo = pivotPos + (lo - pivotPos) * s;
    hi = pivotPos + (hi - pivotPos) * s;
    // Into the grandparent's space: the parent's rectangle origin.
    const Rect pr = p->rect();
    lo += pr.min();
    hi += pr.min();
    node = p;
  }
  // The loop ends with node at the root, whose own scale is not applied, only its units factor.
  const float k = node->pixelsPerUnit_;
  return {lo.x * k, lo.y * k, (hi.x - lo.x) * k, (hi.y - lo.y) * k};
}

}  // namespace kg
