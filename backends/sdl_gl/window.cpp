/*
 * Opens a window with an OpenGL context through SDL, trying several kinds of context until one
 * works, and explains in words why no display can be used. Window::open starts SDL's video
 * subsystem, sizes the window to the display, then creates a window and context for each request
 * in turn. Once the Window object exists, its destructor undoes whatever part of that was reached,
 * so later failures need only drop the object. The context is left current when open returns,
 * ready for GL calls, swap and pumpEvents.
 */
#include "backends/sdl_gl/window.hpp"

#include "backends/sdl_gl/gl.hpp"
// epoxy's GL header must come before anything of SDL's GL headers.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sdlgl {

namespace {

// One attempt at a context. Only a sample count above 1 turns multisampling on; 0 and 1 both mean
// none.
struct ContextRequest {
    bool gles;
    int samples;
};

// SDL keeps these attributes globally and reads them when a window is created, so this must run
// before each SDL_CreateWindow. The reset keeps one attempt's settings from leaking into the next.
void setAttributes(const ContextRequest& r) {
    SDL_GL_ResetAttributes();
    if (r.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, r.samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, r.samples > 1 ? r.samples : 0);
}

// Needs a current context. glGetString can return null, which a std::string must not be built
// from, hence the "?".
std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "?";
}

// SDL's drivers that draw without any display; it takes them when no display answers.
bool drawsNowhere(const char* driver) {
    const std::string d = driver ? driver : "";
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

// True when a driver was named on purpose, by option or by environment; an empty variable counts
// as unset. Such a choice is respected even if that driver shows nothing on a screen.
bool driverAsked(const WindowOptions& o) {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    return !o.videoDriver.empty() || (env != nullptr && *env != '\0');
}

// What the player's display is, as the environment names it.
std::string displayProblem() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x != nullptr && *x != '\0', hasWayland = wl != nullptr && *wl != '\0';
    if (!hasX && !hasWayland) return "no display: DISPLAY is not set";
    std::string s;
    if (hasX) s = std::string("the X display '") + x + "' refuses the connection";
    // With DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 the text is: the X display ':0' refuses the
    // connection, and the Wayland display 'wayland-0' too.
    if (hasWayland) s += std::string(hasX ? ", and the" : "the") + " Wayland display '" + wl + "' too";
    return s;
}

}  // namespace

