/*
 * Builds indexed triangle meshes and writes them as Wavefront OBJ text. Solids come from boxes,
 * from a profile turned around the y axis or from a flat outline given depth, and `append` merges
 * finished parts under a transform. The builders do not keep a consistent winding: the vertex
 * normals say which way a surface faces, and `writeObj` orders each triangle to match and drops
 * those without area. A wrong normal therefore flips a face in the file as well as its lighting.
 */
#include "Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kg::assetgen {

void Mesh::append(const Mesh& other, const glm::mat4& transform) {
  // Taken before any vertex is added, so the other mesh's indices can be shifted past the existing
  // ones: with 24 vertices here, its index 3 becomes 27. `other` must not be this mesh, since the
  // loops push into the vectors they would be reading.
  const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
  // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling; the
  // transform must be invertible.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const Vertex& v : other.vertices) {
    vertices.push_back(
        {glm::vec3(transform * glm::vec4(v.position, 1.0f)), v.uv, glm::normalize(normalMatrix * v.normal)});
  }
  for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

// The corners must go around the perimeter. The quad gets four vertices of its own, so its edges
// stay hard next to neighbouring faces.
void Mesh::flatQuad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal, glm::vec2 uv0,
                    glm::vec2 uv1, glm::vec2 uv2, glm::vec2 uv3) {
  const std::uint32_t a = add({p0, uv0, normal}), b = add({p1, uv1, normal});
  const std::uint32_t c = add({p2, uv2, normal}), d = add({p3, uv3, normal});
  quad(a, b, c, d);
}

void Mesh::box(glm::vec3 lo, glm::vec3 hi) {
  const glm::vec2 u00(0, 0), u10(1, 0), u11(1, 1), u01(0, 1);
  // Top and bottom: u along x, v along z.
  flatQuad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0}, u00, u10, u11,
           u01);
  flatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0}, u00, u10, u11,
           u01);
  // Front (-z) and back (+z): u along x, v along y.
  flatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1}, u00, u10, u11,
           u01);
  flatQuad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, u00, u10, u11,
           u01);
  // Sides (-x, +x): u along z, v along y.
  flatQuad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0}, u00, u10, u11,
           u01);
  flatQuad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0}, u00, u10, u11,
           u01);
}

void Mesh::writeObj(const std::filesystem::path& file, const std::string& name) const {
  std::string text;
  text.reserve(vertices.size() * 96 + indices.size() * 12);
  char line[160];
  text += "# KEGLARO generated mesh: x right, y up, z down the lane; front faces counter-clockwise as seen\n";
  text += "o " + name + "\n";
  for (const Vertex& v : vertices) {
    std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\n", v.position.x, v.position.y, v.position.z);
    text += line;
  }
  for (const Vertex& v : vertices) {
    std::snprintf(line, sizeof line, "vt %.5f %.5f\n", v.uv.x, v.uv.y);
    text += line;
  }
  for (const Vertex& v : vertices) {
    const glm::vec3 n = glm::normalize(v.normal);
    std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
    text += line;
  }
  // OBJ counts from 1, hence the `+ 1`, and one index serves position, texture coordinate and
  // normal because the three lists are written in the same vertex order.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    const glm::vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    const glm::vec3 cross = glm::cross(pb - pa, pc - pa);
    if (glm::dot(cross, cross) < 1e-14f) continue;  // a sliver left by a pole or a closed ring
    const glm::vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    // With z pointing away from the viewer the axes are left-handed, so a triangle that looks
    // counter-clockwise has a cross product pointing against its normal. For example (0,0,0),
    // (1,0,0), (0,1,0) gives (0,0,1), and with normal (0,0,-1) the dot product is -1, so the order
    // is kept.
    if (glm::dot(cross, n) > 0.0f) std::swap(b, c);
    std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a + 1, a + 1, a + 1, b + 1, b + 1, b + 1, c + 1,
                  c + 1, c + 1);
    text += line;
  }
  std::FILE* f = std::fopen(file.string().c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + file.string());
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // `fclose` is tested first so that the file is closed even after a short write; buffered data
  // may also fail only at that point.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + file.string());
}

