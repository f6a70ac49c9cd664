#include "platform/physics/HullShape.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KG_HULL_AVX2 1
#endif

namespace kg::detail {
namespace {

/// Points compared in one pass of the loop: four runs of four.
constexpr int kBlock = 16;

#if defined(__SSE2__)
/// Lane against lane: the higher value, or on a tie the lower index (a lane that never took a
/// point holds index -1 and minus infinity).
inline void mergeLanes(__m128& v, __m128i& i, __m128 w, __m128i j) {
  const __m128i take = _mm_or_si128(_mm_castps_si128(_mm_cmpgt_ps(w, v)),
                                    _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(w, v)), _mm_cmplt_epi32(j, i)));
  v = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(take), w), _mm_andnot_ps(_mm_castsi128_ps(take), v));
  i = _mm_or_si128(_mm_and_si128(take, j), _mm_andnot_si128(take, i));
}

/// The index in lane 0 after folding four lanes onto it.
inline int foldLanes(__m128 v, __m128i i) {
  mergeLanes(v, i, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)), _mm_shuffle_epi32(i, _MM_SHUFFLE(1, 0, 3, 2)));
  mergeLanes(v, i, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)), _mm_shuffle_epi32(i, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(i);
}
#endif

#if defined(KG_HULL_AVX2)
/// The same scan eight points at a time, two runs side by side, on processors that have it.
/// Groups of eight: eight x, eight y, eight z; a whole number of blocks of sixteen.
__attribute__((target("avx2"))) int scanEight(const float* lane, const float* end, const btVector3& vec) {
  const __m256 vx = _mm256_set1_ps(vec.x()), vy = _mm256_set1_ps(vec.y()), vz = _mm256_set1_ps(vec.z());
  __m256 best[2] = {_mm256_set1_ps(-std::numeric_limits<float>::infinity()), _mm256_set1_ps(-std::numeric_limits<float>::infinity())};
  __m256i bestIndex[2] = {_mm256_set1_epi32(-1), _mm256_set1_epi32(-1)};
  __m256i index[2] = {_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15)};
  const __m256i step = _mm256_set1_epi32(16);
  for (; lane < end; lane += 48) {
    for (int r = 0; r < 2; ++r) {
      const float* g = lane + 24 * r;
      // (x vx + y vy) + z vz, each step rounded to float: Bullet's order.
      const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(g), vx), _mm256_mul_ps(_mm256_loadu_ps(g + 8), vy)),
                                     _mm256_mul_ps(_mm256_loadu_ps(g + 16), vz));
      const __m256 higher = _mm256_cmp_ps(d, best[r], _CMP_GT_OQ);  // false for NaN, as the scan's comparison
      best[r] = _mm256_blendv_ps(best[r], d, higher);
      bestIndex[r] = _mm256_castps_si256(
          _mm256_blendv_ps(_mm256_castsi256_ps(bestIndex[r]), _mm256_castsi256_ps(index[r]), higher));
      index[r] = _mm256_add_epi32(index[r], step);
    }
  }
  __m128 v = _mm256_castps256_ps128(best[0]);
  __m128i i = _mm256_castsi256_si128(bestIndex[0]);
  mergeLanes(v, i, _mm256_extractf128_ps(best[0], 1), _mm256_extracti128_si256(bestIndex[0], 1));
  mergeLanes(v, i, _mm256_castps256_ps128(best[1]), _mm256_castsi256_si128(bestIndex[1]));
  mergeLanes(v, i, _mm256_extractf128_ps(best[1], 1), _mm256_extracti128_si256(bestIndex[1], 1));
  return foldLanes(v, i);
}
#endif

}  // namespace

