#pragma once
// The renderer's insides, shared by its passes: the resource slots, the programs and their uniform
// locations, what a frame's passes need to know about the camera. Only the renderer's own files include it.
//
// Files: renderer.cpp (set-up and the order of the passes), gl_programs.cpp (compiling, fixed buffers),
// gpu_resources.cpp (meshes and textures), pass_terrain.cpp (terrain layers, the bake), pass_opaque.cpp
// (opaque meshes, blob shadows, the sky), pass_transparent.cpp (transparent meshes, fires), scene_target.cpp
// (the 3D scene at a lower resolution), pass_ui.cpp and ui_cache.cpp, pass_screenshot.cpp (read-back, PNG).
#include "backends/sdl_gl/gl.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "backends/sdl_gl/renderer.hpp"
#include "engine/core/slot_pool.hpp"

namespace sdlgl {

namespace detail {

// A part of a mesh's index buffer whose triangles lie close together, with their bounds: big meshes
// (terrains) are split so that what is out of view is not even sent down the pipeline.
struct Chunk {
    GLsizei first = 0;  // in indices
    GLsizei count = 0;
    eng::Bounds bounds;
};

struct MeshSlot {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    GLsizei indexCount = 0;
    std::vector<Chunk> chunks;
    eng::Bounds bounds;
};

struct TextureSlot {
    GLuint id = 0;
    int width = 0, height = 0;
    TextureOptions options;
};

// A terrain's layers baked into one texture; remade when anything that goes into it changes.
struct Bake {
    std::vector<float> key;
    GLuint fbo = 0, texture = 0;
    std::uint64_t lastUsed = 0;
};

struct UiVertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
    float p0[4];
    float p1[4];
};

constexpr int kFireParticles = 28;
constexpr std::size_t kChunkTriangles = 1024;
constexpr std::size_t kMaxBakes = 3;

GLint loc(GLuint program, const char* name);

struct Lighting {
    GLint cameraPos = -1, sunDir = -1, sunColour = -1, ambientSky = -1, ambientGround = -1, fogColour = -1, fogRange = -1;
    void locate(GLuint p);
};

struct Layers {
    GLint splat = -1, splatTransform = -1, layer[4] = {-1, -1, -1, -1}, layerTile = -1, layerMask = -1, layerSmooth = -1;
    void locate(GLuint p);
};

struct MeshProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, uvTransform, texture, lit, tint, smoothness, emissive, skyHorizon;
    Lighting light;
    void locate();
};

struct ShadowProgram {
    GLuint id = 0;
    GLint viewProj, centre, axisX, axisZ, strength;
};

struct TerrainProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, tint, baked, splatTransform;
    Lighting light;
    Layers layers;
};

struct BakeProgram {
    GLuint id = 0;
    Layers layers;
};

struct SkyProgram {
    GLuint id = 0;
    GLint viewRotProj, skyTop, skyHorizon, fogColour, sunDir, sunColour, sunDisc, cloudCover, time;
};

struct FireProgram {
    GLuint id = 0;
    GLint viewProj, cameraRight, cameraUp, base, fire, time;
};

struct UiProgram {
    GLuint id = 0;
    GLint toClip, image, font;
};

struct UpscaleProgram {
    GLuint id = 0;
    GLint scene;
};

// The offscreen target of the 3D scene at a scale below 1, of the scene's size: made again when the scale
// changes (seldom: the governor moves in sixteenths and holds), and in return cleared whole, at its own
// size, and read by a plain stretch.
struct SceneTarget {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;  // of the storage
};

// The UI's programs, one a kind of element.
enum UiKind : int { kUiShape = 0, kUiText = 1, kUiImage = 2, kUiFill = 3, kUiKinds = 4 };

// The six planes of the view frustum (a x + b y + c z + d >= 0 inside), from the view-projection matrix.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Mat4& m);
    bool sphereVisible(const eng::Vec3& c, float r) const;
};

