#include "platform/window/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#ifdef __linux__
#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/FrameProbe.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/RenderScale.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/window/PngWriter.h"

namespace kg {

namespace {

// "Left Shift" -> "left-shift"; the phone's back key is the game's escape.
std::string keyName(SDL_Keycode key) {
  if (key == SDLK_AC_BACK) return "escape";
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Mesa's drivers (.../dri/*.so) leave a few allocations behind each time they are unloaded with
// the window's context. Keeping them loaded until the process ends costs nothing, makes a
// second window cheap, and keeps leak checkers from blaming memory that is not ours.
void keepGraphicsDriversLoaded() {
#ifdef __linux__
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/")) {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

// How often, in frames, the window hands back the code generator's pages (releaseCompilerCode)
// with a software renderer: what building a new program mapped goes back soon after.
constexpr long kCompilerReleaseFrames = 30;

// Mesa's software renderer draws with worker threads named "llvmpipe-N", made with the
// context. The system tends to wake them on the processor of the thread that woke them and
// leaves them there while they keep busy, so two of them can share a processor for a whole
// frame while another one idles: on two processors such a frame takes twice as long. Each
// worker is kept to its own processor of those this thread may use (worker N to the N-th,
// round the list); the game's own threads stay free. Returns the processor given to each.
std::vector<int> spreadRendererThreads() {
  std::vector<int> given;
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return given;
  std::vector<int> processors;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) processors.push_back(c);
  if (processors.size() < 2) return given;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream commFile(task.path() / "comm");
    std::string comm;
    std::getline(commFile, comm);
    constexpr std::string_view kPrefix = "llvmpipe-";
    if (comm.rfind(kPrefix, 0) != 0 || comm.size() == kPrefix.size()) continue;
    const std::string number = comm.substr(kPrefix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    const int worker = std::stoi(number);
    const int processor = processors[static_cast<std::size_t>(worker) % processors.size()];
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
    if (sched_setaffinity(tid, sizeof(one), &one) == 0) given.push_back(processor);
  }
#endif
  return given;
}

// Samples a pixel at most on a software renderer (llvmpipe). Measured on the game's throw at
// 540 x 960 (keglaro_render_bench), 4 samples cost llvmpipe more than the whole frame without
// them, so a software renderer draws without; a GPU gets `WindowOptions::samples`.
constexpr int kSoftwareRendererSamples = 0;

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  std::unique_ptr<GlRenderer> renderer;
  int targetFps = 60;
  float fixedScale = 0.0f;  // 0: adaptive
  RenderScale adaptiveScale;
  std::function<double()> frameTimes;
  std::vector<int> rendererThreads;  // the processor of each software-renderer thread
  bool softwareRenderer = false;
  long framesShown = 0;

  // Without multisampling every frame is drawn straight into the window's own buffers. With
  // it, into an offscreen multisampled picture, resolved into the plain picture that is shown
  // and read for screenshots.
  int samples = 0;
  bool direct = false;  // drawing into the window's framebuffer
  // The window shows its picture by swapping buffers, after which it may be gone: the frame a
  // screenshot is asked for ahead is read back before the swap (keepNextFrame).
  bool keepNext = false;
  bool keptIsLast = false;  // `kept` holds the last presented frame (frameWidth x frameHeight)
  std::vector<unsigned char> kept;
  bool pbuffer = false;  // the offscreen driver's window: one buffer that a swap leaves as it is
  GLuint framebuffer = 0;  // the plain picture
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;  // only without multisampling
  GLuint msFramebuffer = 0;
  GLuint msColorBuffer = 0;
  GLuint msDepthBuffer = 0;
  int frameWidth = 0;
  int frameHeight = 0;

  Uint64 lastFrame = 0;                // for frameSeconds
  Uint64 lastPresent = 0;              // for holding the frame rate
  // Set after each frame's commands: the next frame is drawn once it is done, so at most one
  // frame is still being drawn while the game works out the next (a software renderer, with
  // nothing reading its picture back, would let frames pile up and then stall on them).
  GLsync frameDone = nullptr;
  std::optional<SDL_FingerID> finger;  // the touch that drives the primary pointer

  bool padsStarted = false;
  std::vector<SDL_GameController*> pads;  // open gamepads, as they were plugged in
  int windowedWidth = 0, windowedHeight = 0;  // the last size out of full screen (screen coordinates)

  ~Impl() {
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      if (frameDone) glDeleteSync(frameDone);
      renderer.reset();
      deleteFramebuffers();
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      // The last user of SDL lets go of its shared state too.
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
  }

  void deleteFramebuffers() {
    for (GLuint* fb : {&framebuffer, &msFramebuffer}) {
      if (*fb) glDeleteFramebuffers(1, fb);
      *fb = 0;
    }
    for (GLuint* rb : {&colorBuffer, &depthBuffer, &msColorBuffer, &msDepthBuffer}) {
      if (*rb) glDeleteRenderbuffers(1, rb);
      *rb = 0;
    }
    frameWidth = frameHeight = 0;
  }

  static GLuint renderbuffer(GLenum format, int samples, int width, int height) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) {
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    return rb;
  }

