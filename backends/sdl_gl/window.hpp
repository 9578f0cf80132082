#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (or OpenGL ES 3.0 where that is what the
// platform has), functions loaded through libepoxy. One window a process.
#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace sdlgl {

struct WindowOptions {
    std::string title = "Haulroad";
    int width = 1280;
    int height = 720;
    // The size is a wish: shrunk (keeping its shape) to fit the usable part of the display the window
    // opens on, so a small screen does not cut it off. Off: exactly width x height.
    bool fitDisplay = true;
    bool hidden = false;     // for screenshots and tests: draws without showing a window
    bool resizable = true;
    bool vsync = true;
    int msaaSamples = 4;     // 0 or 1: none; falls back to none when the driver refuses
    bool msaaOnSoftware = false;  // multisampling on a software renderer costs several times the frame: off
    bool preferGles = false; // try OpenGL ES 3.0 before desktop 3.3 core
    // SDL's video driver ("offscreen" draws through EGL without any display, "x11", ...); empty: SDL's
    // own choice (or the SDL_VIDEODRIVER environment variable).
    std::string videoDriver;
    // A window for the player to see: when no display answers, SDL falls back to a driver that draws
    // nowhere ("offscreen", "dummy"); that is refused here unless it was asked for (here or in
    // SDL_VIDEODRIVER), so a game nobody can see does not run on.
    bool needsDisplay = false;
};

// Why a window for the player cannot be shown here ("no display: DISPLAY is not set", "the X display
// ':5' refuses the connection"), or empty when there is a display or SDL_VIDEODRIVER names a driver.
// Opens and closes SDL's video subsystem; quick.
std::string noDisplayReason();

// The largest size of the shape w x h that is no larger than w x h and fits inside maxW x maxH (the
// display's usable bounds; 0 or less: unknown, nothing to fit). Never smaller than 160 x 90-ish, so a
// bogus bound cannot make the window vanish.
void fitToDisplay(int& w, int& h, int maxW, int maxH);

class Window {
public:
    // Opens the window and makes its context current. On failure returns nullptr and says why in error
    // (no video device, no display, no suitable context); SDL's video subsystem is then closed again.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    bool isGles() const { return gles_; }
    int msaaSamples() const { return samples_; }
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (LLVM 15.0.6, 256 bits)"-style description.
    const std::string& description() const { return description_; }
    const std::string& videoDriver() const { return driver_; }
    // The usable bounds of the display the window opened on (0 x 0 when the driver does not say).
    int displayWidth() const { return displayW_; }
    int displayHeight() const { return displayH_; }

    // Size of the drawable in pixels (which can differ from the window size on high-density screens).
    void drawableSize(int& width, int& height) const;
    void swap();
    // Handles pending window events; every event also goes to handler. Returns false once the window
    // has been asked to close (the close button, or the platform's quit).
    bool pumpEvents(const std::function<void(const SDL_Event&)>& handler = {});

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    int samples_ = 0;
    std::string description_;
    std::string driver_;
    int displayW_ = 0, displayH_ = 0;
};

}  // namespace sdlgl
