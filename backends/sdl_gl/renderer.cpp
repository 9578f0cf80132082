// The renderer's set-up and the order of its passes; the passes themselves are in pass_*.cpp.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl {

using namespace detail;

namespace {

bool isSoftware(const std::string& renderer) {
    // The driver's name is usually part of a longer string with versions in it, so each name is
    // looked for anywhere inside; the match is case-sensitive.
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "swrast"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace

void Renderer::Impl::report(std::string_view what) {
    // Without a log function the message goes to stderr. A string_view need not end in a zero, so
    // its length is passed as the precision.
    if (log)
        log(what);
    else
        std::fprintf(stderr, "renderer: %.*s\n", static_cast<int>(what.size()), what.data());
}

// Turns a handle into a GL texture name. False means the caller must drop the draw, and id is then
// left unset.
bool Renderer::Impl::textureId(TextureHandle h, Misuse kind, GLuint& id) {
    // An empty handle is no misuse: it stands for an untextured draw. Sampling white multiplies by
    // 1, so tint and vertex colours come through unchanged.
    if (!h) {
        id = white;
        return true;
    }
    const TextureSlot* t = textureOf(h);
    if (!t) {
        skipped(kind, h, "a draw with a released texture is skipped");
        return false;
    }
    id = t->id;
    return true;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Also runs when create gives up halfway, since the half-built renderer is destroyed on each early
// return. The GL context must still be current here.
Renderer::~Renderer() {
    Impl& d = *impl_;
    d.meshes.forEachLive([](MeshSlot& s) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ibo);
    });
    d.textures.forEachLive([](TextureSlot& s) { glDeleteTextures(1, &s.id); });
    for (Bake& b : d.bakes) {
        glDeleteFramebuffers(1, &b.fbo);
        glDeleteTextures(1, &b.texture);
    }
    glDeleteTextures(1, &d.white);
    glDeleteTextures(1, &d.font);
    for (GLuint p : {d.mesh.id, d.meshPlain.id, d.water.id, d.terrain.id, d.terrainBaked.id, d.bake.id, d.shadow.id, d.sky.id, d.fire.id})
        glDeleteProgram(p);
    for (const UiProgram& u : d.ui) glDeleteProgram(u.id);
    glDeleteVertexArrays(1, &d.quadVao);
    glDeleteBuffers(1, &d.quadVbo);
    glDeleteVertexArrays(1, &d.fireVao);
    glDeleteBuffers(1, &d.fireVbo);
    glDeleteBuffers(1, &d.fireIbo);
    glDeleteVertexArrays(1, &d.uiVao);
    glDeleteBuffers(1, &d.uiVbo);
    glDeleteProgram(d.upscale.id);
    if (d.passQuery != 0) glDeleteQueries(1, &d.passQuery);
    releaseSceneTarget(d);
    releaseUiCache(d);
}

void Renderer::setLog(LogFn log) { impl_->log = std::move(log); }
const FrameStats& Renderer::lastFrame() const { return impl_->stats; }
const FontAtlas& Renderer::fonts() const { return *impl_->fonts; }
bool Renderer::softwareRenderer() const { return impl_->software; }

// Compiles the 3D programs at most once. A failure is remembered, so later frames do not compile
// again; only the first failing call gives the detailed reason, later ones a general one.
bool Renderer::finishSetup(std::string& error) {
    Impl& d = *impl_;
    if (d.sceneSetup == Impl::SceneSetup::Done) return true;
    if (d.sceneSetup == Impl::SceneSetup::Failed) {
        error = "the 3D programs could not be set up";
        return false;
    }
    if (!buildScenePrograms(d, error)) {
        d.sceneSetup = Impl::SceneSetup::Failed;
        return false;
    }
    d.sceneSetup = Impl::SceneSetup::Done;
    return true;
}

void Renderer::setSceneScale(float scale) {
    // A NaN would pass straight through std::clamp, so anything not finite becomes full scale. 0.1
    // becomes 0.25, and 3 becomes 1.
    impl_->sceneScale = std::isfinite(scale) ? std::clamp(scale, kMinSceneScale, 1.0f) : 1.0f;
}
float Renderer::sceneScale() const { return impl_->sceneScale; }

std::unique_ptr<Renderer> Renderer::create(bool gles, const RendererOptions& options, std::string& error) {
    return create(gles, options, nullptr, error);
}

std::unique_ptr<Renderer> Renderer::create(bool gles, const RendererOptions& options, std::unique_ptr<FontAtlas> fonts,
                                           std::string& error) {
    // The constructor is private, which rules out make_unique here. From now on r owns everything
    // built, so returning nullptr releases it.
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& d = *r->impl_;
    d.gles = gles;
    const GLubyte* rendererName = glGetString(GL_RENDERER);
    // glGetString may return null; the renderer is then treated as a GPU.
    d.software = rendererName && isSoftware(reinterpret_cast<const char*>(rendererName));
    d.bakeTerrain = options.terrainDetail == TerrainDetail::Baked ||
                    (options.terrainDetail == TerrainDetail::Auto && d.software);
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The inner max keeps the upper bound from falling below 64, which std::clamp requires. With a
    // driver limit of 2048, a request for 4096 gives 2048 and one for 10 gives 64.
    d.bakeSize = std::clamp(options.bakedTerrainSize, 64, std::max(64, static_cast<int>(maxSize)));

    d.fonts = fonts ? std::move(fonts) : FontAtlas::bake(options.fonts, error);
    if (!d.fonts) return nullptr;
    if (!buildUiPrograms(d, error)) return nullptr;
    buildFixedBuffers(d);
    if (!options.sceneProgramsLater && !r->finishSetup(error)) return nullptr;
    // Anisotropic filtering sharpens roads and slopes seen at a grazing angle; on a software renderer it
    // costs several times a plain lookup, so it is left off there.
    if (!d.software && options.anisotropy > 1 &&
        (hasGlExtension("GL_EXT_texture_filter_anisotropic") || hasGlExtension("GL_ARB_texture_filter_anisotropic"))) {
        // Starts at 1, so a query that writes nothing leaves filtering plain. A request for 16 on
        // a driver offering 8 gives 8.
        GLfloat maxA = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxA);
        d.anisotropy = std::min(options.anisotropy, maxA);
    }
    // GL keeps an error flag until it is read, so one check here covers the set-up calls before
    // it.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return nullptr;
    }
    return r;
}

