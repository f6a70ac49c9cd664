// The meshes of the alley, the ball and the pins, in the game's units (1 = 12.7 cm).
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "Common.h"
#include "Mesh.h"
#include "Output.h"

namespace kg::assetgen {

namespace {

void save(Output& out, const Mesh& mesh, const std::string& name) {
  mesh.writeObj(out.file("Meshes/" + name, ".obj"), name);
}

// ---- ball -----------------------------------------------------------------------------------

constexpr float kBallRadius = 0.85f;

struct Hole {
  glm::vec3 axis;  // unit, from the centre out through the hole
  float radius;    // of the bore, world units
  float depth;     // below the rim
};

glm::vec2 sphereUv(glm::vec3 d) {
  float u = std::atan2(d.z, d.x) / kTau;
  if (u < 0) u += 1.0f;
  return {u, 1.0f - std::acos(std::clamp(d.y, -1.0f, 1.0f)) / kPi};
}

// Two finger holes and a thumb hole around the top of the ball: the sphere's triangles over
// each hole are taken out, a ring of triangles zips the jagged edge left behind to a round rim,
// and a bored cylinder with a floor goes down from the rim. The bore takes the dark band of the
// ball picture (kBallHoleV). `kSegments` around, `kRings` from pole to pole, `kRim` round each hole.
Mesh ballMesh(int kSegments, int kRings, int kRim) {
  const float R = kBallRadius;
  Mesh sphere;
  for (int i = 0; i <= kRings; ++i) {
    const float v = 1.0f - static_cast<float>(i) / kRings;
    for (int j = 0; j <= kSegments; ++j) {
      const float u = static_cast<float>(j) / kSegments;
      const glm::vec3 d = sphereDirection(u, v);
      sphere.add({d * R, {u, v}, d});
    }
  }
  std::vector<std::array<std::uint32_t, 3>> tris;
  const std::uint32_t stride = kSegments + 1;
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      const std::uint32_t a = i * stride + j, b = a + 1, c = a + stride + 1, d = a + stride;
      if (i != 0) tris.push_back({a, b, c});
      if (i != kRings - 1) tris.push_back({a, c, d});
    }

  auto tangentOffset = [](float sx, float sz) { return glm::normalize(glm::vec3(sx, 1.0f, sz)); };
  const std::array<Hole, 3> holes = {{
      {tangentOffset(-0.165f, -0.30f), 0.085f, 0.40f},  // fingers, side by side
      {tangentOffset(0.165f, -0.30f), 0.085f, 0.40f},
      {tangentOffset(0.0f, 0.62f), 0.105f, 0.50f},  // thumb, a span away
  }};

  // Which hole, if any, takes each triangle: one with a corner near the hole's rim.
  std::vector<int> owner(tris.size(), -1);
  for (std::size_t t = 0; t < tris.size(); ++t)
    for (int h = 0; h < 3; ++h) {
      const float cutAngle = 1.28f * std::asin(holes[h].radius / R);
      for (std::uint32_t vi : tris[t])
        if (std::acos(std::clamp(glm::dot(sphere.vertices[vi].normal, holes[h].axis), -1.0f, 1.0f)) < cutAngle)
          owner[t] = h;
    }

  Mesh m;
  m.vertices = sphere.vertices;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edgeOwner;  // directed edge -> owner of its triangle
  for (std::size_t t = 0; t < tris.size(); ++t) {
    const auto& tr = tris[t];
    for (int e = 0; e < 3; ++e) edgeOwner[{tr[e], tr[(e + 1) % 3]}] = owner[t];
    if (owner[t] < 0) m.triangle(tr[0], tr[1], tr[2]);
  }

