#pragma once
// The OpenGL renderer: keeps meshes and textures on the GPU and draws one DrawList a frame.
//
// Its passes (terrain bake, opaque, transparent and fire, UI, read-back) live in files of their own over
// the draw list and a small context; render_context.hpp says which file holds what.
//
// Every call needs the GL context of the window it was created for to be current, on that thread.
// Misuse (a stale or empty handle, a mesh whose indices point past its vertices) is reported to the
// log once and then skipped; it never crashes and never draws garbage.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl_gl/draw_list.hpp"
#include "backends/sdl_gl/font_atlas.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace sdlgl {

struct TextureOptions {
    bool mipmaps = true;
    bool repeat = true;      // false: clamp to the edge (UI images, splat maps)
    bool linear = true;      // false: nearest texel (pixel art, exact tests)
    bool alphaOnly = false;  // keep only the alpha channel (a quarter of the memory)
};

// How terrains are textured: each layer blended per pixel (five texture lookups a pixel), or the layers
// baked once into one texture over the whole terrain (one lookup a pixel, a little softer up close).
// Auto bakes on software renderers (llvmpipe and the like) and blends per pixel on a GPU.
enum class TerrainDetail : std::uint8_t { Auto, PerPixel, Baked };

struct RendererOptions {
    FontFiles fonts;
    float anisotropy = 4;  // for textures with mipmaps on a GPU, where the driver offers it; 1 = off
    TerrainDetail terrainDetail = TerrainDetail::Auto;
    // Texels a side of a baked terrain texture: 1024 over a 320 m terrain is 31 cm a texel. Baking costs
    // once per terrain (about 50 ms at 1024 and 200 ms at 2048 on llvmpipe), at its first frame.
    int bakedTerrainSize = 1024;
    // The 3D programs compiled by finishSetup (or by the first frame with a 3D scene) instead of by
    // create, so the splash, which needs only the interface's, is on screen sooner.
    bool sceneProgramsLater = false;
};

// The renderer's passes in the order a frame draws them, for the profile of a frame (Renderer::setPassTiming).
enum class Pass : std::uint8_t {
    Bake,         // terrain layers baked into one texture (a terrain's first frame)
    Clear,        // the scene's (or the window's) colour and depth
    Ground,       // roads and the other meshes that lie on the ground
    Terrain,
    Shadows,      // blob shadows
    Opaque,       // everything standing on the ground, front to back
    Sky,
    Transparent,
    Fires,
    Upscale,      // the scene's target stretched over the window (scale below 1)
    UiRedraw,     // the interface drawn into its cache where it changed (or straight, without a cache)
    UiComposite,  // the cache blended over the window
    Count
};
constexpr int kPassCount = static_cast<int>(Pass::Count);
const char* passName(Pass pass);

// One pass's cost in a frame: wall time from a finished pipeline to a finished pipeline, the fragments that
// passed the depth test (written; not counted on OpenGL ES, which has no such query) and its draw calls.
struct PassCost {
    double ms = 0;
    std::uint64_t samples = 0;
    int drawCalls = 0;
};

struct FrameStats {
    int drawCalls = 0;
    std::size_t triangles = 0;
    int skipped = 0;  // draws dropped for a stale or empty handle
    int culled = 0;   // meshes out of view or beyond the fog
    int terrainBakes = 0;  // terrains whose layers were baked this frame
    std::size_t scenePixels = 0;  // of the 3D scene's target (the window's at scale 1; 0 with no 3D scene)
    std::size_t uiLayerPixels = 0;  // the interface's quads, each layer counted: what drawing it straight would shade
    std::size_t uiPixelsRedrawn = 0;  // of the interface's cache: only where something changed since the last frame
    // Filled only with pass timing on; the fragments only on frames with samplesCounted (their times are
    // not like the others').
    std::array<PassCost, kPassCount> passes{};
    bool samplesCounted = false;
    double drawMs = 0;  // the whole of drawFrame, finished
};

class Renderer {
public:
    using LogFn = std::function<void(std::string_view)>;

    // Compiles the programs and bakes the fonts. gles: the context is OpenGL ES (Window::isGles).
    // On failure returns nullptr and says why (a shader the driver rejects, fonts that cannot be read).
    static std::unique_ptr<Renderer> create(bool gles, const RendererOptions& options, std::string& error);
    // The same with fonts already baked (FontAtlas::bake needs no context, so it can run on another thread
    // while the window opens); null fonts are baked here from options.fonts.
    static std::unique_ptr<Renderer> create(bool gles, const RendererOptions& options, std::unique_ptr<FontAtlas> fonts,
                                            std::string& error);
    // Compiles the 3D programs when create left them for later (RendererOptions::sceneProgramsLater); true
    // once they are there. On failure says why, and frames draw only their UI.
    bool finishSetup(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Where misuse is reported (default: stderr).
    void setLog(LogFn log);

    // An empty handle (and a log line) when the mesh has no triangles or an index out of range.
    MeshHandle uploadMesh(const eng::MeshData& mesh);
    void releaseMesh(MeshHandle handle);
    bool valid(MeshHandle handle) const;
    eng::Bounds bounds(MeshHandle handle) const;

    // An empty handle (and a log line) for an image without pixels or whose buffer does not match its size.
    TextureHandle uploadTexture(const eng::ImageData& image, const TextureOptions& options = {});
    void releaseTexture(TextureHandle handle);
    bool valid(TextureHandle handle) const;

    // Draws the list into the window's framebuffer of width x height pixels.
    void drawFrame(const DrawList& list, int width, int height);

    // The 3D scene is drawn at this fraction of the window's width and height and stretched over it, so a
    // renderer bound by the pixels it shades can hold its frame time; the UI is always drawn at the
    // window's own resolution. Clamped to kMinSceneScale..1; 1 (the default) draws straight into the window.
    static constexpr float kMinSceneScale = 0.25f;
    void setSceneScale(float scale);
    float sceneScale() const;
    const FrameStats& lastFrame() const;
    // A profiling mode: the pipeline is finished before and after every pass, so each pass's time is its
    // own (FrameStats::passes). It stalls the renderer's overlap of passes: frames are slower with it on.
    void setPassTiming(bool on);

    // The pixels of the framebuffer just drawn (call before swapping), top row first, alpha 255.
    eng::ImageData readPixels(int width, int height) const;

    const FontAtlas& fonts() const;
    // True on a software rasteriser (llvmpipe, softpipe, SwiftShader): slower per pixel and per triangle.
    bool softwareRenderer() const;

    struct Impl;

private:
    Renderer();

    std::unique_ptr<Impl> impl_;
};

// Writes the image as a PNG. False (and why, in error) when the file cannot be written.
bool writePng(const std::string& path, const eng::ImageData& image, std::string& error);

}  // namespace sdlgl
