// The bare reference the game's frame is measured against, drawn with raw GL calls in the
// window's context: a sphere, ten cylinders and a box lane in one directional light, a 256 x 256
// mirror pass of the same, and one textured quad with text, drawn straight into the window and
// shown, as the game's frames are.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace refscene {

// Needs a current GL context, as does everything here that makes GL objects. A source that does
// not compile throws, so the ReferenceScene constructor passes the failure on to its caller.
inline GLuint compile(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) throw std::runtime_error("reference shader does not compile");
  return s;
}

// The attribute slots are fixed by name, and before the link, since a binding only takes effect
// when the program is linked. Slots 0 and 1 match the layout upload() sets, so one mesh format
// serves both programs. The quad's shader has no aNormal; binding a name that a shader does not
// use is allowed.
inline GLuint program(const char* vs, const char* fs) {
  const GLuint p = glCreateProgram();
  glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
  glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aNormal");
  glLinkProgram(p);
  return p;
}

// `count` is in vertices, as glDrawArrays wants it, not in triangles or floats.
struct Mesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

/// Triangles of (position, normal) as 6 floats a vertex.
inline Mesh upload(const std::vector<float>& v) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The pointer call also records the buffer bound at that moment into the vertex array, so `vbo`
  // has to be bound first. After that, drawing needs only `vao`.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  // Six floats make one vertex: the quad's 36 floats give 6 vertices, two triangles.
  m.count = static_cast<GLsizei>(v.size() / 6);
  return m;
}

inline void vertex(std::vector<float>& v, glm::vec3 p, glm::vec3 n) {
  v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A unit sphere around the origin, so that a point is its own normal and goes in twice. `r` runs
// from the top pole to the bottom one and `s` around the y axis. At the poles two corners of a
// patch fall together and one of its two triangles has no area. With 24 rings and 32 segments that
// makes 24 * 32 * 6 = 4608 vertices.
inline Mesh sphere(int rings, int segments) {
  std::vector<float> v;
  auto at = [&](int r, int s) {
    const float th = 3.14159265f * r / rings, ph = 6.2831853f * s / segments;
    return glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const glm::vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      for (glm::vec3 p : {a, b, c, a, c, d}) vertex(v, p, p);
    }
  return upload(v);
}

// Radius 1, from y = 0 up to y = 1, with a top cap and no bottom, since the pins stand on the
// lane. Each segment adds 9 vertices: two side triangles and one slice of the cap. The side's
// normals belong to the edges, not the faces, so the light runs smoothly around it.
inline Mesh cylinder(int segments) {
  std::vector<float> v;
  for (int s = 0; s < segments; ++s) {
    const float a0 = 6.2831853f * s / segments, a1 = 6.2831853f * (s + 1) / segments;
    const glm::vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 b0 = n0, b1 = n1, t0 = n0 + glm::vec3(0, 1, 0), t1 = n1 + glm::vec3(0, 1, 0);
    vertex(v, b0, n0); vertex(v, t0, n0); vertex(v, t1, n1);
    vertex(v, b0, n0); vertex(v, t1, n1); vertex(v, b1, n1);
    vertex(v, glm::vec3(0, 1, 0), {0, 1, 0}); vertex(v, t1, {0, 1, 0}); vertex(v, t0, {0, 1, 0});
  }
  return upload(v);
}

inline Mesh box() {
  std::vector<float> v;
  const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& f : n) {
    // `u` must not be parallel to the face normal, or the cross product would be zero and the face
    // would collapse; the faces up and down therefore take x and the others y.
    const glm::vec3 u = std::fabs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 w = glm::cross(f, u);
    // The corners lie at -1 and 1 and are halved below to give a cube of side 1. For the top face
    // f = (0, 1, 0), u = (1, 0, 0) and w = (0, 0, -1), so the first corner ends up at (-0.5, 0.5,
    // 0.5).
    const glm::vec3 c[4] = {f - u - w, f + u - w, f + u + w, f - u + w};
    for (int k : {0, 1, 2, 0, 2, 3}) vertex(v, c[k] * 0.5f, f);
  }
  return upload(v);
}

