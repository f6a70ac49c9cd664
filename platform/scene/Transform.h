// Position, rotation and scale of a scene object, relative to its parent.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kg {

class GameObject;

/// Every GameObject owns exactly one Transform (or RectTransform). Local values are stored;
/// world values are derived from the parent chain on every read, so they are never stale.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  virtual ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Transform* parent() const { return parent_; }
  /// Re-parents this transform (nullptr makes it a root). With `keepWorld` the world placement
  /// stays as it was; otherwise the local values stay and the world placement follows the parent.
  void setParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  /// A descendant by relative slash path ("a/b/c"), or nullptr.
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform& ancestor) const;

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { assign(localPosition_, p); }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { assign(localRotation_, glm::normalize(q)); }
  /// Degrees, each in [0, 360).
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(Vec3 degrees) { assign(localRotation_, quatFromEuler(degrees)); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { assign(localScale_, s); }

  /// A count that grows whenever any transform's local values or parent change (writing the
  /// value a transform already holds is no change). Read it, derive world values, and they
  /// hold for as long as changedSince(that count) is false.
  static std::uint64_t revision() { return revision_.load(std::memory_order_relaxed); }
  /// Like revision(), counting only the changes of watched transforms: while it stands, no
  /// watched transform (nor, so, any transform whose world placement depends on one) changed.
  static std::uint64_t watchedRevision() { return watchedRevision_.load(std::memory_order_relaxed); }
  /// Watches this transform and its ancestors: their changes grow watchedRevision() too. A
  /// watched transform put under another parent watches its new ancestors.
  void watch() {
    for (Transform* t = this; t && !t->watched_; t = t->parent_) t->watched_ = true;
  }
  bool watched() const { return watched_; }
  /// Whether this transform or one of its ancestors changed after `revision`.
  bool changedSince(std::uint64_t revision) const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->changedAt_ > revision) return true;
    return false;
  }

  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
  /// World scale, ignoring any skew from rotated non-uniform parents.
  Vec3 lossyScale() const;

  Mat4 localMatrix() const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 inverseTransformPoint(Vec3 p) const;
  Vec3 transformDirection(Vec3 d) const;
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

 private:
  template <class T>
  void assign(T& field, const T& value) {
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;  // bit for bit: -0 and NaN count as changes
    field = value;
    touch();
  }
  void touch() {
    changedAt_ = revision_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (watched_) watchedRevision_.fetch_add(1, std::memory_order_relaxed);
  }

  static inline std::atomic<std::uint64_t> revision_{0};
  static inline std::atomic<std::uint64_t> watchedRevision_{0};
  bool watched_ = false;
  GameObject* owner_;
  std::uint64_t changedAt_ = revision_.fetch_add(1, std::memory_order_relaxed) + 1;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  // localToWorldMatrix() as last worked out, at revision worldAt_ (main thread only, like the
  // rest of a live scene's transforms).
  mutable bool worldKnown_ = false;
  mutable bool rotationKnown_ = false;
  mutable std::uint64_t worldAt_ = 0;
  mutable std::uint64_t rotationAt_ = 0;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // rotation() likewise, at rotationAt_
};

/// Rectangle of an interface element inside its parent's rectangle, in canvas units.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

/// The transform of an interface element: anchors (fractions of the parent's rectangle), a
/// pivot (fraction of its own), an anchored position of the pivot from the anchor point and a
/// size delta added to the anchors' span.
class RectTransform : public Transform {
 public:
  using Transform::Transform;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  /// Set on the root of an interface tree (the canvas) by its scaler: its rectangle in canvas
  /// units and the factor from canvas units to screen pixels.
  void setRootRect(Rect r, float pixelsPerUnit) { rootRect_ = r; pixelsPerUnit_ = pixelsPerUnit; }

  /// This element's rectangle in its parent's space (canvas units, y up, origin bottom-left
  /// of the canvas for children of the root).
  Rect rect() const;
  /// The rectangle on screen, in pixels (origin bottom-left), with the scales of this element
  /// and its ancestors applied about their pivots.
  Rect screenRect() const;

 private:
  const RectTransform* parentRect() const;
  Rect rootRect_{0, 0, 0, 0};
  float pixelsPerUnit_ = 1.0f;
};

}  // namespace kg