  for (int h = 0; h < 3; ++h) {
    const Hole& hole = holes[h];
    const glm::vec3 t1 = glm::normalize(glm::cross(hole.axis, glm::vec3(0, 0, 1)));
    const glm::vec3 t2 = glm::cross(hole.axis, t1);
    auto angleOf = [&](glm::vec3 p) { return std::atan2(glm::dot(p, t2), glm::dot(p, t1)); };

    // The edge left behind: edges of this hole's triangles whose other side is kept.
    std::map<std::uint32_t, std::uint32_t> next;
    for (std::size_t t = 0; t < tris.size(); ++t) {
      if (owner[t] != h) continue;
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t a = tris[t][e], b = tris[t][(e + 1) % 3];
        const auto twin = edgeOwner.find({b, a});
        if (twin == edgeOwner.end()) throw std::logic_error("ball hole crosses the seam or a pole");
        if (twin->second < 0)
          next[a] = b;
        else if (twin->second != h)
          throw std::logic_error("ball holes too close together");
      }
    }
    std::vector<std::uint32_t> loop{next.begin()->first};
    while (true) {
      const auto it = next.find(loop.back());
      if (it == next.end()) throw std::logic_error("ball hole edge is not a closed loop");
      if (it->second == loop.front()) break;
      loop.push_back(it->second);
      if (loop.size() > next.size()) throw std::logic_error("ball hole edge is not a simple loop");
    }
    if (loop.size() != next.size()) throw std::logic_error("ball hole edge has several loops");

    // Order the loop by increasing angle around the axis, starting at its smallest angle.
    std::vector<float> ang(loop.size());
    for (std::size_t i = 0; i < loop.size(); ++i) ang[i] = angleOf(m.vertices[loop[i]].position);
    float turn = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      float d = ang[(i + 1) % loop.size()] - ang[i];
      if (d > kPi) d -= kTau;
      if (d < -kPi) d += kTau;
      turn += d;
    }
    if (turn < 0) {
      std::reverse(loop.begin(), loop.end());
      std::reverse(ang.begin(), ang.end());
    }
    const auto start = std::min_element(ang.begin(), ang.end()) - ang.begin();
    std::rotate(loop.begin(), loop.begin() + start, loop.end());
    std::rotate(ang.begin(), ang.begin() + start, ang.end());
    for (std::size_t i = 1; i < ang.size(); ++i)
      while (ang[i] < ang[i - 1]) ang[i] += kTau;
    const float a0 = ang[0];
    loop.push_back(loop[0]);
    ang.push_back(a0 + kTau);

    // The round rim on the sphere, and the zip between it and the loop.
    const float beta = std::asin(hole.radius / R);
    std::vector<std::uint32_t> rim;
    std::vector<float> rimAng;
    std::vector<glm::vec3> radial;
    for (int k = 0; k <= kRim; ++k) {
      const float a = a0 + kTau * static_cast<float>(k) / kRim;
      const glm::vec3 dir = std::cos(a) * t1 + std::sin(a) * t2;
      const glm::vec3 d = glm::normalize(std::cos(beta) * hole.axis + std::sin(beta) * dir);
      rim.push_back(k == kRim ? rim[0] : m.add({d * R, sphereUv(d), d}));
      rimAng.push_back(a);
      radial.push_back(dir);
    }
    std::size_t i = 0, k = 0;
    const std::size_t n = loop.size() - 1;
    while (i < n || k < static_cast<std::size_t>(kRim)) {
      if (k == static_cast<std::size_t>(kRim) || (i < n && ang[i + 1] <= rimAng[k + 1])) {
        m.triangle(loop[i], loop[i + 1], rim[k]);
        ++i;
      } else {
        m.triangle(loop[i], rim[k + 1], rim[k]);
        ++k;
      }
    }

    // The bore and its floor.
    const glm::vec3 rimCentre = hole.axis * (R * std::cos(beta));
    const glm::vec3 floorCentre = rimCentre - hole.axis * hole.depth;
    std::vector<std::uint32_t> top, bottom, floorRing;
    for (int q = 0; q <= kRim; ++q) {
      const float u = static_cast<float>(q) / kRim;
      const glm::vec3 dir = radial[q];
      top.push_back(m.add({rimCentre + dir * hole.radius, {u, kBallHoleV}, -dir}));
      bottom.push_back(m.add({floorCentre + dir * hole.radius, {u, kBallHoleV}, -dir}));
      floorRing.push_back(m.add({floorCentre + dir * hole.radius, {u, kBallHoleV}, hole.axis}));
    }
    const std::uint32_t centre = m.add({floorCentre, {0.5f, kBallHoleV}, hole.axis});
    for (int q = 0; q < kRim; ++q) {
      m.quad(top[q], top[q + 1], bottom[q + 1], bottom[q]);
      m.triangle(centre, floorRing[q], floorRing[q + 1]);
    }
  }
  return m;
}

// ---- pins -----------------------------------------------------------------------------------