class ReferenceScene {
 public:
  ReferenceScene(int width, int height) : width_(width), height_(height) {
    // Normals go through the plain model matrix, without an inverse transpose. That holds for the
    // models drawn here: the sphere is scaled evenly, the cylinder evenly in x and z, and the
    // box's normals lie along the axes, so normalizing restores the direction. A tilted normal
    // under an uneven scale would be bent.
    lit_ = program(
        "#version 330 core\nin vec3 aPos; in vec3 aNormal; uniform mat4 uVP; uniform mat4 uModel;\n"
        "out vec3 vN; out vec3 vW;\n"
        "void main(){ vec4 w = uModel * vec4(aPos,1); vW = w.xyz; vN = mat3(uModel) * aNormal; gl_Position = uVP * w; }\n",
        "#version 330 core\nin vec3 vN; in vec3 vW; uniform vec3 uColor; uniform vec3 uEye; uniform sampler2D uMirror;\n"
        "uniform float uMirrorMix; uniform vec2 uSize; out vec4 oColor;\n"
        "void main(){ vec3 n = normalize(vN); vec3 l = normalize(vec3(0.3, 1.0, -0.4));\n"
        " vec3 h = normalize(l + normalize(uEye - vW)); float d = max(dot(n,l),0.0);\n"
        " vec3 c = uColor * (0.25 + 0.75 * d) + vec3(0.3) * pow(max(dot(n,h),0.0), 32.0);\n"
        " c = mix(c, texture(uMirror, gl_FragCoord.xy / uSize).rgb, uMirrorMix); oColor = vec4(c,1); }\n");
    // uRect is the lower left corner and the size in clip space. The v coordinate is turned over
    // because the surface's top row is uploaded first. uTex is not set anywhere and keeps its
    // initial 0, so the text has to be bound to texture unit 0.
    quadProgram_ = program(
        "#version 330 core\nin vec3 aPos; out vec2 vUv; uniform vec4 uRect;\n"
        "void main(){ vUv = aPos.xy; gl_Position = vec4(uRect.xy + aPos.xy * uRect.zw, 0, 1); }\n",
        "#version 330 core\nin vec2 vUv; uniform sampler2D uTex; out vec4 oColor;\n"
        "void main(){ oColor = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)); }\n");
    sphere_ = sphere(24, 32);
    cylinder_ = cylinder(24);
    box_ = box();
    std::vector<float> q;
    // Both triangles run counter-clockwise. drawScene() leaves face culling on, so a quad wound
    // the other way would vanish.
    for (glm::vec2 p : {glm::vec2(0, 0), {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) vertex(q, {p, 0}, {0, 0, 1});
    quad_ = upload(q);
    mirror_ = target(256, 256);
    textTexture_ = textTexture("KEGLARO 300");
  }

  // A copy would hold the same GL names as the original.
  ReferenceScene(const ReferenceScene&) = delete;
  ReferenceScene& operator=(const ReferenceScene&) = delete;

  /// One frame: mirror pass, main pass, the text quad, shown.
  void frame(SDL_Window* window, float t) {
    // The eye and the point it looks at move along the lane together, so the direction of view
    // stays the same. The sphere moves by `t` as well and stays 30 units ahead of the eye, while
    // the pins come closer.
    const glm::vec3 eye(0, 6, -20 + t), at(0, 0, 40 + t);
    // The cast keeps the division in floats; in integers a 540 by 960 window would have an aspect
    // of 0.
    const glm::mat4 proj = glm::perspective(glm::radians(60.0f), static_cast<float>(width_) / height_, 0.3f, 400.0f);
    // The mirror: the same scene seen from below the lane.
    glBindFramebuffer(GL_FRAMEBUFFER, mirror_.fb);
    // Must match the size given to target() in the constructor.
    glViewport(0, 0, 256, 256);
    glClearColor(0.1f, 0.1f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Mirrors the world in the plane y = 0, which is the top of the lane box.
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, -1, 1));
    // The flip turns the winding of every triangle around, so the front face is swapped for this
    // pass; otherwise culling would drop the wrong sides. It has to be set back before the main
    // pass and the quad.
    glFrontFace(GL_CW);
    drawScene(proj * glm::lookAt(eye, at, glm::vec3(0, 1, 0)) * flip, eye, t, false);
    glFrontFace(GL_CCW);
    // The picture, straight into the window as the game's frames go (the window has a depth
    // buffer).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    // The clear colour is still the one set for the mirror pass.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(proj * glm::lookAt(eye, at, glm::vec3(0, 1, 0)), eye, t, true);
    // The text quad.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(quadProgram_);
    // Covers x from -0.6 to 0.6 and y from 0.7 to 0.9 of the clip space, a band near the top of
    // the window.
    glUniform4f(glGetUniformLocation(quadProgram_, "uRect"), -0.6f, 0.7f, 1.2f, 0.2f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textTexture_);
    glBindVertexArray(quad_.vao);
    glDrawArrays(GL_TRIANGLES, 0, quad_.count);
    // Blending goes off again so that the next frame's scene is drawn opaque.
    glDisable(GL_BLEND);
    SDL_GL_SwapWindow(window);
    glBindVertexArray(0);
  }

 private:
  // The colour is a texture because the lane samples it; the depth is only tested against, so a
  // renderbuffer will do.
  struct Target {
    GLuint fb = 0, color = 0, depth = 0;
  };

  static Target target(int w, int h) {
    Target t;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. With only level 0 present the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &t.fb);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return t;
  }

