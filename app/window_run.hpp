#pragma once
// The game in a window: SDL2 and OpenGL drawing, SDL2_mixer sound, mouse, touch, keyboard and gamepad
// input, at real frame times (the engine holds a long frame to a tenth of a second, and the first frames
// of each scene to a nominal sixtieth).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/drivers/driver.hpp"
#include "app/windowed_play.hpp"
#include "engine/engine.hpp"

namespace hr {

struct WindowRunOptions {
    long frames = -1;        // stop after this many frames (-1: when the window closes or the game quits)
    std::string dataDir;     // the settings store (empty: the user's data directory)
    std::string config;      // the ad units and the store page (empty: test values)
    int level = 0;           // straight into this level (0: from the splash)
    int truck = 1;
    // Who drives besides the player (the autopilot: the demo); with a level the run ends with it.
    DriverKind driver = DriverKind::None;
    // The screen-only driver drives, from the drawn frames alone, with this seed; with a level likewise.
    bool screenDriver = false;
    // With the screen-only driver: its presses are two thumbs' touches on the on-screen pedals and steering
    // buttons, pushed as SDL's finger events (the path a touch screen's and the page's touches take).
    bool screenTouch = false;
    std::uint64_t seed = 1;
    bool stats = false;      // figures at exit instead of the log
    bool verbose = false;    // the log's per-frame lines printed too
    std::string screenshot;  // a PNG of the last frame (frame `frames` when given)
    int width = 1280, height = 720;
    bool exactSize = false;  // false: the size is shrunk to fit the display's usable bounds
    bool vsync = true;
    // The game's clock advances 1/60 s a frame whatever the real time took: frame N shows the same moment
    // of the game on any machine (screenshots, smoke runs).
    bool fixedStep = false;
    // For tests of the window's input: called at the start of every frame, before the window's events are
    // taken, with the frame's number (SDL is up; a virtual device plugged in here is seen that frame).
    std::function<void(eng::Application&, long frame)> beforeFrame;
    // "N:KEY" presses a key (SDL's name for it) for frame N; "N:shot:FILE" writes frame N as a PNG.
    std::vector<std::string> at;
    // The 3D scene's resolution scale, 0.25 to 1; 0 adapts it to the frame time (Renderer::setSceneScale).
    float sceneScale = 0;
    // Writes what the player did, with the frame times the window had, as a scenario (empty: no recording).
    std::string record;
    // With stats: each renderer pass timed on its own, the swap and the game's part of a frame too.
    bool passTimes = false;
};

// The lowest the 3D scene's resolution may go, as a fraction of the drawable's pixels. On a high-density
// screen (a phone's page at pixel ratio 2) it is the same share of the window's size in points as on an
// ordinary screen, so that much smaller a share of its device pixels: the scene may then cost what it does
// on an ordinary screen of that size, while the interface keeps every device pixel. Never below the
// renderer's own least.
float lowestSceneScale(int windowWidth, int drawableWidth);

// Returns the process's exit status: the game's own, or with --level and the autopilot 0 when the level
// was completed and 3 when it failed; 1 when the window or the game cannot start.
int runWindowed(const WindowRunOptions& options);

}  // namespace hr