glm::vec2 catmullRom(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

// 15 in = 3 units tall: base 0.2, belly 0.469 at about 4 in, neck 0.18 at 10.5 in, head 0.25,
// a round crown.
std::vector<glm::vec2> pinProfile() {
  const std::vector<glm::vec2> body = {{0.203f, 0.00f}, {0.262f, 0.05f}, {0.322f, 0.12f}, {0.386f, 0.25f},
                                       {0.431f, 0.40f}, {0.458f, 0.58f}, {0.469f, 0.82f}, {0.463f, 1.02f},
                                       {0.437f, 1.24f}, {0.388f, 1.46f}, {0.318f, 1.68f}, {0.248f, 1.88f},
                                       {0.197f, 2.03f}, {0.180f, 2.12f}, {0.187f, 2.23f}, {0.213f, 2.37f},
                                       {0.238f, 2.51f}, {0.250f, 2.62f}, {0.251f, 2.70f}};
  std::vector<glm::vec2> out;
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    const glm::vec2 p0 = body[i == 0 ? 0 : i - 1], p1 = body[i], p2 = body[i + 1];
    const glm::vec2 p3 = body[std::min(i + 2, body.size() - 1)];
    for (int s = 0; s < 3; ++s) out.push_back(catmullRom(p0, p1, p2, p3, static_cast<float>(s) / 3.0f));
  }
  // The crown: a quarter ellipse from the head's widest ring to the top.
  const glm::vec2 headTop = body.back();
  constexpr int kCrown = 10;
  for (int s = 0; s <= kCrown; ++s) {
    const float a = (kPi / 2) * static_cast<float>(s) / kCrown;
    out.push_back({headTop.x * std::cos(a), headTop.y + (3.0f - headTop.y) * std::sin(a)});
  }
  out.back().x = 0.0f;
  return out;
}

namespace {

float pinRadiusAt(const std::vector<glm::vec2>& profile, float y) {
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    if (y <= profile[i + 1].y) {
      const float t = (y - profile[i].y) / std::max(profile[i + 1].y - profile[i].y, 1e-6f);
      return glm::mix(profile[i].x, profile[i + 1].x, std::clamp(t, 0.0f, 1.0f));
    }
  }
  return profile.back().x;
}

Mesh pinHullMesh() {
  const std::vector<glm::vec2> profile = pinProfile();
  std::vector<glm::vec2> coarse;
  for (float y : {0.0f, 0.2f, 0.5f, 0.85f, 1.25f, 1.7f, 2.12f, 2.55f, 2.85f, 2.98f}) {
    coarse.push_back({pinRadiusAt(profile, y), y});
  }
  return lathe(coarse, 12, 3.0f);
}

// ---- the alley ------------------------------------------------------------------------------

constexpr float kLaneHalfWidth = 4.15f;
constexpr float kFoulLineZ = -56.0f, kPitEdgeZ = 95.0f;
constexpr float kLaneLength = kPitEdgeZ - kFoulLineZ;
constexpr float kSlabThickness = 0.3f;

glm::vec2 laneUv(float x, float z) {
  return {(x + kLaneHalfWidth) / (2 * kLaneHalfWidth), (z - kFoulLineZ) / kLaneLength};
}

// A slab of floor whose top carries the lane's UV mapping (so one floor picture spans the lane
// and the deck), in `strips` along z. Its edges show a strip of the picture. The top is lit per
// pixel and its mapping is linear in z, so one strip looks the same as many; each seam between
// strips is a line of 4 x 4 pixel blocks on screen that a software renderer shades twice.
Mesh floorSlab(float x0, float x1, float z0, float z1, float top, float thickness, int strips,
               glm::vec2 (*uvOf)(float, float)) {
  Mesh m;
  for (int s = 0; s < strips; ++s) {
    const float za = glm::mix(z0, z1, static_cast<float>(s) / strips),
                zb = glm::mix(z0, z1, static_cast<float>(s + 1) / strips);
    m.flatQuad({x0, top, za}, {x1, top, za}, {x1, top, zb}, {x0, top, zb}, {0, 1, 0}, uvOf(x0, za), uvOf(x1, za),
               uvOf(x1, zb), uvOf(x0, zb));
  }
  const float bottom = top - thickness;
  m.flatQuad({x0, bottom, z0}, {x1, bottom, z0}, {x1, top, z0}, {x0, top, z0}, {0, 0, -1}, uvOf(x0, z0), uvOf(x1, z0),
             uvOf(x1, z0), uvOf(x0, z0));
  m.flatQuad({x0, bottom, z1}, {x1, bottom, z1}, {x1, top, z1}, {x0, top, z1}, {0, 0, 1}, uvOf(x0, z1), uvOf(x1, z1),
             uvOf(x1, z1), uvOf(x0, z1));
  m.flatQuad({x0, bottom, z0}, {x0, bottom, z1}, {x0, top, z1}, {x0, top, z0}, {-1, 0, 0}, uvOf(x0, z0), uvOf(x0, z1),
             uvOf(x0, z1), uvOf(x0, z0));
  m.flatQuad({x1, bottom, z0}, {x1, bottom, z1}, {x1, top, z1}, {x1, top, z0}, {1, 0, 0}, uvOf(x1, z0), uvOf(x1, z1),
             uvOf(x1, z1), uvOf(x1, z0));
  return m;
}

