#pragma once
// The game's part of drawing and playing in a window, handed to the window bridge: which meshes lie on
// the ground (roads, the showcase floor), which transparent surfaces are water, what glows, the trucks'
// wheels and blob shadows, the nine-slice borders of the UI sprites, the ads on screen, and when the arrow
// keys drive.
#include <optional>

#include "backends/sdl_gl/bridge/frame_builder.hpp"
#include "engine/engine.hpp"

namespace hr {

// The hooks for the frame builder. They keep a little state of their own (the wheels' roll, the trucks
// found in the scene), shared by the copies.
sdlgl::BridgeHooks gameLook();

// The ads on screen: banner views shown with an ad in them, and the full-screen ad that is up.
sdlgl::AdOverlay adOverlayOf(eng::Application& app);
// The centre of the full-screen ad's close button while one is up.
std::optional<eng::Vec2> adCloseButtonOf(eng::Application& app);

// The showcase's arrow that steps the trucks to the left (dx < 0) or right, when the truck panel shows
// one; nullptr elsewhere. Left and Right press it, as the on-screen arrows are pressed.
eng::Button* showcaseStep(eng::Application& app, int dx);

// The arrow keys drive while a level's time runs; elsewhere they move the keyboard focus.
bool arrowsDrive(eng::Application& app);

}  // namespace hr