HullShape::HullShape(const btScalar* points, int numPoints, int stride)
    : btConvexHullShape(points, numPoints, stride) {
  m_shapeType = CUSTOM_POLYHEDRAL_SHAPE_TYPE;
  count_ = getNumPoints();
  const btVector3* p = getUnscaledPoints();
  const int groups = (count_ + kBlock - 1) / kBlock * (kBlock / 4);
  lanes_.assign(static_cast<std::size_t>(groups) * 12, 0.0f);
  for (int g = 0; g < groups; ++g) {
    for (int lane = 0; lane < 4; ++lane) {
      // The last block is filled up with copies of point 0: a copy can only tie with point 0
      // itself, which comes first.
      const int i = g * 4 + lane < count_ ? g * 4 + lane : 0;
      for (int axis = 0; axis < 3; ++axis)
        lanes_[static_cast<std::size_t>(g * 12 + axis * 4 + lane)] = p[i][axis];
    }
  }
#if defined(KG_HULL_AVX2)
  if (__builtin_cpu_supports("avx2")) {
    eights_.assign(lanes_.size(), 0.0f);
    for (int k = 0; k < groups * 4; ++k) {
      const int i = k < count_ ? k : 0;
      for (int axis = 0; axis < 3; ++axis) eights_[static_cast<std::size_t>(k / 8 * 24 + axis * 8 + k % 8)] = p[i][axis];
    }
  }
#endif
}

int HullShape::scanIndex(const btVector3& vec) const {
  const int n = getNumPoints();
  const btVector3* p = getUnscaledPoints();
  float best = -std::numeric_limits<float>::infinity();
  int index = -1;
  for (int i = 0; i < n; ++i) {
    const float d = p[i].x() * vec.x() + p[i].y() * vec.y() + p[i].z() * vec.z();
    if (d > best) {
      best = d;
      index = i;
    }
  }
  return index < 0 ? 0 : index;
}

int HullShape::supportIndex(const btVector3& vec) const {
#if defined(__SSE2__)
  if (count_ != getNumPoints() || count_ == 0) return scanIndex(vec);
#if defined(KG_HULL_AVX2)
  if (!eights_.empty()) {
    const int found = scanEight(eights_.data(), eights_.data() + eights_.size(), vec);
    return found < 0 ? 0 : found;
  }
#endif
  const __m128 vx = _mm_set1_ps(vec.x()), vy = _mm_set1_ps(vec.y()), vz = _mm_set1_ps(vec.z());
  // Four runs side by side (groups of four points taken in turn), so that no comparison waits
  // for the one before; each lane keeps the first of its highest.
  constexpr int kRuns = kBlock / 4;
  __m128 best[kRuns];
  __m128i bestIndex[kRuns], index[kRuns];
  for (int r = 0; r < kRuns; ++r) {
    best[r] = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    bestIndex[r] = _mm_set1_epi32(-1);
    index[r] = _mm_setr_epi32(4 * r, 4 * r + 1, 4 * r + 2, 4 * r + 3);
  }
  const __m128i step = _mm_set1_epi32(kBlock);
  const float* lane = lanes_.data();
  const float* end = lane + lanes_.size();
  for (; lane < end; lane += 12 * kRuns) {
    for (int r = 0; r < kRuns; ++r) {
      const float* g = lane + 12 * r;
      // (x vx + y vy) + z vz, each step rounded to float: Bullet's order.
      const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(g), vx), _mm_mul_ps(_mm_loadu_ps(g + 4), vy)),
                                  _mm_mul_ps(_mm_loadu_ps(g + 8), vz));
      const __m128 higher = _mm_cmpgt_ps(d, best[r]);  // false for NaN, as the scan's comparison
      best[r] = _mm_or_ps(_mm_and_ps(higher, d), _mm_andnot_ps(higher, best[r]));
      const __m128i take = _mm_castps_si128(higher);
      bestIndex[r] = _mm_or_si128(_mm_and_si128(take, index[r]), _mm_andnot_si128(take, bestIndex[r]));
      index[r] = _mm_add_epi32(index[r], step);
    }
  }
  // The first of the highest overall: the runs folded lane by lane, then the lanes.
  for (int r = 1; r < kRuns; ++r) mergeLanes(best[0], bestIndex[0], best[r], bestIndex[r]);
  const int found = foldLanes(best[0], bestIndex[0]);
  return found < 0 ? 0 : found;
#else
  return scanIndex(vec);
#endif
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& dir) const {
  if (getNumPoints() == 0) return btVector3(0, 0, 0);
  // As Bullet: the direction scaled, the points unscaled, the found point scaled.
  const btVector3 vec = dir * m_localScaling;
  return getUnscaledPoints()[supportIndex(vec)] * m_localScaling;
}

}  // namespace kg::detail
