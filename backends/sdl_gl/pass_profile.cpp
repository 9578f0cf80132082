// The profile of a frame, pass by pass: the pipeline finished before and after each pass (a software
// renderer defers its rasterising to the flush, so without it a pass's time lands in whichever call waits),
// and the fragments each pass wrote counted by an occlusion query, on one frame in eight only: a query
// running keeps llvmpipe off its fast path for plain rectangles, so those frames' times are not the
// others'.
#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl {

const char* passName(Pass pass) {
    switch (pass) {
        case Pass::Bake: return "bake";
        case Pass::Clear: return "clear";
        case Pass::Ground: return "ground";
        case Pass::Terrain: return "terrain";
        case Pass::Shadows: return "shadows";
        case Pass::Opaque: return "opaque";
        case Pass::Sky: return "sky";
        case Pass::Transparent: return "transparent";
        case Pass::Fires: return "fires";
        case Pass::Upscale: return "upscale";
        case Pass::UiRedraw: return "ui_redraw";
        case Pass::UiComposite: return "ui_composite";
        case Pass::Count: break;
    }
    return "?";
}

void Renderer::setPassTiming(bool on) { impl_->passTiming = on; }

void Renderer::Impl::startFrameProfile() {
    // OpenGL ES (and WebGL) count only whether any sample passed, not how many.
    stats.samplesCounted = passTiming && !gles && frame % 8 == 0;
}

void Renderer::Impl::beginPass() {
    if (!passTiming) return;
    glFinish();
    passCalls = stats.drawCalls;
#if !defined(__EMSCRIPTEN__)
    if (stats.samplesCounted) {
        if (passQuery == 0) glGenQueries(1, &passQuery);
        glBeginQuery(GL_SAMPLES_PASSED, passQuery);
    }
#endif
    passStart = std::chrono::steady_clock::now();
}

void Renderer::Impl::endPass(Pass pass) {
    if (!passTiming) return;
#if !defined(__EMSCRIPTEN__)
    if (stats.samplesCounted) glEndQuery(GL_SAMPLES_PASSED);
#endif
    glFinish();
    PassCost& c = stats.passes[static_cast<int>(pass)];
    c.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passStart).count();
    c.drawCalls += stats.drawCalls - passCalls;
#if !defined(__EMSCRIPTEN__)
    if (stats.samplesCounted) {
        GLuint64 samples = 0;
        glGetQueryObjectui64v(passQuery, GL_QUERY_RESULT, &samples);
        c.samples += samples;
    }
#endif
}

}  // namespace sdlgl
