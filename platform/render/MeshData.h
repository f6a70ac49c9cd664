// Triangle meshes as the renderer uploads them, read from the Wavefront OBJ files the asset
// generator writes. Plain data: no graphics library involved, so it loads and tests headless.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kg {

/// A mesh file that cannot be read. The message names the file and, for bad data, the line.
class MeshError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MeshVertex {
  Vec3 position{0.0f};
  Vec2 uv{0.0f};  // v = 0 is the bottom row of the picture, as OBJ has it
  Vec3 normal{0.0f, 1.0f, 0.0f};
};

/// Indexed triangles in the game's axes. Front faces wind counter-clockwise on screen with the
/// camera's z-flipping view, which is how the generator writes them.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  Vec3 boundsMin{0.0f};                // axis-aligned box around every vertex (zero when empty)
  Vec3 boundsMax{0.0f};

  std::size_t triangleCount() const { return indices.size() / 3; }
};

/// Parses OBJ text: "v", "vt", "vn" and "f" lines (v, v/t, v//n, v/t/n; negative indices count
/// from the end); polygons become triangle fans; everything else is skipped. Faces without
/// normals get their face normal. `origin` names the text in errors (MeshError).
MeshData parseObj(std::string_view text, const std::string& origin);

/// Reads and parses an OBJ file; throws MeshError naming it.
MeshData loadObj(const std::string& file);

/// A cube of side 1 about the origin: what a missing mesh is drawn as.
MeshData unitCube();

}  // namespace kg
