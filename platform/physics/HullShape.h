// Private to platform/physics: a convex hull whose support query scans its points four at a
// time and gives the very answer Bullet's own one-at-a-time scan gives.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace kg::detail {

/// A btConvexHullShape with a faster support query: the same dot products, rounded the same
/// way, compared four points at a time; the first of the highest wins, as in Bullet's scan.
///
/// Bullet calls its own hull type's scan directly instead of the virtual query, so the shape
/// reports itself as a custom polyhedral shape: it is still dispatched, bounded and collided
/// as a polyhedral convex shape, and asked through the virtual query.
class HullShape : public btConvexHullShape {
 public:
  HullShape(const btScalar* points, int numPoints, int stride);

  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& vec) const override;
  const char* getName() const override { return "Hull"; }

  /// Index of the point with the highest dot product with `vec` (unscaled points), the first
  /// of equals; 0 when there is none (a direction that is not a number).
  int supportIndex(const btVector3& vec) const;
  /// The same by the one-at-a-time scan, as Bullet computes it.
  int scanIndex(const btVector3& vec) const;

 private:
  int count_ = 0;              // points copied below; the copies stand only while it matches
  std::vector<float> lanes_;   // per group of four points: four x, four y, four z
  std::vector<float> eights_;  // the same by eights, where the processor compares eight at once
};

}  // namespace kg::detail