glm::vec2 approachUv(float x, float z) { return {(x + 7.0f) / 14.0f, (z + 75.0f) / 19.0f}; }

// A half-round trough from x0 to x1 (the lane's edge first), its bottom at y = -0.75, open at
// both ends, with a flat lip on the outer side. u runs across the trough, v along it. Straight
// along z, so one span from end to end: more would only add seams to shade twice. Across it,
// `kAcross` facets with smooth normals: far down the lane the trough is a few pixels wide, and
// each facet there is a sliver that touches the same 4 x 4 pixel blocks as its neighbours (16
// facets cost a software renderer about 0.6 ms more a frame than 8 and look the same).
Mesh gutterMesh(float laneEdgeX, float outerX, int kAcross = 8) {
  Mesh m;
  const float halfWidth = std::fabs(outerX - laneEdgeX) * 0.5f, depth = 0.75f;
  const float radius = (halfWidth * halfWidth + depth * depth) / (2 * depth);
  const float centreX = (laneEdgeX + outerX) * 0.5f, centreY = -depth + radius;
  const float halfAngle = std::asin(halfWidth / radius);
  const float side = outerX > laneEdgeX ? 1.0f : -1.0f;
  constexpr int kAlong = 1;
  std::vector<std::uint32_t> grid;
  for (int a = 0; a <= kAlong; ++a) {
    const float z = glm::mix(kFoulLineZ, kPitEdgeZ, static_cast<float>(a) / kAlong);
    for (int c = 0; c <= kAcross; ++c) {
      const float t = glm::mix(-halfAngle, halfAngle, static_cast<float>(c) / kAcross) * side;
      const glm::vec3 p(centreX + radius * std::sin(t), centreY - radius * std::cos(t), z);
      const glm::vec3 n(-std::sin(t), std::cos(t), 0);
      grid.push_back(m.add({p, {static_cast<float>(c) / kAcross, (z - kFoulLineZ) / kLaneLength}, n}));
    }
  }
  for (int a = 0; a < kAlong; ++a)
    for (int c = 0; c < kAcross; ++c) {
      const std::uint32_t i = a * (kAcross + 1) + c;
      m.quad(grid[i], grid[i + 1], grid[i + kAcross + 2], grid[i + kAcross + 1]);
    }
  const float lipX = outerX + side * 0.6f;
  m.flatQuad({outerX, 0, kFoulLineZ}, {lipX, 0, kFoulLineZ}, {lipX, 0, kPitEdgeZ}, {outerX, 0, kPitEdgeZ}, {0, 1, 0},
             {1, 0}, {1, 0}, {1, 1}, {1, 1});
  return m;
}

Mesh pitMesh() {
  Mesh m;
  const float x = 7.5f, floorY = -3.5f, z0 = kPitEdgeZ, z1 = 106.0f, wallTop = 6.0f;
  m.flatQuad({-x, floorY, z0}, {x, floorY, z0}, {x, floorY, z1}, {-x, floorY, z1}, {0, 1, 0}, {0, 0}, {1, 0}, {1, 1},
             {0, 1});
  // The cushion at the back, facing the bowler.
  m.flatQuad({-x, floorY, z1}, {x, floorY, z1}, {x, wallTop, z1}, {-x, wallTop, z1}, {0, 0, -1}, {0, 0}, {1, 0}, {1, 1},
             {0, 1});
  // The face under the end of the lane, looking into the pit.
  m.flatQuad({-x, floorY, z0}, {x, floorY, z0}, {x, -kSlabThickness, z0}, {-x, -kSlabThickness, z0}, {0, 0, 1}, {0, 0},
             {1, 0}, {1, 0.3f}, {0, 0.3f});
  return m;
}