// What the 3D passes of one frame share: the camera, its matrices and the sun.
struct FrameView {
    const CameraView& cam;
    Mat4 viewProj;
    Frustum frustum;
    eng::Vec3 sun;
    explicit FrameView(const CameraView& camera);
};

// A terrain of this frame with its layers resolved (textures, tiling, weights) and its bake, if any.
struct TerrainSetup {
    const TerrainDraw* draw;
    const MeshSlot* mesh;
    GLuint textures[5];  // layers 0..3, splat
    float tile[16], mask[4], smooth[4], splat[4];
    GLuint baked = 0;
};

// A rectangle of window pixels, OpenGL's way up (y from the bottom), as glScissor takes it.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// The interface as last drawn into its cache: what the next frame is compared with.
struct UiCache {
    GLuint fbo = 0, colour = 0;
    int width = 0, height = 0;
    bool valid = false;  // holds the last frame's interface (false: draw all of it again)
    std::vector<UiVertex> vertices;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<std::uint64_t> keys;  // the kind and texture of each command
};

// Keys of the misuse already reported, by kind, so each stale handle is said once.
enum class Misuse : std::uint64_t { Texture = 0, MeshDraw = 1, Terrain = 2, SkyDome = 3, UiTexture = 4 };

}  // namespace detail

struct Renderer::Impl {
    bool gles = false;
    bool software = false;
    bool bakeTerrain = false;
    int bakeSize = 2048;
    float anisotropy = 1;
    eng::SlotPool<detail::MeshSlot, MeshHandle> meshes;
    eng::SlotPool<detail::TextureSlot, TextureHandle> textures;
    std::vector<detail::Bake> bakes;
    std::uint64_t frame = 0;
    std::unordered_set<std::uint64_t> reported;
    GLuint white = 0;
    GLuint font = 0;
    detail::MeshProgram mesh, meshPlain, water;
    detail::TerrainProgram terrain, terrainBaked;
    detail::BakeProgram bake;
    detail::ShadowProgram shadow;
    detail::SkyProgram sky;
    detail::FireProgram fire;
    detail::UiProgram ui[detail::kUiKinds];
    detail::UpscaleProgram upscale;
    detail::SceneTarget sceneTarget;
    float sceneScale = 1;
    enum class SceneSetup : std::uint8_t { Later, Done, Failed } sceneSetup = SceneSetup::Later;
    GLuint fireVao = 0, fireVbo = 0, fireIbo = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    std::size_t uiCapacity = 0;
    std::vector<detail::UiVertex> uiVertices;
    struct UiBatch {
        GLint first;
        GLsizei count;
        int kind;
        GLuint texture;  // images and fills: theirs; shapes and text: 0
    };
    std::vector<UiBatch> uiBatches;
    std::vector<std::pair<std::size_t, std::size_t>> uiRanges;  // each command's vertices
    std::vector<std::uint64_t> uiRangeKeys;                     // and its kind and texture
    std::vector<detail::UiVertex> uiComposite;
    detail::UiCache uiCache;
    bool uiCacheEnabled = true;
    std::vector<std::size_t> order;
    std::vector<float> distance;
    std::vector<detail::TerrainSetup> terrainSetups;

    std::unique_ptr<FontAtlas> fonts;
    LogFn log;
    FrameStats stats;

    // Pass timing (pass_profile.cpp): with it off, beginPass and endPass cost nothing.
    bool passTiming = false;
    GLuint passQuery = 0;
    std::chrono::steady_clock::time_point passStart;
    int passCalls = 0;
    void startFrameProfile();
    void beginPass();
    void endPass(Pass pass);

    const detail::MeshSlot* meshOf(MeshHandle h) const { return meshes.get(h); }
    const detail::TextureSlot* textureOf(TextureHandle h) const { return textures.get(h); }

