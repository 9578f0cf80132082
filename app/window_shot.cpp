/*
 * Renders one frame through a window, then a renderer matched to its GL flavour, then a bridge
 * added to the application, each step needing the one before.
 */
#include "app/window_shot.hpp"

#include "app/window_look.hpp"
#include "backends/sdl_gl/bridge/render_bridge.hpp"
#include "backends/sdl_gl/renderer.hpp"
#include "backends/sdl_gl/window.hpp"

namespace hr {

WindowShot::WindowShot() = default;
// Defined here, where Window and Renderer are complete types, as unique_ptr needs to delete them;
// members die in reverse order, the renderer before its window.
WindowShot::~WindowShot() = default;

// The capture is requested before the draw, so that this single draw can fill it.
bool WindowShot::take(eng::Application& app, const std::string& png, std::string& error) {
    sdlgl::WindowOptions wo;
    wo.hidden = true;
    wo.fitDisplay = false;  // the reference size, whatever the display
    wo.vsync = false;
    wo.msaaSamples = 0;
    wo.fitDisplay = false;  // a scenario's picture is the reference size on any display
    window_ = sdlgl::Window::open(wo, error);
    if (!window_) return false;
    sdlgl::RendererOptions ro;
    std::string fontError;
    renderer_ = sdlgl::Renderer::create(window_->isGles(), ro, sdlgl::FontAtlas::bake(ro.fonts, fontError), error);
    if (!renderer_) return false;
    auto& bridge = app.addSystem<sdlgl::RenderBridge>(*window_, *renderer_, gameLook());
    bridge.requestCapture();
    bridge.draw(app);
    const std::optional<eng::ImageData> shot = bridge.takeCapture();
    if (!shot) {
        error = "nothing was drawn";
        return false;
    }
    return sdlgl::writePng(png, *shot, error);
}

}  // namespace hr