void Renderer::drawFrame(const DrawList& list, int width, int height) {
    Impl& d = *impl_;
    d.stats = {};
    ++d.frame;
    const auto started = std::chrono::steady_clock::now();
    d.startFrameProfile();

    bool draw3d = list.draw3d;
    if (draw3d && d.sceneSetup != Impl::SceneSetup::Done) {
        std::string error;
        // Read before finishSetup changes the state, so the failure is logged on the first attempt
        // only, not every frame.
        const bool first = d.sceneSetup == Impl::SceneSetup::Later;
        draw3d = finishSetup(error);
        if (!draw3d && first) d.report("no 3D scene can be drawn: " + error);
    }

    // Terrain layers first: a baked terrain must be (re)baked into its own framebuffer before the
    // frame's drawing starts.
    d.beginPass();
    if (draw3d)
        prepareTerrains(d, list);
    else
        d.terrainSetups.clear();
    d.endPass(Pass::Bake);

    // Below scale 1 the 3D scene goes into its own target first; at 1 straight into the window.
    d.beginPass();
    int sw = width, sh = height;
    // An empty window is never given a target of its own.
    bool scaled = draw3d && d.sceneScale < 1 && width > 0 && height > 0;
    if (scaled) {
        // At scale 0.5 a 1280 x 720 window gives 640 x 360. A very small window could round to 0,
        // so each side keeps at least one pixel.
        sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * d.sceneScale)));
        sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * d.sceneScale)));
        // On failure this sets the scale back to 1, so this frame and the following ones are drawn
        // straight into the window.
        scaled = bindSceneTarget(d, sw, sh);
    }
    if (!scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        sw = width;
        sh = height;
    }
    glViewport(0, 0, sw, sh);
    if (draw3d) d.stats.scenePixels = static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh);
    // With a 3D scene, pixels that no pass covers take the fog's colour and blend in with the
    // distance.
    const Colour clear = draw3d ? list.camera.fogColour : list.clearColour;
    glClearColor(clear.r, clear.g, clear.b, 1);
    // glClear obeys the write masks: a depth or colour mask left off by an earlier pass would keep
    // old contents.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d.endPass(Pass::Clear);

    if (draw3d) {
        const FrameView view(list.camera);
        glEnable(GL_DEPTH_TEST);
        // The sky is placed exactly on the far plane, at the depth the clear leaves. With GL_LESS
        // it would fail the test everywhere.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);

        d.beginPass();
        // Drawn before the terrain, so terrain pixels hidden under a road fail the depth test and
        // are not shaded.
        drawMeshes(d, list.opaque, view, false, Ground::Only);
        d.endPass(Pass::Ground);
        d.beginPass();
        drawTerrains(d, view);
        d.endPass(Pass::Terrain);
        d.beginPass();
        // Needs the roads and terrain in place, because it darkens what is already drawn.
        drawShadows(d, list.shadows, view);
        d.endPass(Pass::Shadows);
        // Then everything standing on the ground, over its shadow.
        d.beginPass();
        drawMeshes(d, list.opaque, view, false, Ground::Not);
        d.endPass(Pass::Opaque);
        d.beginPass();
        // After the opaque meshes, so the costly sky shader is spared where they cover it, but
        // before the transparent ones, which must blend over it.
        drawSky(d, list, view);
        d.endPass(Pass::Sky);
        d.beginPass();
        drawTransparent(d, list, view);
        d.endPass(Pass::Transparent);
        d.beginPass();
        drawFires(d, list, view);
        d.endPass(Pass::Fires);
    }
    if (scaled) {
        d.beginPass();
        // Also binds the window's framebuffer and full viewport again, which the interface needs
        // next.
        drawSceneToWindow(d, width, height);
        d.endPass(Pass::Upscale);
    }

    drawUi(d, list.ui, width, height);
    // An index buffer binding belongs to the bound vertex array, so leaving one bound would let a
    // later upload change it.
    glBindVertexArray(0);
    // Stays 0 with timing off: GL calls can return before their work is done, so the clock would
    // say little.
    if (d.passTiming) d.stats.drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace sdlgl