Mesh kickbackMesh(float side) {
  Mesh m;
  const float inner = 6.6f * side, outer = 7.0f * side;
  const float z0 = 80.0f, z1 = 106.0f, y0 = -3.5f, y1 = 7.0f;
  auto uv = [&](float z, float y) { return glm::vec2((z - z0) / (z1 - z0), (y - y0) / (y1 - y0)); };
  m.flatQuad({inner, y0, z0}, {inner, y0, z1}, {inner, y1, z1}, {inner, y1, z0}, {-side, 0, 0}, uv(z0, y0), uv(z1, y0),
             uv(z1, y1), uv(z0, y1));
  m.flatQuad({outer, y0, z0}, {outer, y0, z1}, {outer, y1, z1}, {outer, y1, z0}, {side, 0, 0}, uv(z0, y0), uv(z1, y0),
             uv(z1, y1), uv(z0, y1));
  // The front edge, facing the bowler, and the top.
  m.flatQuad({inner, y0, z0}, {outer, y0, z0}, {outer, y1, z0}, {inner, y1, z0}, {0, 0, -1}, {0, 0}, {0.02f, 0},
             {0.02f, 1}, {0, 1});
  m.flatQuad({inner, y1, z0}, {outer, y1, z0}, {outer, y1, z1}, {inner, y1, z1}, {0, 1, 0}, {0, 1}, {0.02f, 1},
             {0.02f, 1}, {0, 1});
  return m;
}

Mesh centredBox(glm::vec3 size) {
  Mesh m;
  m.box(-size * 0.5f, size * 0.5f);
  return m;
}

// The pin setter, its origin 2 units below the deck's underside at the bottom of its travel
// (the deck then closes over the heads of standing pins): the deck, four posts, the beams that
// carry it and the distributor on top, which stay behind the masking while the setter is up.
Mesh pinSetterMesh() {
  Mesh m;
  m.box({-4.6f, 0.75f, -3.9f}, {4.6f, 1.35f, 3.9f});
  for (float x : {-4.5f, 4.1f})
    for (float z : {-3.9f, 3.5f}) m.box({x, 1.35f, z}, {x + 0.4f, 7.6f, z + 0.4f});
  for (float z : {-3.9f, 3.5f}) m.box({-4.7f, 7.2f, z}, {4.7f, 7.7f, z + 0.4f});
  m.box({-2.4f, 4.2f, -2.4f}, {2.4f, 7.2f, 2.4f});
  m.box({-0.8f, 7.2f, -0.8f}, {0.8f, 9.0f, 0.8f});
  return m;
}

// The sweep bar's carriage: an arm down each side to the bar's ends, and the beam across the
// top that joins them.
Mesh wiperArmMesh() {
  Mesh m;
  for (float x : {-6.3f, 6.0f}) m.box({x, -0.6f, -0.15f}, {x + 0.3f, 6.0f, 0.15f});
  m.box({-6.4f, 5.6f, -0.2f}, {6.4f, 6.0f, 0.2f});
  return m;
}

Mesh arrowMesh() {
  const std::vector<glm::vec2> outline = {{-1.0f, -0.3f}, {0.1f, -0.3f}, {0.1f, -0.75f}, {1.0f, 0.0f},
                                          {0.1f, 0.75f},  {0.1f, 0.3f},  {-1.0f, 0.3f}};
  return extrude(outline, 0.4f);
}

}  // namespace

