// Triangle meshes as the game reads them, their builders, and Wavefront OBJ output.
//
// Axes are the game's: x right, y up, z down the lane (a left-handed frame, as the camera
// sees it). Front faces are counter-clockwise on screen in that frame, which is what OpenGL's
// default front face gives with the camera's z-flipping view; in plain right-handed arithmetic
// cross(b - a, c - a) of a front face points away from its normal. writeObj enforces this from
// the vertex normals, so builders need not care about winding.
// Texture v follows the OBJ custom: v = 0 is the bottom row of the picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace kg::assetgen {

struct Vertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec3 normal;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle

  std::uint32_t add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  /// Appends `other`, its positions moved by `transform` (normals by its rotation part).
  void append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f));

  /// A flat quad p0 p1 p2 p3 (in order around it) with one normal and the given corner UVs.
  void flatQuad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal, glm::vec2 uv0, glm::vec2 uv1,
                glm::vec2 uv2, glm::vec2 uv3);
  /// A box lo..hi with six flat faces, each with UVs 0..1: v up the side faces, along +z on the
  /// top and bottom; u along +x, or along +z on the faces that look along x.
  void box(glm::vec3 lo, glm::vec3 hi);

  /// Writes the mesh as OBJ ("o name", v, vt, vn, f a/a/a) with front faces oriented as above.
  /// Throws naming the file on failure.
  void writeObj(const std::filesystem::path& file, const std::string& name) const;
};

/// A surface of revolution about the y axis: profile points (radius, height) from the bottom up,
/// `segments` around, smooth normals from the profile's slope, u around (0..1, seam duplicated),
/// v = height / vScale. Closes the ends with flat caps where the radius is not zero.
Mesh lathe(const std::vector<glm::vec2>& profile, int segments, float vScale);

/// A flat polygon outline (x, y, counter-clockwise, convex pieces are not required: it is
/// triangulated by ear clipping) extruded from z = -depth/2 to +depth/2, with UVs from x, y
/// mapped by the outline's bounds.
Mesh extrude(const std::vector<glm::vec2>& outline, float depth);

}  // namespace kg::assetgen
