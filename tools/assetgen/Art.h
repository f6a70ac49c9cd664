// Pieces of artwork more than one picture draws: a ten-pin and a bowling ball.
#pragma once

#include <glm/glm.hpp>

#include "Image.h"

namespace kg::assetgen {

/// A white pin with its two red neck stripes and a dark outline, standing on `base` (pixels),
/// `height` pixels tall, leaning by `angle` radians (clockwise on the picture).
void drawPin(Image& image, glm::vec2 base, float height, float angle = 0.0f);

/// A glossy ball of `colour` with three finger holes, lit from the upper left.
void drawBowlingBall(Image& image, glm::vec2 centre, float radius, glm::vec3 colour);

}  // namespace kg::assetgen
