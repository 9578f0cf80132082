#pragma once
// The engine's drawing phase in a window: an eng::System whose draw hook builds the frame's list from the
// render and UI models and hands it to the renderer. The run loop swaps the window afterwards.
#include <cstdint>
#include <optional>

#include "backends/sdl_gl/bridge/frame_builder.hpp"
#include "backends/sdl_gl/bridge/resource_cache.hpp"
#include "backends/sdl_gl/renderer.hpp"
#include "backends/sdl_gl/window.hpp"
#include "engine/core/application.hpp"

namespace sdlgl {

class RenderBridge : public eng::System {
public:
    RenderBridge(Window& window, Renderer& renderer, BridgeHooks hooks);

    void draw(eng::Application& app) override;

    // Keeps the pixels of the next frame drawn (read before the swap), for a screenshot.
    void requestCapture() { captureNext_ = true; }
    std::optional<eng::ImageData> takeCapture();

    std::uint64_t framesDrawn() const { return frames_; }
    FrameBuilder& builder() { return builder_; }
    ResourceCache& cache() { return cache_; }
    const DrawList& lastList() const { return list_; }

private:
    Window& window_;
    Renderer& renderer_;
    RendererResources gpu_;
    ResourceCache cache_;
    FrameBuilder builder_;
    DrawList list_;
    bool captureNext_ = false;
    std::optional<eng::ImageData> capture_;
    std::uint64_t frames_ = 0;
};

}  // namespace sdlgl
