/*
 * Reads OBJ text into a vertex and index list with bounds. The parser goes line by line,
 * collecting positions, uvs and normals; each face line looks its corners up in those lists and
 * emits triangles at once, so the data a face refers to must come before it. Corners with a normal
 * are shared between faces, while corners without one get their own vertex and a flat face normal.
 * Malformed input throws MeshError with the origin and line number.
 */
#include "platform/render/MeshData.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace kg {

namespace {

// One corner of a face: indices into the position, uv and normal lists (-1: none).
struct Corner {
  int v = -1, t = -1, n = -1;
  bool operator==(const Corner&) const = default;
};

struct CornerHash {
  std::size_t operator()(const Corner& c) const {
    // A missing index of -1 wraps to a large unsigned value, which is well defined. Collisions
    // only cost time, as the map still compares corners with ==.
    return (static_cast<std::size_t>(c.v) * 73856093u) ^ (static_cast<std::size_t>(c.t) * 19349663u) ^
           (static_cast<std::size_t>(c.n) * 83492791u);
  }
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits on blanks.
std::vector<std::string_view> words(std::string_view s) {
  // The views point into the caller's text, so they are valid only as long as it is.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

class Parser {
 public:
  Parser(const std::string& origin) : origin_(origin) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw MeshError(origin_ + ":" + std::to_string(line_) + ": " + what);
  }

  float number(std::string_view s) const {
    // strtof needs a terminated string; the words are short.
    const std::string copy(s);
    char* end = nullptr;
    const float v = std::strtof(copy.c_str(), &end);
    // Checking the end pointer as well rejects words that are only partly a number, such as
    // "1.5x".
    if (end == copy.c_str() || *end != '\0') fail("'" + copy + "' is not a number");
    return v;
  }

  // A 1-based (or negative, from the end) OBJ index into a list of `count` items.
  int index(std::string_view s, std::size_t count) const {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || v == 0) fail("bad index '" + std::string(s) + "'");
    // With 8 items so far, "3" gives 2 and "-1" gives 8 - 1 = 7, while "9" and "-9" fail the range
    // check. Negative indices count from the items read up to this line, not from the whole file.
    const int resolved = v > 0 ? v - 1 : static_cast<int>(count) + v;
    if (resolved < 0 || resolved >= static_cast<int>(count)) fail("index " + std::string(s) + " out of range");
    return resolved;
  }

  // Accepts "5", "5/2", "5//3" and "5/2/3". An empty uv part leaves t at -1, but a second slash
  // must be followed by a normal index.
  Corner corner(std::string_view s) const {
    Corner c;
    const std::size_t a = s.find('/');
    c.v = index(s.substr(0, a), positions_.size());
    if (a == std::string_view::npos) return c;
    const std::size_t b = s.find('/', a + 1);
    const std::string_view t = s.substr(a + 1, b == std::string_view::npos ? s.npos : b - a - 1);
    if (!t.empty()) c.t = index(t, uvs_.size());
    if (b != std::string_view::npos) c.n = index(s.substr(b + 1), normals_.size());
    return c;
  }

  // Moves the mesh out at the end, so a Parser serves for one run.
  MeshData run(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      // Counted before the line is read, so messages number lines from 1; blank and comment lines
      // count too.
      ++line_;
      readLine(trim(text.substr(start, end - start)));
      start = end + 1;
    }
    finishBounds();
    return std::move(mesh_);
  }

 private:
  void readLine(std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    const std::vector<std::string_view> w = words(line);
    // The line is trimmed and not empty, so there is at least one word. Keywords not handled below
    // are skipped without an error.
    const std::string_view key = w[0];
    if (key == "v") {
      if (w.size() < 4) fail("a vertex needs x y z");
      positions_.emplace_back(number(w[1]), number(w[2]), number(w[3]));
    } else if (key == "vt") {
      if (w.size() < 3) fail("a texture coordinate needs u v");
      uvs_.emplace_back(number(w[1]), number(w[2]));
    } else if (key == "vn") {
      if (w.size() < 4) fail("a normal needs x y z");
      normals_.emplace_back(number(w[1]), number(w[2]), number(w[3]));
    } else if (key == "f") {
      if (w.size() < 4) fail("a face needs three corners");
      std::vector<Corner> corners;
      for (std::size_t i = 1; i < w.size(); ++i) corners.push_back(corner(w[i]));
      // Splits a polygon into a fan around its first corner: 1 2 3 4 becomes 1 2 3 and 1 3 4. This
      // fits convex faces.
      for (std::size_t i = 1; i + 1 < corners.size(); ++i) triangle(corners[0], corners[i], corners[i + 1]);
    }
  }