void addMeshJobs(std::vector<Job>& jobs) {
  jobs.push_back({"ball mesh", 2, [](Output& out) {
                    save(out, ballMesh(48, 32, 24), "ball");
                    // The same ball for when it is small on screen (the far lane, the mirror):
                    // its outline is within a fraction of a pixel of the full one there.
                    save(out, ballMesh(32, 20, 16), "ballLow");
                  }});
  jobs.push_back({"pin meshes", 1, [](Output& out) {
                    save(out, lathe(pinProfile(), 32, 3.0f), "pin");
                    save(out, pinHullMesh(), "pinHull");
                    // The pins of the neighbouring lanes: the same profile, fewer rings and sides.
                    std::vector<glm::vec2> coarse;
                    const std::vector<glm::vec2> profile = pinProfile();
                    for (std::size_t i = 0; i < profile.size(); i += 3) coarse.push_back(profile[i]);
                    if (coarse.back() != profile.back()) coarse.push_back(profile.back());
                    const Mesh low = lathe(coarse, 14, 3.0f);
                    save(out, low, "pinLow");
                    // A standing rack of them in one mesh, on the spots of a lane whose centre is x = 0.
                    Mesh rack;
                    constexpr std::array<glm::vec2, 10> kSpots = {{{0, 0}, {-0.5f, 1}, {0.5f, 1}, {-1, 2}, {0, 2}, {1, 2},
                                                                   {-1.5f, 3}, {-0.5f, 3}, {0.5f, 3}, {1.5f, 3}}};
                    for (const glm::vec2 spot : kSpots) {
                      rack.append(low, glm::translate(glm::mat4(1.0f),
                                                      glm::vec3(spot.x * 2.4f, 0.0f, 88.0f + spot.y * 2.078f)));
                    }
                    save(out, rack, "pinRack");
                    // The same rack for a lane far off, where a pin is a few pixels across.
                    std::vector<glm::vec2> coarser;
                    for (std::size_t i = 0; i < profile.size(); i += 5) coarser.push_back(profile[i]);
                    if (coarser.back() != profile.back()) coarser.push_back(profile.back());
                    const Mesh far = lathe(coarser, 8, 3.0f);
                    Mesh farRack;
                    for (const glm::vec2 spot : kSpots) {
                      farRack.append(far, glm::translate(glm::mat4(1.0f),
                                                         glm::vec3(spot.x * 2.4f, 0.0f, 88.0f + spot.y * 2.078f)));
                    }
                    save(out, farRack, "pinRackLow");
                  }});
  jobs.push_back(
      {"alley meshes", 1, [](Output& out) {
         save(out, floorSlab(-kLaneHalfWidth, kLaneHalfWidth, kFoulLineZ, kPitEdgeZ, 0.0f, kSlabThickness, 1, laneUv),
              "lane");
         save(out, floorSlab(-7.0f, 7.0f, -75.0f, kFoulLineZ, 0.0f, kSlabThickness, 1, approachUv), "approach");
         save(out, floorSlab(-kLaneHalfWidth, kLaneHalfWidth, 84.0f, kPitEdgeZ, 0.005f, 0.005f, 1, laneUv), "pinDeck");
         save(out, gutterMesh(-kLaneHalfWidth, -6.0f), "gutterLeft");
         save(out, gutterMesh(kLaneHalfWidth, 6.0f), "gutterRight");
         save(out, pitMesh(), "pit");
         save(out, kickbackMesh(-1.0f), "kickbackLeft");
         save(out, kickbackMesh(1.0f), "kickbackRight");
         // Both sides in one mesh, for the neighbouring lanes (one drawing each instead of two).
         Mesh gutters = gutterMesh(-kLaneHalfWidth, -6.0f);
         gutters.append(gutterMesh(kLaneHalfWidth, 6.0f));
         save(out, gutters, "gutters");
         Mesh kickbacks = kickbackMesh(-1.0f);
         kickbacks.append(kickbackMesh(1.0f));
         save(out, kickbacks, "kickbacks");
         // The backdrop picture, set into the masking unit's fascia over the pin deck.
         Mesh backdrop;
         backdrop.flatQuad({-6.5f, 8.0f, 82.95f}, {6.5f, 8.0f, 82.95f}, {6.5f, 14.5f, 82.95f}, {-6.5f, 14.5f, 82.95f},
                           {0, 0, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
         save(out, backdrop, "backdrop");
         save(out, pinSetterMesh(), "pinSetter");
         save(out, centredBox({12.0f, 1.6f, 0.3f}), "wiperBar");
         save(out, wiperArmMesh(), "wiperArm");
         save(out, arrowMesh(), "arrow3d");
         Mesh shadow;
         shadow.flatQuad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}, {0, 0},
                         {1, 0}, {1, 1}, {0, 1});
         save(out, shadow, "shadowQuad");
         Mesh quad;
         quad.flatQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0},
                       {1, 0}, {1, 1}, {0, 1});
         save(out, quad, "quad");
       }});
}

}  // namespace kg::assetgen
