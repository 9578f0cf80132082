#include "backends/sdl_gl/bridge/render_bridge.hpp"

namespace sdlgl {

RenderBridge::RenderBridge(Window& window, Renderer& renderer, BridgeHooks hooks)
    : window_(window), renderer_(renderer), gpu_(renderer), cache_(gpu_), builder_(cache_, &renderer.fonts(), std::move(hooks)) {}

void RenderBridge::draw(eng::Application& app) {
    // What the last scene load let go of goes from the GPU before this frame uploads the new scene's.
    cache_.sweep();
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    if (w <= 0 || h <= 0) return;  // minimised: nothing to draw into
    if (auto* ui = app.system<eng::UiSystem>()) ui->setScreen(eng::UiSystem::screenOfWindow(w, h));
    builder_.build(app, w, h, list_);
    renderer_.drawFrame(list_, w, h);
    ++frames_;
    if (captureNext_) {
        captureNext_ = false;
        capture_ = renderer_.readPixels(w, h);
    }
}

std::optional<eng::ImageData> RenderBridge::takeCapture() {
    std::optional<eng::ImageData> out = std::move(capture_);
    capture_.reset();
    return out;
}

}  // namespace sdlgl