    void report(std::string_view what);
    // A draw skipped for a stale handle: counted every frame, said once per handle and kind.
    template <class Handle>
    void skipped(detail::Misuse kind, Handle h, std::string_view what) {
        ++stats.skipped;
        const std::uint64_t key = (static_cast<std::uint64_t>(kind) << 60) | (std::uint64_t{h.index} << 32) | h.generation;
        if (reported.insert(key).second) report(what);
    }
    // The GL texture behind a handle (the white one for the empty handle); false for a stale handle.
    bool textureId(TextureHandle h, detail::Misuse kind, GLuint& id);
};

namespace detail {

// Set-up (gl_programs.cpp): the programs with their uniforms, then the fixed textures and buffers.
// The interface's programs come first: they alone draw the splash.
bool buildUiPrograms(Renderer::Impl& d, std::string& error);
bool buildScenePrograms(Renderer::Impl& d, std::string& error);  // the 3D passes' and the upscale's
void buildFixedBuffers(Renderer::Impl& d);

// The scene target (scene_target.cpp): bound for the 3D passes at its own size, then stretched over the
// window.
// An RGBA8 texture of this size with one level, clamped at its edges, sampled with `filter`: the colour of
// an offscreen target.
GLuint makeTargetTexture(int width, int height, GLint filter);
bool bindSceneTarget(Renderer::Impl& d, int width, int height);
void drawSceneToWindow(Renderer::Impl& d, int width, int height);
void releaseSceneTarget(Renderer::Impl& d);

// Helpers of the 3D passes (pass_opaque.cpp).
void setColour3(GLint l, const Colour& c);
void setColour4(GLint l, const Colour& c);
void setLighting(const Lighting& l, const CameraView& c, const eng::Vec3& sun);
// A bounding sphere of a box after the model transform.
void worldSphere(const Mat4& model, const eng::Bounds& b, eng::Vec3& centre, float& radius);
// Draws the chunks of s that are in view (merging neighbours into one call); returns the triangles sent.
std::size_t drawChunks(const MeshSlot& s, const Mat4& model, const Frustum& frustum, const eng::Vec3& eye, float farthest,
                       int& calls);

// The passes, in the order drawFrame runs them.
void prepareTerrains(Renderer::Impl& d, const DrawList& list);  // fills d.terrainSetups, baking as needed
// Which opaque draws: every one, only the ground (roads), or all but the ground.
enum class Ground : std::uint8_t { Any, Only, Not };
void drawMeshes(Renderer::Impl& d, const std::vector<MeshDraw>& draws, const FrameView& v, bool backToFront, Ground which);
void drawTerrains(Renderer::Impl& d, const FrameView& v);
void drawShadows(Renderer::Impl& d, const std::vector<BlobShadow>& shadows, const FrameView& v);
void drawSky(Renderer::Impl& d, const DrawList& list, const FrameView& v);
void drawTransparent(Renderer::Impl& d, const DrawList& list, const FrameView& v);
void drawFires(Renderer::Impl& d, const DrawList& list, const FrameView& v);
void drawUi(Renderer::Impl& d, const std::vector<UiCommand>& commands, int width, int height);
// The programs' uniforms set and the vertices uploaded once a frame; then the batches drawn, as often as
// there are rectangles to draw them into.
void prepareUiBatches(Renderer::Impl& d, const UiViewport& vp, int width, int height);
void drawUiBatches(Renderer::Impl& d);
void uploadUiVertices(Renderer::Impl& d, const std::vector<UiVertex>& vertices);
// The interface's cache (ui_cache.cpp): its storage, what changed since the last frame, the frame
// remembered, and the cache blended over the window where the interface lies.
bool ensureUiCache(Renderer::Impl& d, int width, int height);  // storage of the window's size; binds nothing
// The window's rectangles (GL pixels) the interface changed in since the last frame, a few at most: none
// when nothing changed, the whole window when its commands are not the last frame's.
std::vector<PixelRect> uiDirtyRects(const Renderer::Impl& d, const UiViewport& vp, int width, int height);
void rememberUi(Renderer::Impl& d, int width, int height);
void compositeUi(Renderer::Impl& d, const UiViewport& vp, int width, int height);
void releaseUiCache(Renderer::Impl& d);

}  // namespace detail

}  // namespace sdlgl
