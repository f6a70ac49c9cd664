// Connects the game to the application: what a scripted `call` reaches and what the state
// file holds once the game scene is loaded.
#pragma once

namespace kg {
class Application;
}

namespace keglaro {

/// Sets the application's scene-loaded hook: the controller on "ball" (when the scene has one)
/// becomes the target of scripted calls, and the state file gains the controller's fields, the
/// score sheet, the statistics, the high scores, the screen and the ball's and pins' places.
void connectGame(kg::Application& app);

}  // namespace keglaro
