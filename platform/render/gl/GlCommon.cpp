/*
 * Builds shader programs, textures and render targets in OpenGL and frees them, along with meshes.
 * The GL calls need a current context, in ~Program() too. Picture uploads meet in
 * uploadLevelsAs(), which takes a ready chain of levels and leaves the texture bound. The delete
 * functions free what a Texture or Mesh holds and then reset it, which makes a second call
 * harmless. Shader failures are thrown with the driver's log; an incomplete render target comes
 * back as an empty Texture.
 */
#include "platform/render/gl/GlCommon.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/render/gl/PictureLoader.h"

namespace kg::gl {

namespace {

GLuint compile(const std::string& name, GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // Zeroed, so the message stays terminated even when the driver writes no log; longer logs are
    // cut to fit.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error("shader '" + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             ") does not compile: " + log);
  }
  return shader;
}

}  // namespace

Program::Program(const std::string& name, const std::string& vertex, const std::string& fragment) {
  const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  // The vertex shader would leak if the fragment shader failed to compile, because the destructor
  // does not run for a constructor that throws.
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Still attached, the shaders are only marked for deletion and go when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    glDeleteProgram(id_);
    id_ = 0;
    throw std::runtime_error("shader '" + name + "' does not link: " + log);
  }
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

GLint Program::uniform(const char* name) {
  const auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  // A name the program lacks gives -1, which is cached too; glUniform calls ignore that location.
  const GLint loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

bool softwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  const std::string s(name);
  return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
         s.find("swrast") != std::string::npos;
}

void deleteTexture(Texture& t) {
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  if (t.name) glDeleteTextures(1, &t.name);
  t = Texture{};
}

void deleteMesh(Mesh& m) {
  if (m.ebo) glDeleteBuffers(1, &m.ebo);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  m = Mesh{};
}

namespace {

Texture uploadLevelsAs(const std::vector<std::vector<unsigned char>>& levels, int width, int height, bool hasAlpha,
                       bool packed) {
  Texture t;
  t.width = width;
  t.height = height;
  t.hasAlpha = hasAlpha;
  t.mipmapped = levels.size() > 1;
  // With no levels the size is kept but no GL texture exists, so textureBytes() counts 0.
  if (levels.empty()) return t;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  // Rows of 16-bit pixels are only 2-byte aligned: at width 3 a row has 6 bytes, and an alignment
  // of 4 would make GL step 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, packed ? 2 : 4);
  // Every level given: the driver's own mipmap generation draws each level, and a software
  // driver compiles a program for that on first use (tens of milliseconds).
  // Storage for exactly these levels, made once, then filled.
  static const bool storage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
  const auto count = static_cast<GLsizei>(levels.size());
  if (storage) glTexStorage2D(GL_TEXTURE_2D, count, pictureFormat(hasAlpha), width, height);
  const GLenum format = packed ? GL_RGB : GL_RGBA, type = packed ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
  int w = width, h = height;
  for (std::size_t level = 0; level < levels.size(); ++level) {
    if (storage) {
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, format, type, levels[level].data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(pictureFormat(hasAlpha)), w, h, 0,
                   format, type, levels[level].data());
    }
    // Halves as GL expects, never below 1: 8x2 goes to 4x1, 2x1 and 1x1.
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // GL's default expects a chain down to 1x1; without this limit a shorter chain would be
  // incomplete under the mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return t;
}

}  // namespace

// Levels here are RGBA bytes; for an opaque picture the driver converts them to the 16-bit format
// while uploading.
Texture uploadLevels(const std::vector<std::vector<unsigned char>>& levels, int width, int height, bool hasAlpha) {
  return uploadLevelsAs(levels, width, height, hasAlpha, false);
}

Texture uploadPicture(const Picture& picture) {
  return uploadLevelsAs(picture.levels, picture.width, picture.height, picture.hasAlpha, picture.packed);
}

// On success the new framebuffer stays bound, so callers must bind the one they want to draw to
// next. A depthFormat of 0 makes a target without depth.
Texture renderTarget(int width, int height, GLenum depthFormat) {
  Texture t;
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
  if (depthFormat != 0) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    // A format with stencil goes to the combined attachment point; other formats are attached as
    // depth alone.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, t.depth);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Storage made from a null pointer has undefined content, so the target is cleared to opaque
  // black. GL's clear colour stays changed.
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | (t.depth ? GL_DEPTH_BUFFER_BIT : 0));
  if (!complete) deleteTexture(t);
  return t;
}

Texture uploadRgba(const unsigned char* rgba, int width, int height, bool hasAlpha) {
  return uploadLevels(pictureLevels(rgba, width, height), width, height, hasAlpha);
}

// Half the memory for the opaque pictures, which are most of them (the alley's wood, walls and
// balls): side by side with 8 bits a channel the game's pictures look the same (lit, filtered and
// mostly seen smaller than they are), and sampling them costs the software renderer no more.
GLenum pictureFormat(bool hasAlpha) { return hasAlpha ? GL_RGBA8 : GL_RGB565; }

std::size_t textureBytes(const Texture& t) {
  if (!t.name) return 0;
  std::size_t bytes = 0;
  // Counted from the stored format, not the uploaded data: an opaque, mipmapped 4x4 picture has 16
  // + 4 + 1 pixels of 2 bytes, 42 in all.
  const std::size_t pixelBytes = pictureFormat(t.hasAlpha) == GL_RGB565 ? 2 : 4;
  int w = t.width, h = t.height;
  for (;;) {
    bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * pixelBytes;
    if (!t.mipmapped || (w == 1 && h == 1)) break;
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  return bytes;
}

}  // namespace kg::gl