  static GLuint framebufferOf(GLuint color, GLuint depth, int width, int height) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      throw WindowError("the window's picture of " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels cannot be drawn into");
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    return fb;
  }

  void ensureFramebuffers(int width, int height) {
    if (framebuffer && width == frameWidth && height == frameHeight) return;
    deleteFramebuffers();
    colorBuffer = renderbuffer(GL_RGBA8, 0, width, height);
    if (samples > 0) {
      msColorBuffer = renderbuffer(GL_RGBA8, samples, width, height);
      msDepthBuffer = renderbuffer(GL_DEPTH24_STENCIL8, samples, width, height);
      msFramebuffer = framebufferOf(msColorBuffer, msDepthBuffer, width, height);
    } else {
      depthBuffer = renderbuffer(GL_DEPTH24_STENCIL8, 0, width, height);
    }
    framebuffer = framebufferOf(colorBuffer, depthBuffer, width, height);
    frameWidth = width;
    frameHeight = height;
  }

  // The offscreen picture to the window (resolved first when multisampled).
  void showOffscreenPicture(int width, int height) const {
    if (samples > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
  }

  // Window coordinates (top-left origin, maybe fewer than the drawable's pixels) to the game's.
  Vec2 mousePixels(int x, int y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    drawableSize(dw, dh);
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(dh) - (static_cast<float>(y) + 0.5f) * sy};
  }

  void padAdded(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
      logWarning(std::string("a gamepad was plugged in but cannot be opened: ") + SDL_GetError());
      return;
    }
    // The same pad can be announced twice (at start and as it is found); keep one.
    if (std::find(pads.begin(), pads.end(), pad) == pads.end()) {
      pads.push_back(pad);
      const char* name = SDL_GameControllerName(pad);
      logInfo(std::string("gamepad connected: ") + (name ? name : "unnamed"));
    }
  }

