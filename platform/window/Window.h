// The game's window: an SDL2 window with an OpenGL 3.3 core context, the player's mouse, touch
// and keys in, and the scene and interface drawn out. Headless runs have none.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Application.h"

namespace kg {

class GlRenderer;

/// The window cannot be opened (no display, no OpenGL 3.3). The message says why.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  std::string title = "KEGLARO";
  int width = 540;  // pixels
  int height = 960;
  bool fullscreen = false;  // the desktop's size, without changing the display mode
  bool vsync = true;
  /// Frames a second that present() holds to by waiting; 0 draws as fast as it can.
  int targetFps = 60;
  /// Samples per pixel for smooth edges (0 or 1: none); capped at what the driver offers, and
  /// none on software renderers (Mesa's llvmpipe), where they would cost most of the frame.
  int samples = 4;
  /// A PNG for the title bar and the task switcher; empty or unreadable: the desktop's default.
  std::string iconFile;
  /// On a software renderer (llvmpipe), each of its drawing threads is kept to a processor of
  /// its own among those the game may use. Left to the system, two of them at times share one
  /// processor while another stands idle, and that frame takes twice as long.
  bool spreadRendererThreads = true;
  /// The 3D scene's width and height as a fraction of the window's (0.5 to 1), stretched onto
  /// it with the interface drawn sharp on top. 0: adaptive, full size while frames keep to the
  /// target rate, smaller while they miss it (RenderScale).
  float renderScale = 0.0f;
  /// Where the adaptive scale reads each frame's time in seconds; empty: the clock, from the end
  /// of one present to the next before its wait for the frame rate.
  std::function<double()> frameTimes;
};

/// One per process. Works on a display, under Xvfb, and with SDL_VIDEODRIVER=offscreen (EGL on
/// Mesa's software renderer). Without multisampling every frame is drawn straight into the
/// window; with it, into an offscreen picture copied to the window. screenshot() can write the
/// last frame at any time (exactly the frame drawn when keepNextFrame() came before it).
/// While it is open its renderer is the render device of the cameras (setRenderDevice).
class Window : public Presenter {
 public:
  /// Opens the window and its context; throws WindowError with SDL's reason.
  static std::unique_ptr<Window> open(const WindowOptions& options);
  /// The processors the software renderer's drawing threads are each kept to, by thread (empty
  /// on a GPU, when spreading is off, or with fewer than two processors to spread over).
  std::vector<int> rendererThreadProcessors() const;
  /// The scale the next frame's 3D scene is drawn at, and how often the adaptive scale has
  /// changed since the window opened.
  float renderScale() const;
  int renderScaleChanges() const;
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// The primary pointer is the left mouse button or the first finger down, in drawable pixels
  /// with the origin at the bottom left; keys by lower-case SDL names with '-' for spaces
  /// ("escape", "return", "left-shift", "a"); the phone's back key is "escape". Typed text is
  /// always delivered. Gamepads are opened as they are plugged in and closed as they go; their
  /// buttons and sticks arrive as Input describes. False once the player closes the window.
  bool pollEvents(Input& input) override;
  double frameSeconds() override;
  /// Draws the scene and the interface, shows them, and waits for the target frame rate.
  void present(Scene& scene) override;
  /// Writes the last presented frame as a PNG (RGB); a failure is logged and returns false.
  bool screenshot(const std::string& file) override;
  void keepNextFrame() override;
  /// The drawable size in pixels now.
  void screenResized(int& width, int& height) override;

  /// Asks for a new window size in screen coordinates (the drawable follows, possibly larger on
  /// high-density displays).
  void setSize(int width, int height);
  /// Between the desktop's full screen and the window (F11 in the game).
  void toggleFullscreen() override;
  bool isFullscreen() const;

  /// Called when the player resizes the window or switches full screen: the windowed size in
  /// screen coordinates (kept while full screen) and whether the window is full screen now.
  /// Not called for the size the window opened at.
  std::function<void(int width, int height, bool fullscreen)> onShapeChanged;
  GlRenderer& renderer();

 private:
  Window();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kg