  // Finds a bold sans font through fontconfig, renders the text with SDL_ttf and uploads it. When
  // no font is found or a step after that fails, the result is a single white texel, so the quad
  // is still drawn and costs a textured, blended draw.
  static GLuint textTexture(const char* text) {
    if (!TTF_WasInit()) TTF_Init();
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans:bold"))) {
      FcConfigSubstitute(config, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(config, pat, &result)) {
        FcChar8* file = nullptr;
        // The string belongs to `match`, so it is copied into `path` before the pattern is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), 64);
    // Each step passes a null on to the next, so one test of `rgba` covers a failure in any of
    // them.
    SDL_Surface* rendered = font ? TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (rgba) {
      // Rows of the surface may be padded. GL counts the row length in pixels, 4 bytes each: a
      // pitch of 2048 is 512 pixels. It is set back to 0 afterwards, or later uploads would be
      // read with this stride.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
      const unsigned char white[4] = {255, 255, 255, 255};
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    if (rgba) SDL_FreeSurface(rgba);
    if (rendered) SDL_FreeSurface(rendered);
    if (font) TTF_CloseFont(font);
    return tex;
  }

  // Relies on drawScene() having made `lit_` the current program and set the view: glUniform calls
  // act on whichever program is in use.
  void draw(const Mesh& m, const glm::mat4& model, glm::vec3 color) {
    glUniformMatrix4fv(glGetUniformLocation(lit_, "uModel"), 1, GL_FALSE, glm::value_ptr(model));
    glUniform3fv(glGetUniformLocation(lit_, "uColor"), 1, glm::value_ptr(color));
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.count);
  }

  void drawScene(const glm::mat4& vp, glm::vec3 eye, float t, bool withMirror) {
    // Set on each call, as frame() turns the depth test off for the text quad.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glUseProgram(lit_);
    glUniformMatrix4fv(glGetUniformLocation(lit_, "uVP"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(glGetUniformLocation(lit_, "uEye"), 1, glm::value_ptr(eye));
    // The lane looks the mirror up by its place on the screen: x = 960 in a window 1920 wide gives
    // 0.5, the middle of the mirror. Both passes share one projection, so the square mirror still
    // lines up with the window.
    glUniform2f(glGetUniformLocation(lit_, "uSize"), static_cast<float>(width_), static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mirror_.color);
    glUniform1i(glGetUniformLocation(lit_, "uMirror"), 0);
    // Uniforms keep their value between frames, so the share left at 0.3 by the last lane has to
    // be cleared before the sphere and the pins.
    glUniform1f(glGetUniformLocation(lit_, "uMirrorMix"), 0.0f);
    // Radius and height of the centre are both 0.85: the ball touches the lane at y = 0.
    draw(sphere_, glm::scale(glm::translate(glm::mat4(1), {0, 0.85f, 10 + t}), glm::vec3(0.85f)), {0.2f, 0.3f, 0.9f});
    const float spots[10][2] = {{0, 0}, {-0.5f, 1}, {0.5f, 1}, {-1, 2}, {0, 2}, {1, 2}, {-1.5f, 3}, {-0.5f, 3}, {0.5f, 3}, {1.5f, 3}};
    for (const auto& s : spots) {
      // Rows are 2.08 apart, about 2.4 * sqrt(3) / 2, which gives a triangle with 2.4 between
      // neighbours. The last spot, (1.5, 3), lands at x = 3.6, z = 94.24, still on the lane.
      const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1), {s[0] * 2.4f, 0, 88 + s[1] * 2.08f}), {0.45f, 3.0f, 0.45f});
      draw(cylinder_, m, {0.95f, 0.95f, 0.92f});
    }
    if (withMirror) glUniform1f(glGetUniformLocation(lit_, "uMirrorMix"), 0.3f);
    // The box reaches from y = -4 to 0, x = -4.15 to 4.15 and z = -56 to 95.
    draw(box_, glm::scale(glm::translate(glm::mat4(1), {0, -2, 19.5f}), {8.3f, 4, 151}), {0.8f, 0.6f, 0.35f});
  }

  // The window's size in pixels, taken once. The viewport, the aspect and the mirror lookup all
  // depend on it.
  int width_, height_;
  GLuint lit_ = 0, quadProgram_ = 0, textTexture_ = 0;
  Mesh sphere_, cylinder_, box_, quad_;
  Target mirror_;
};

}  // namespace refscene