  void triangle(const Corner& a, const Corner& b, const Corner& c) {
    // Front faces turn the other way in right-handed arithmetic (see the header).
    const Vec3 pa = positions_[a.v], pb = positions_[b.v], pc = positions_[c.v];
    const Vec3 cross = glm::cross(pb - pa, pc - pa);
    const float len = glm::length(cross);
    // The cube's face 1 2 3 4 has edges (1, 0, 0) and (1, 1, 0), whose cross product is (0, 0, 1);
    // negated, it points to -z, out of the cube. A triangle without area gets an upward normal
    // instead of a division by zero.
    const Vec3 faceNormal = len > 0.0f ? -cross / len : Vec3(0.0f, 1.0f, 0.0f);
    for (const Corner* k : {&a, &b, &c}) {
      if (k->n < 0) {
        // Without normals a corner belongs to its face alone, so it gets the face normal.
        mesh_.indices.push_back(add(*k, faceNormal));
        continue;
      }
      // Only a corner with the same position, uv and normal indices reuses a vertex; a differing
      // uv alone makes a new one.
      const auto it = shared_.find(*k);
      if (it != shared_.end()) {
        mesh_.indices.push_back(it->second);
      } else {
        const std::uint32_t id = add(*k, glm::normalize(normals_[k->n]));
        shared_.emplace(*k, id);
        mesh_.indices.push_back(id);
      }
    }
  }

  std::uint32_t add(const Corner& k, Vec3 normal) {
    MeshVertex v;
    v.position = positions_[k.v];
    if (k.t >= 0) v.uv = uvs_[k.t];
    v.normal = normal;
    mesh_.vertices.push_back(v);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
  }

  void finishBounds() {
    if (mesh_.vertices.empty()) return;
    // Starting from a real vertex keeps the bounds' initial values out of the result. Positions
    // that no face uses do not count, because only emitted vertices are visited.
    mesh_.boundsMin = mesh_.boundsMax = mesh_.vertices.front().position;
    for (const MeshVertex& v : mesh_.vertices) {
      mesh_.boundsMin = glm::min(mesh_.boundsMin, v.position);
      mesh_.boundsMax = glm::max(mesh_.boundsMax, v.position);
    }
  }

  // A reference, so the string passed in must outlive the parser; parseObj uses the parser within
  // a single expression.
  const std::string& origin_;
  int line_ = 0;
  std::vector<Vec3> positions_;
  std::vector<Vec2> uvs_;
  std::vector<Vec3> normals_;
  std::unordered_map<Corner, std::uint32_t, CornerHash> shared_;
  MeshData mesh_;
};

}  // namespace

MeshData parseObj(std::string_view text, const std::string& origin) { return Parser(origin).run(text); }

MeshData loadObj(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MeshError("cannot read mesh " + file);
  std::stringstream ss;
  // An empty file leaves the stream's text empty, which parses to a mesh without vertices rather
  // than an error.
  ss << in.rdbuf();
  return parseObj(ss.str(), file);
}

// The corners carry no normals, so each side is shaded flat and no vertex is shared: 6 faces of 2
// triangles give 36 vertices and 36 indices.
MeshData unitCube() {
  // Each face's corners wind so that the face normal (see the header) points outwards.
  const std::string obj =
      "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
      "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "f 1/1 2/2 3/3 4/4\n"   // -z
      "f 5/1 8/2 7/3 6/4\n"   // +z
      "f 1/1 4/2 8/3 5/4\n"   // -x
      "f 6/1 7/2 3/3 2/4\n"   // +x
      "f 3/1 7/2 8/3 4/4\n"   // +y
      "f 6/1 2/2 1/3 5/4\n";  // -y
  return parseObj(obj, "unit cube");
}

}  // namespace kg
