// Inside the renderer only: the GL entry points, GPU-side resources and the shader programs.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace kg::gl {

/// A texture on the GPU. Sampled with t = 0 at the bottom row, as mesh UVs expect.
struct Texture {
  GLuint name = 0;
  int width = 0;
  int height = 0;
  bool hasAlpha = true;
  bool mipmapped = false;
  // Render targets only.
  GLuint framebuffer = 0;
  GLuint depth = 0;
};

/// A mesh on the GPU with its bounding sphere in model space.
struct Mesh {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ebo = 0;
  GLsizei indexCount = 0;
  Vec3 center{0.0f};
  float radius = 0.0f;
  Vec3 halfExtent{0.0f};  // half the size of the bounding box round `center`, per axis
};

/// A linked program and the locations of its uniforms by name (-1 when the program has none).
class Program {
 public:
  /// Throws std::runtime_error naming `name` with the compiler's log.
  Program(const std::string& name, const std::string& vertex, const std::string& fragment);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  GLuint id() const { return id_; }
  GLint uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

/// Whether the current context draws on the processor (Mesa's llvmpipe and friends), where
/// extra samples and anisotropic filtering cost more than they are worth.
bool softwareRenderer();

void deleteTexture(Texture& t);
void deleteMesh(Mesh& m);

/// Uploads RGBA8 pixels whose first row is the top of the picture (flipped so t = 0 is the
/// bottom), with mipmaps.
Texture uploadRgba(const unsigned char* rgba, int width, int height, bool hasAlpha);
/// A picture to draw into: an RGBA colour texture with a depth buffer of `depthFormat` (none
/// when 0; GL_DEPTH24_STENCIL8 gives a stencil too), cleared to black, its framebuffer left
/// bound. Empty (no framebuffer) when the driver cannot draw into it.
Texture renderTarget(int width, int height, GLenum depthFormat);

/// Uploads RGBA8 levels made ahead: the full `width` x `height` first, then each level half the
/// last (at least 1) down to 1 x 1, every one bottom row first. The GPU keeps its own copy, so
/// the caller may free them at once.
Texture uploadLevels(const std::vector<std::vector<unsigned char>>& levels, int width, int height, bool hasAlpha);

struct Picture;
/// Uploads a decoded picture's levels (RGBA8, or packed to 16 bits a pixel); the caller may free
/// them at once.
Texture uploadPicture(const Picture& picture);

/// The format a picture is kept in on the GPU: 16 bits a pixel (5, 6 and 5 bits of red, green and
/// blue) for a picture without alpha, 8 bits a channel otherwise.
GLenum pictureFormat(bool hasAlpha);

/// Bytes a texture holds on the GPU (its levels together); 0 for none.
std::size_t textureBytes(const Texture& t);

}  // namespace kg::gl
