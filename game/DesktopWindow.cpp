/*
 * Carries the window's shape between runs through the preferences: one function fills the start
 * options, the other installs a callback that stores later changes. Both apply the same pixel
 * limits, and full screen is handled even when a size is refused.
 */
#include "game/DesktopWindow.h"

#include "platform/app/CommandLine.h"
#include "platform/prefs/Prefs.h"
#include "platform/window/Window.h"
#include "storage/PrefKeys.h"

namespace keglaro {

namespace {
// The sizes the command line accepts too.
bool sensible(int pixels) { return pixels >= 16 && pixels <= 16384; }
}  // namespace

void applyRememberedWindow(const kg::Prefs& prefs, const kg::AppOptions& options, kg::WindowOptions& window) {
  if (options.sizeGiven || options.fullscreen) return;
  const int w = keys::read(prefs, keys::desktopWindowWidth);
  const int h = keys::read(prefs, keys::desktopWindowHeight);
  if (sensible(w) && sensible(h)) {
    window.width = w;
    window.height = h;
  }
  window.fullscreen = keys::read(prefs, keys::desktopFullscreen);
}

void rememberWindowShape(kg::Prefs& prefs, kg::Window& window) {
  // The callback holds prefs by reference, so the store must outlive the window's use of it.
  window.onShapeChanged = [&prefs](int width, int height, bool fullscreen) {
    if (sensible(width) && sensible(height)) {
      keys::write(prefs, keys::desktopWindowWidth, width);
      keys::write(prefs, keys::desktopWindowHeight, height);
    }
    keys::write(prefs, keys::desktopFullscreen, fullscreen);
  };
}

}  // namespace keglaro
