/*
 * Checks kg's numeric helpers against worked values and general rules. The easing calls read a
 * velocity and write it back, so one variable carries a motion from step to step and is set to
 * zero for a new one. The Euler tests compare rotations rather than angles, and the random test
 * keeps two equally seeded generators in step, draw by draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace {

using kg::Vec3;

TEST(SmoothDamp, FollowsTheCriticallyDampedSteps) {
  // c = 0, t = 10, T = 1, dt = 0.1: omega 2, x 0.2, e = 1 / 1.22108, k = -2.
  float v = 0;
  const float r = kg::smoothDamp(0, 10, v, 1.0f, 0.1f);
  // 10 + (-10 - 2) / 1.22108 = 0.172636, and the new velocity is 2 * 2 / 1.22108 = 3.275789.
  EXPECT_NEAR(r, 0.172636f, 1e-5f);
  EXPECT_NEAR(v, 3.275789f, 1e-5f);
  // A second step carries the velocity.
  const float r2 = kg::smoothDamp(r, 10, v, 1.0f, 0.1f);
  EXPECT_GT(r2 - r, r);
}

TEST(SmoothDamp, NeverOvershootsAndSettles) {
  struct Case { float from, to, smoothTime, dt; };
  const Case cases[] = {{0, 10, 0.3f, 1 / 60.0f}, {5, -3, 0.05f, 0.1f}, {1, 1.5f, 0.8f, 0.5f},
                        {-2, 0, 0.0f, 1 / 60.0f}, {100, 99, 2.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    float x = c.from, v = 0;
    for (int i = 0; i < 2000; ++i) {
      x = kg::smoothDamp(x, c.to, v, c.smoothTime, c.dt);
      if (c.to > c.from) ASSERT_LE(x, c.to);
      else ASSERT_GE(x, c.to);
    }
    EXPECT_NEAR(x, c.to, 1e-3f);
  }
}

TEST(SmoothDamp, VectorFormEasesEachComponent) {
  Vec3 v(0.0f);
  const Vec3 r = kg::smoothDamp(Vec3(0, 4, -2), Vec3(10, 4, 2), v, 1.0f, 0.1f);
  float s = 0;
  EXPECT_NEAR(r.x, kg::smoothDamp(0, 10, s, 1.0f, 0.1f), 1e-6f);
  EXPECT_FLOAT_EQ(r.y, 4.0f);
  EXPECT_GT(r.z, -2.0f);
}

TEST(SmoothDamp, AngleGoesTheShortWayAround) {
  // 359 degrees eased towards (almost) zero rises through 360, never down through 180.
  float v = 0, a = 359.0f;
  for (int i = 0; i < 200; ++i) {
    const float next = kg::smoothDampAngle(a, 0.00001f, v, 0.4f, 1 / 60.0f);
    ASSERT_GE(next, a);
    a = next;
  }
  EXPECT_NEAR(a, 360.0f, 0.01f);
  v = 0;
  // The short way from 10 to 350 is 20 degrees down through 0, so the very first step falls.
  EXPECT_LT(kg::smoothDampAngle(10.0f, 350.0f, v, 0.4f, 1 / 60.0f), 10.0f);
  EXPECT_FLOAT_EQ(kg::deltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(kg::deltaAngle(10, 350), -20.0f);
}

TEST(PingPong, IsATriangleWave) {
  struct Case { float s, length, expected; };
  // The wave repeats every 2 * length: with length 2, 5 is 1 past a period of 4, and -1 sits at 3
  // in it, giving 4 - 3 = 1.
  const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {5, 2, 1}, {-1, 2, 1}, {0.25f, 0.5f, 0.25f}};
  for (const Case& c : cases) EXPECT_NEAR(kg::pingPong(c.s, c.length), c.expected, 1e-5f) << c.s;
}

// q and -q are the same rotation, hence the absolute value. For unit quaternions the margin of
// 1e-5 allows about half a degree.
bool sameRotation(const kg::Quat& a, const kg::Quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-5f; }

TEST(Euler, RoundTripsAndReadsBackInRange) {
  const Vec3 cases[] = {{0, 0, 0},    {30, 45, 60},     {-30, -45, -60}, {89, 10, 20},  {90, 30, 0},
                        {-90, 0, 15}, {359, 359, 359},  {180, 0, 0},     {45, 200, 300}, {9.5f, 0, 0}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    const kg::Quat q = kg::quatFromEuler(e);
    const Vec3 back = kg::eulerFromQuat(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // At a pitch of 90 or -90 different yaw and roll pairs give one rotation, so the angles
    // themselves need not come back.
    EXPECT_TRUE(sameRotation(kg::quatFromEuler(back), q));
  }
}

TEST(Euler, AppliesZThenXThenY) {
  const kg::Quat q = kg::quatFromEuler({0, 90, 90});
  // Roll 90 about z turns x to y; then yaw 90 about y leaves y alone.
  const Vec3 x = q * Vec3(1, 0, 0);
  // Yaw first would send x to -z, where the roll leaves it, and y would be 0.
  EXPECT_NEAR(x.y, 1.0f, 1e-5f);
  const kg::Quat yaw = kg::quatFromEuler({0, 90, 0});
  const Vec3 f = yaw * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);  // +z turns to +x under +90 about y
  const Vec3 e = kg::eulerFromQuat(kg::quatFromEuler({0, 0, -10}));
  EXPECT_NEAR(e.z, 350.0f, 1e-3f);
}

TEST(RandomSource, RangesAndRepeatability) {
  kg::Random a(42), b(42), c(43);
  bool sawLo = false, sawHi = false, differs = false;
  for (int i = 0; i < 20000; ++i) {
    const int n = a.range(0, 8);
    ASSERT_EQ(n, b.range(0, 8));
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 8);
    sawLo |= n == 0;
    sawHi |= n == 7;
    const float f = a.range(-1.5f, 2.5f);
    ASSERT_EQ(f, b.range(-1.5f, 2.5f));
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
    // |= draws from a every time; with || a would stop drawing once differs is set and fall out of
    // step with b.
    differs |= c.range(0, 1000) != a.range(0, 1000);
    b.range(0, 1000);
  }
  EXPECT_TRUE(sawLo && sawHi);
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(3.0f, 3.0f), 3.0f);
}

}  // namespace
