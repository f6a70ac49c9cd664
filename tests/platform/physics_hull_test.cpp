// The hull shape's support query against Bullet's own hull: the very same vertex for every
// direction, ties and degenerate directions included, so that collisions come out bit for bit
// as they would with Bullet's shape.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/physics/HullShape.h"

namespace kg::detail {
namespace {

/// A turned outline of rings of twelve, rounded to four places as the scene writes them.
std::vector<float> lathe() {
  const float profile[][2] = {{0.0f, 0.2f},   {0.15f, 0.3f}, {0.45f, 0.41f}, {0.8f, 0.465f}, {1.05f, 0.469f},
                              {1.35f, 0.44f}, {1.7f, 0.34f}, {2.45f, 0.21f}, {2.7f, 0.245f}, {2.88f, 0.2f}};
  std::vector<float> out;
  for (const auto& ring : profile) {
    for (int k = 0; k < 12; ++k) {
      const double a = 2.0 * M_PI * k / 12.0;
      out.insert(out.end(), {static_cast<float>(std::round(ring[1] * std::cos(a) * 1e4) / 1e4), ring[0],
                             static_cast<float>(std::round(ring[1] * std::sin(a) * 1e4) / 1e4)});
    }
  }
  out.insert(out.end(), {0.0f, 3.0f, 0.0f});
  return out;
}

/// A box with points along its edges and faces: many exact ties in axis directions.
std::vector<float> lattice() {
  std::vector<float> out;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z)
        if (x != 1 || y != 1 || z != 1) out.insert(out.end(), {x * 0.5f - 0.5f, y * 0.25f - 0.25f, z * 0.5f - 0.5f});
  return out;
}

bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

/// Our shape and Bullet's hull over the same points agree bit for bit in every direction.
void expectSameAsBullet(const std::vector<btVector3>& pts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const btScalar* points = &pts[0][0];
  const int n = static_cast<int>(pts.size());
  btConvexHullShape plain(points, n, sizeof(btVector3));
  HullShape fast(points, n, sizeof(btVector3));
  const btConvexShape& asked = fast;  // Bullet asks through the base class, by shape type

  std::vector<btVector3> dirs = {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {1, 1, 0}, {-1, 0, 1},
                                 {1e-7f, -1, 0}, {0, -1, -1e-6f}, {0, 0, 0}, {nan, 0, 1}, {1e-30f, 0, 0}};
  std::mt19937 rng(7);
  std::normal_distribution<float> g;
  for (int k = 0; k < 20000; ++k) dirs.emplace_back(g(rng), g(rng), g(rng));
  // Near-vertical and near-flat headings, where whole rings almost tie.
  for (int k = 0; k < 2000; ++k) dirs.emplace_back(g(rng) * 1e-5f, k % 2 ? 1.0f : -1.0f, g(rng) * 1e-5f);
  for (int k = 0; k < 2000; ++k) dirs.emplace_back(g(rng), g(rng) * 1e-6f, g(rng));
  for (const btVector3& d : dirs) {
    SCOPED_TRACE(testing::Message() << "direction " << d.x() << " " << d.y() << " " << d.z());
    ASSERT_EQ(fast.supportIndex(d), fast.scanIndex(d));
    ASSERT_TRUE(sameBits(asked.localGetSupportVertexWithoutMarginNonVirtual(d),
                         plain.localGetSupportVertexWithoutMarginNonVirtual(d)));
    if (d.length2() > 1e-12f) {
      ASSERT_TRUE(sameBits(asked.localGetSupportVertexNonVirtual(d), plain.localGetSupportVertexNonVirtual(d)));
      ASSERT_TRUE(sameBits(fast.localGetSupportingVertex(d), plain.localGetSupportingVertex(d)));
    }
  }
  // Bounded and collided as Bullet's hull: the same box, a polyhedral convex shape still.
  btVector3 lo0, hi0, lo1, hi1;
  const btTransform turned(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), btVector3(1, 2, 3));
  plain.getAabb(turned, lo0, hi0);
  asked.getAabbNonVirtual(turned, lo1, hi1);
  EXPECT_TRUE(sameBits(lo0, lo1) && sameBits(hi0, hi1));
  EXPECT_TRUE(fast.isPolyhedral() && fast.isConvex());
}

TEST(PhysicsHull, EveryDirectionFindsTheVertexBulletsOwnHullFinds) {
  for (const std::vector<float>& cloud : {lathe(), lattice()}) {
    // As the world builds a hull: the points' hull first, its vertices in Bullet's order.
    btConvexHullComputer hull;
    hull.compute(cloud.data(), 3 * sizeof(float), static_cast<int>(cloud.size() / 3), 0, 0);
    ASSERT_GE(hull.vertices.size(), 8);
    std::vector<btVector3> vertices;
    for (int k = 0; k < hull.vertices.size(); ++k) vertices.push_back(hull.vertices[k]);
    expectSameAsBullet(vertices);
    // The cloud itself: points inside faces and edges, ties in every axis direction.
    std::vector<btVector3> raw;
    for (std::size_t k = 0; k + 2 < cloud.size(); k += 3) raw.emplace_back(cloud[k], cloud[k + 1], cloud[k + 2]);
    expectSameAsBullet(raw);
  }
}

}  // namespace
}  // namespace kg::detail
