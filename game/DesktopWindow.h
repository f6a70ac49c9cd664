// The desktop window the player left last time: its size and full-screen state, kept in the
// preference store and given back at the next start.
#pragma once

namespace kg {
class Prefs;
class Window;
struct AppOptions;
struct WindowOptions;
}  // namespace kg

namespace keglaro {

/// The remembered size and full screen, unless the command line gives a size or --fullscreen
/// (then the command line wins). Stored values out of range are ignored.
void applyRememberedWindow(const kg::Prefs& prefs, const kg::AppOptions& options, kg::WindowOptions& window);

/// Stores the window's shape each time the player resizes it or switches full screen.
void rememberWindowShape(kg::Prefs& prefs, kg::Window& window);

}  // namespace keglaro