// Profile points are (radius, height) and must run from bottom to top: an upward tangent (0, 1)
// then gives the outward normal (1, 0), and the caps face the right way. At least two points are
// needed, and the two neighbours used for a tangent must differ.
Mesh lathe(const std::vector<glm::vec2>& profile, int segments, float vScale) {
  Mesh m;
  const int rings = static_cast<int>(profile.size());
  for (int i = 0; i < rings; ++i) {
    const glm::vec2 prev = profile[std::max(i - 1, 0)], next = profile[std::min(i + 1, rings - 1)];
    const glm::vec2 t = next - prev;
    glm::vec2 n2 = glm::normalize(glm::vec2(t.y, -t.x));
    // One vertex more than there are segments: the last repeats the first position with u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float phi = u * 6.28318531f;
      const float c = std::cos(phi), sn = std::sin(phi);
      m.add({{profile[i].x * c, profile[i].y, profile[i].x * sn},
             {u, profile[i].y / vScale},
             {n2.x * c, n2.y, n2.x * sn}});
    }
  }
  const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
  for (int i = 0; i + 1 < rings; ++i)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = i * stride + s, b = a + 1, c = a + stride + 1, d = a + stride;
      m.quad(a, b, c, d);
    }
  auto cap = [&](const glm::vec2 p, float ny) {
    // A profile end on the axis is already closed. Otherwise the cap gets its own copy of the
    // ring, with flat normals that leave a hard rim.
    if (p.x <= 1e-5f) return;
    const std::uint32_t centre = m.add({{0, p.y, 0}, {0.5f, p.y / vScale}, {0, ny, 0}});
    const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float phi = u * 6.28318531f;
      m.add({{p.x * std::cos(phi), p.y, p.x * std::sin(phi)}, {u, p.y / vScale}, {0, ny, 0}});
    }
    for (int s = 0; s < segments; ++s) m.triangle(centre, first + s, first + s + 1);
  };
  cap(profile.front(), -1.0f);
  cap(profile.back(), 1.0f);
  return m;
}

namespace {

// Positive when `b` turns counter-clockwise from `a`, zero when they are parallel.
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Ear clipping of a simple counter-clockwise polygon.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& poly) {
  // `idx` holds the corners still to be cut. Each ear removes one, so n corners end as n - 2
  // triangles; five corners give 9 indices.
  std::vector<std::uint32_t> idx(poly.size()), out;
  for (std::size_t i = 0; i < poly.size(); ++i) idx[i] = static_cast<std::uint32_t>(i);
  std::size_t guard = 0;
  while (idx.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (std::size_t i = 0; i < idx.size(); ++i) {
      const std::uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      if (cross2(b - a, c - b) <= 0.0f) continue;  // reflex corner
      bool inside = false;
      for (std::uint32_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        const glm::vec2 p = poly[j];
        // Points on an edge count as inside, so an ear touched by another corner is not cut.
        if (cross2(b - a, p - a) >= 0 && cross2(c - b, p - b) >= 0 && cross2(a - c, p - c) >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A clockwise outline of four or more corners ends here, because none of its convex corners
    // turns the expected way.
    if (!clipped) throw std::logic_error("outline is not a simple counter-clockwise polygon");
  }
  out.insert(out.end(), idx.begin(), idx.end());
  return out;
}

}  // namespace

// The solid is centred on z = 0, and `depth` must be positive for the two faces to get opposite
// normals. The outline needs some width and height, since `uvOf` divides by both, and no two
// successive points may coincide.
Mesh extrude(const std::vector<glm::vec2>& outline, float depth) {
  Mesh m;
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (glm::vec2 p : outline) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  auto uvOf = [&](glm::vec2 p) { return (p - lo) / (hi - lo); };
  const std::vector<std::uint32_t> tris = triangulate(outline);
  const float zf = -depth * 0.5f, zb = depth * 0.5f;
  for (float z : {zf, zb}) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec3 n(0, 0, z < 0 ? -1.0f : 1.0f);
    for (glm::vec2 p : outline) m.add({{p.x, p.y, z}, uvOf(p), n});
    for (std::size_t t = 0; t < tris.size(); t += 3) m.triangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
  }
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    const glm::vec2 e = glm::normalize(b - a);
    // For a bottom edge running from (0,0) to (1,0) this gives (0,-1), pointing down and away from
    // the shape.
    const glm::vec3 n(e.y, -e.x, 0);  // outward for a counter-clockwise outline
    const float ua = uvOf(a).x, ub = uvOf(b).x;
    m.flatQuad({a.x, a.y, zf}, {b.x, b.y, zf}, {b.x, b.y, zb}, {a.x, a.y, zb}, n, {ua, 0}, {ub, 0}, {ub, 1}, {ua, 1});
  }
  return m;
}

}  // namespace kg::assetgen