// Finds out by really starting the video subsystem and stopping it again. An empty result means
// there is no objection to opening a window.
std::string noDisplayReason() {
    if (driverAsked(WindowOptions{})) return {};
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x != nullptr && *x != '\0', hasWayland = wl != nullptr && *wl != '\0';
    // Neither named: there is no desktop to open on (a console's KMS display is asked for by name). Without
    // a Wayland display only X is tried, so a failed Wayland probe adds no line of its own to the message.
    if (!hasX && !hasWayland) return displayProblem();
    if (!hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The hint would otherwise outlast this probe and limit a later Window::open to X.
    if (!hasWayland) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!up) return displayProblem();
    // The name has to be read before the subsystem stops: afterwards SDL returns null, which
    // drawsNowhere takes for a usable driver.
    const bool nowhere = drawsNowhere(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nowhere ? displayProblem() : std::string();
}

// Shrinks a size to fit, keeping its shape, and never enlarges it. A size or limit of zero or less
// leaves it untouched. For example 1600x900 within 800x600 gives scales 0.5 and 0.67; the smaller
// wins and the result is 800x450.
void fitToDisplay(int& w, int& h, int maxW, int maxH) {
    if (w <= 0 || h <= 0 || maxW <= 0 || maxH <= 0) return;
    if (w <= maxW && h <= maxH) return;
    const double k = std::min(static_cast<double>(maxW) / w, static_cast<double>(maxH) / h);
    // The scale stops where a side would drop below 160 or 90, even if the result then exceeds the
    // limit: 1600x900 within 100x100 becomes 160x90. Capping this at 1 keeps a window already
    // smaller than that from growing.
    const double floor = std::max(160.0 / w, 90.0 / h);
    const double s = std::max(k, std::min(floor, 1.0));
    w = std::max(1, static_cast<int>(std::floor(w * s)));
    h = std::max(1, static_cast<int>(std::floor(h * s)));
}

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    if (!o.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, o.videoDriver.c_str());
    const int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (!o.videoDriver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (failed != 0) {
        error = std::string("no video") + (o.videoDriver.empty() ? "" : " with the " + o.videoDriver + " driver") + ": " + SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (o.needsDisplay && drawsNowhere(driver) && !driverAsked(o)) {
        error = displayProblem();
        // No Window exists yet to do this in its destructor, so the successful start is balanced
        // by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->driver_ = driver ? driver : "?";
    // The display a centred window opens on is the first one.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        w->displayW_ = usable.w;
        w->displayH_ = usable.h;
    }
    int width = o.width, height = o.height;
    if (o.fitDisplay) fitToDisplay(width, height, w->displayW_, w->displayH_);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // Desktop core first (or ES first if asked), each with multisampling first and then without.
    const ContextRequest order[] = {
        {o.preferGles, o.msaaSamples}, {o.preferGles, 0}, {!o.preferGles, o.msaaSamples}, {!o.preferGles, 0}};
    std::string lastError = "no context";
    for (const ContextRequest& r : order) {
        if (r.samples > 1 && o.msaaSamples <= 1) continue;
        // Each attempt gets a new window, because the pixel format, samples included, is fixed
        // when the window is created.
        setAttributes(r);
        w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!w->window_) {
            lastError = SDL_GetError();
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_ && r.samples > 1 && !o.msaaOnSoftware) {
            // A software rasteriser shades every sample: try again without multisampling.
            SDL_GL_MakeCurrent(w->window_, w->context_);
            const std::string renderer = glString(GL_RENDERER);
            if (renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                renderer.find("SwiftShader") != std::string::npos) {
                SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w->context_));
                // Cleared so that the destructor does not free it again and the check after the
                // loop sees no context if the remaining attempts fail too.
                w->context_ = nullptr;
                SDL_DestroyWindow(w->window_);
                w->window_ = nullptr;
                lastError = "multisampling left off on " + renderer;
                continue;
            }
        }
        if (w->context_) {
            w->gles_ = r.gles;
            w->samples_ = r.samples > 1 ? r.samples : 0;
            break;
        }
        // Taken before the window is destroyed, since later SDL calls may replace the error text.
        lastError = SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
    }
    if (!w->context_) {
        error = "cannot open an OpenGL 3.3 or OpenGL ES 3.0 window: " + lastError;
        w.reset();  // closes the video subsystem
        return nullptr;
    }
    if (o.fitDisplay) {
        // The frame a window manager adds must fit too (it is known only once the window is there).
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(w->window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
            int fw = width, fh = height;
            fitToDisplay(fw, fh, w->displayW_ - left - right, w->displayH_ - top - bottom);
            // The size passed here is the client area, without the frame, which is why the borders
            // were subtracted from the limits.
            if (fw != width || fh != height) SDL_SetWindowSize(w->window_, fw, fh);
        }
    }
    // The swap interval applies to the current context, and glString needs one as well.
    SDL_GL_MakeCurrent(w->window_, w->context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    w->description_ = glString(GL_VERSION) + " on " + glString(GL_RENDERER);
    return w;
}

// Also runs for a Window that open gave up on, so either handle may be null. The context goes
// before its window, and the video subsystem last.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In pixels, which on a high-DPI display can be more than the window's size in screen units.
void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

// Returns false once a quit or close event was seen, but still empties the queue and passes every
// event, those included, to the handler. An empty handler is allowed.
bool Window::pumpEvents(const std::function<void(const SDL_Event&)>& handler) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (handler) handler(e);
    }
    return open;
}

}  // namespace sdlgl