  // A pad that goes away lets go of everything it held, so nothing stays pressed.
  void padRemoved(SDL_JoystickID id, Input& input) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
      SDL_GameControllerClose(*it);
      pads.erase(it);
      logInfo("gamepad disconnected");
      for (const std::string& b : Input::padButtons())
        if (input.keyHeld("pad-" + b)) input.keyUp("pad-" + b);
      for (const std::string& a : Input::padAxes()) input.setAxis("pad-" + a, 0.0f);
      return;
    }
  }

  // Touch positions come as fractions of the window.
  Vec2 touchPixels(float x, float y) const {
    int dw = 1, dh = 1;
    drawableSize(dw, dh);
    return {x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)};
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
  std::unique_ptr<Window> w(new Window());
  Impl& m = *w->impl_;
  m.targetFps = options.targetFps;
  m.fixedScale = options.renderScale > 0.0f ? std::clamp(options.renderScale, 0.5f, 1.0f) : 0.0f;
  m.adaptiveScale = RenderScale(1.0 / (options.targetFps > 0 ? options.targetFps : 60));
  m.frameTimes = options.frameTimes;
  // Mouse and touch are told apart here, so neither is made up from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("no video: ") + SDL_GetError());
  m.videoStarted = true;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The depth of the window's own framebuffer, drawn into directly when not multisampling.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!m.window) throw WindowError(std::string("the window cannot open: ") + SDL_GetError());
  m.windowedWidth = std::max(options.width, 1);
  m.windowedHeight = std::max(options.height, 1);
  if (!options.iconFile.empty()) {
    if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
      SDL_SetWindowIcon(m.window, icon);
      SDL_FreeSurface(icon);
    } else {
      logWarning("the window's icon " + options.iconFile + " cannot be read: " + IMG_GetError());
    }
  }
  // Gamepads are optional: without the subsystem the game plays on with the mouse and keys.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    m.padsStarted = true;
  } else {
    logInfo(std::string("no gamepads: ") + SDL_GetError());
  }
  m.context = SDL_GL_CreateContext(m.window);
  if (!m.context) throw WindowError(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(m.window, m.context);
  if (epoxy_gl_version() < 33) {
    throw WindowError("OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                      std::to_string(epoxy_gl_version() % 10) + " is too old; the game needs 3.3");
  }
  // Some servers (Xvfb) refuse a swap interval; the frame rate is held by waiting anyway.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0) logDebug(std::string("swap interval: ") + SDL_GetError());

  keepGraphicsDriversLoaded();
  m.softwareRenderer = gl::softwareRenderer();
  // Loading the driver ran its code generator's set-up code, once; the programs built next run
  // other parts of it.
  if (m.softwareRenderer) releaseCompilerCode();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Smooth edges wherever the context offers multisampling. Software renderers pay for every
  // sample on the processor, so they get fewer.
  const int wanted = gl::softwareRenderer() ? std::min(options.samples, kSoftwareRendererSamples) : options.samples;
  m.samples = std::clamp(wanted, 0, static_cast<int>(maxSamples));
  if (m.samples == 1) m.samples = 0;
  logInfo(std::string("OpenGL: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
          reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(m.samples) +
          " samples a pixel");
  // Straight into the window when it has a depth buffer of its own to draw the scene with.
  GLint windowDepthBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &windowDepthBits);
  m.direct = m.samples == 0 && windowDepthBits >= 16;
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  m.pbuffer = videoDriver && std::strcmp(videoDriver, "offscreen") == 0;
  m.renderer = std::make_unique<GlRenderer>();
  setRenderDevice(m.renderer.get());
  int dw = 1, dh = 1;
  m.drawableSize(dw, dh);
  // A black first picture, drawn and shown through the same path as every frame, so the
  // driver's first-use work is done before the game's first frame.
  if (m.direct) {
    m.renderer->warmUp(0, dw, dh);
  } else {
    m.ensureFramebuffers(dw, dh);
    m.renderer->warmUp(m.samples > 0 ? m.msFramebuffer : m.framebuffer, dw, dh);
    m.showOffscreenPicture(dw, dh);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(m.window);
  if (m.softwareRenderer) releaseCompilerCode();  // what the first programs and the warm-up ran
  if (options.spreadRendererThreads && m.softwareRenderer) {
    m.rendererThreads = spreadRendererThreads();
    std::string where;
    for (int processor : m.rendererThreads) where += (where.empty() ? "" : ", ") + std::to_string(processor);
    if (!where.empty()) logInfo("software renderer: each drawing thread kept to a processor (" + where + ")");
  }
  SDL_StartTextInput();
  m.lastFrame = m.lastPresent = SDL_GetPerformanceCounter();
  return w;
}

bool Window::pollEvents(Input& input) {
  Impl& m = *impl_;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !isFullscreen()) {
          int w = 1, h = 1;
          SDL_GetWindowSize(m.window, &w, &h);
          if (w != m.windowedWidth || h != m.windowedHeight) {
            m.windowedWidth = w;
            m.windowedHeight = h;
            if (onShapeChanged) onShapeChanged(w, h, false);
          }
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        m.padAdded(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        m.padRemoved(e.cdevice.which, input);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const char* b = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button))) {
          const std::string name = std::string("pad-") + b;
          if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            input.keyDown(name);
          } else {
            input.keyUp(name);
          }
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const char* a = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis))) {
          float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
          // SDL's sticks point down for positive y; the game's y is up.
          if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
          input.setAxis(std::string("pad-") + a, v);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input.pointerDown(m.mousePixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input.pointerUp(m.mousePixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) input.pointerMove(m.mousePixels(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
        if (!m.finger) {
          m.finger = e.tfinger.fingerId;
          input.pointerDown(m.touchPixels(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (m.finger == e.tfinger.fingerId) input.pointerMove(m.touchPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (m.finger == e.tfinger.fingerId) {
          input.pointerUp(m.touchPixels(e.tfinger.x, e.tfinger.y));
          m.finger.reset();
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) {
          if (const std::string name = keyName(e.key.keysym.sym); !name.empty()) input.keyDown(name);
        }
        break;
      case SDL_KEYUP:
        if (const std::string name = keyName(e.key.keysym.sym); !name.empty()) input.keyUp(name);
        break;
      case SDL_TEXTINPUT:
        input.typeText(e.text.text);
        break;
      default:
        break;
    }
  }
  return open;
}

std::vector<int> Window::rendererThreadProcessors() const { return impl_->rendererThreads; }

float Window::renderScale() const {
  return impl_->fixedScale > 0.0f ? impl_->fixedScale : impl_->adaptiveScale.scale();
}
int Window::renderScaleChanges() const { return impl_->adaptiveScale.changes(); }

double Window::frameSeconds() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double seconds =
      static_cast<double>(now - impl_->lastFrame) / static_cast<double>(SDL_GetPerformanceFrequency());
  impl_->lastFrame = now;
  return seconds;
}

void Window::present(Scene& scene) {
  Impl& m = *impl_;
  int width = 1, height = 1;
  m.drawableSize(width, height);
  if (!m.direct) m.ensureFramebuffers(width, height);
  if (m.frameDone) {
    probe::Scope p("last frame drawn");
    glClientWaitSync(m.frameDone, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(m.frameDone);
    m.frameDone = nullptr;
  }
  m.renderer->setSceneScale(renderScale());
  {
    probe::Scope p("drawFrame", true);
    m.renderer->drawFrame(scene, m.direct ? 0 : m.samples > 0 ? m.msFramebuffer : m.framebuffer, width, height);
  }
  // The programs a frame needed are built by the end of it.
  if (m.softwareRenderer && ++m.framesShown % kCompilerReleaseFrames == 0) releaseCompilerCode();

  probe::Scope pb("resolve+blit", true);
  if (m.direct) {
    m.keptIsLast = m.keepNext;
    if (m.keepNext) m.kept = m.renderer->readPixels(0, width, height);
    m.keepNext = false;
  } else {
    m.showOffscreenPicture(width, height);
  }
  m.frameWidth = width;
  m.frameHeight = height;
  {
    probe::Scope p("blit+swap");
    SDL_GL_SwapWindow(m.window);
  }
  m.frameDone = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();

  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double worked = static_cast<double>(SDL_GetPerformanceCounter() - m.lastPresent) / freq;
  if (m.fixedScale == 0.0f) {
    const int step = m.adaptiveScale.step();
    m.adaptiveScale.frame(m.frameTimes ? m.frameTimes() : worked);
    if (m.adaptiveScale.step() != step) {
      logInfo("the 3D scene is drawn at " + std::to_string(static_cast<int>(std::lround(m.adaptiveScale.scale() * 100.0f))) +
              " % of the window's width and height");
    }
  }

  if (m.targetFps > 0) {
    // Wait out the rest of the frame (to within a millisecond, which the sleep cannot beat).
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m.lastPresent) / freq;
    const double wait = 1.0 / m.targetFps - elapsed;
    if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
  }
  m.lastPresent = SDL_GetPerformanceCounter();
}

void Window::keepNextFrame() { impl_->keepNext = true; }

bool Window::screenshot(const std::string& file) {
  Impl& m = *impl_;
  std::vector<unsigned char> px;
  int width = m.frameWidth, height = m.frameHeight;
  if (!m.direct) {
    px = m.renderer->readPixels(m.framebuffer, width, height);
  } else if (m.keptIsLast) {
    px = m.kept;
  } else {
    // Not asked for ahead: the picture the window shows, where the driver still has it. The
    // offscreen driver's one buffer and a software renderer's back buffer (copied to the
    // window at the swap) keep it; a graphics card's is in the front buffer.
    if (width <= 0 || height <= 0) m.drawableSize(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const bool front = !m.pbuffer && !gl::softwareRenderer();
    if (front) glReadBuffer(GL_FRONT);
    px = m.renderer->readPixels(0, width, height);
    if (front) glReadBuffer(GL_BACK);
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!writePngBottomUp(file, px.data(), width, height)) {
    logError("screenshot not written: cannot write " + file);
    return false;
  }
  logInfo("screenshot " + file);
  return true;
}

void Window::screenResized(int& width, int& height) { impl_->drawableSize(width, height); }

void Window::setSize(int width, int height) {
  SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
}

bool Window::isFullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::toggleFullscreen() {
  Impl& m = *impl_;
  const bool full = !isFullscreen();
  if (SDL_SetWindowFullscreen(m.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning(std::string("full screen cannot be switched: ") + SDL_GetError());
    return;
  }
  // Back in the window at the size it had (a window opened full screen may not know it).
  if (!full) SDL_SetWindowSize(m.window, m.windowedWidth, m.windowedHeight);
  logInfo(full ? "full screen" : "windowed");
  if (onShapeChanged) onShapeChanged(m.windowedWidth, m.windowedHeight, full);
}

GlRenderer& Window::renderer() { return *impl_->renderer; }

}  // namespace kg
