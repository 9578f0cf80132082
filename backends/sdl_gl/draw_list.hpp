#pragma once
// What the renderer draws in one frame: a plain list that the render model fills each frame and the
// renderer consumes in one go (Renderer::drawFrame). Nothing in it points into the scene; meshes and
// textures are referred to by the handles the renderer gave out when they were uploaded.
//
// Order of drawing: ground meshes (roads), terrains, blob shadows, the other opaque meshes (front to
// back), the sky, transparent meshes (back to front), fires, then the UI in list order. Meshes out of view or wholly beyond the fog are
// skipped. World space is right-handed, y up, metres.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "backends/sdl_gl/mat4.hpp"
#include "engine/core/math.hpp"

namespace sdlgl {

// Linear 0..1 colour with straight (not premultiplied) alpha.
struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// A handle names an uploaded resource; its generation tells a released (stale) handle from a live one.
// A default handle is empty: for textures it means the plain white texture, for meshes "nothing".
struct MeshHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const MeshHandle&, const MeshHandle&) = default;
};
struct TextureHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

struct CameraView {
    Mat4 view;        // world to camera
    Mat4 projection;  // camera to clip (Mat4::perspective)
    eng::Vec3 position;
    // Linear distance fog from fogStart to fogEnd metres; match fogColour to skyHorizon so the far
    // terrain fades into the sky instead of ending.
    Colour fogColour{0.74f, 0.86f, 0.96f, 1};
    float fogStart = 80;
    float fogEnd = 320;
    Colour skyTop{0.30f, 0.56f, 0.92f, 1};
    Colour skyHorizon{0.74f, 0.86f, 0.96f, 1};
    eng::Vec3 sunDirection{0.4f, 0.8f, 0.3f};  // towards the sun; normalised by the renderer
    Colour sunColour{1.0f, 0.93f, 0.8f, 1};
    Colour ambientSky{0.52f, 0.6f, 0.72f, 1};     // light from above
    Colour ambientGround{0.36f, 0.33f, 0.3f, 1};  // light bounced from below
};

enum class Shading : std::uint8_t {
    Lit,    // sun, ambient, specular by smoothness, fog
    Unlit,  // texture * tint * vertex colour, fogged
    Water,  // the texture twice (offset and counter-offset), fresnel to the sky, sun glints, fog
};

// A mesh with its material. The texture is multiplied by the tint and the vertex colours; its
// coordinates are uv * uvScale + uvOffset (a material's main texture scale and offset).
struct MeshDraw {
    MeshHandle mesh;
    Mat4 model;
    Colour tint;
    TextureHandle texture;  // empty: plain white
    eng::Vec2 uvOffset{0, 0};
    eng::Vec2 uvScale{1, 1};
    float smoothness = 0;  // 0 matte .. 1 glossy
    Colour emissive{0, 0, 0, 0};  // added after lighting (rgb * a): glows, blinking lamps
    Shading shading = Shading::Lit;
    float cullDistance = 0;  // not drawn beyond this many metres from the camera (0: the fog's end)
    bool ground = false;     // part of the ground (roads): drawn with the terrain, under the blob shadows
};

// A terrain texture layer, as the terrain takes it. Layer i's texture is tiled every tileSize metres of
// the terrain's local x and z, shifted by tileOffset metres.
struct TerrainLayer {
    TextureHandle texture;
    eng::Vec2 tileSize{15, 15};
    eng::Vec2 tileOffset{0, 0};
    float smoothness = 0;  // 0 matte .. 1 a broad sun highlight
    float metallic = 0;    // kept with the layer; the highlight is the sun's colour whatever it is
};

// A height-field mesh whose layers are blended by a splat map spread over the mesh's extent in local x
// and z (u along +x, v along +z: the splat image's top row lies at the smallest z): its red, green, blue
// and alpha weigh layers 0, 1, 2 and 3. Layers beyond layerCount weigh nothing.
struct TerrainDraw {
    MeshHandle mesh;
    Mat4 model;
    TextureHandle splat;  // empty: layer 0 everywhere
    std::array<TerrainLayer, 4> layers{};
    int layerCount = 0;
    Colour tint;
};

// The sky: a dome mesh drawn around the camera behind everything, shaded from skyHorizon to skyTop with
// a sun. An empty dome leaves the fog colour as the background.
struct SkyDraw {
    MeshHandle dome;
    bool sunDisc = true;
    float cloudCover = 0.35f;  // 0 clear .. 1 overcast (soft clouds drawn in the dome)
};

// A fire: flickering flame billboards rising from `position`.
struct FireDraw {
    eng::Vec3 position;
    float radius = 0.6f;  // of the flames' base, metres
    float height = 2.2f;  // how high the flames rise
    float intensity = 1;  // 0 out .. 1 full
    float seed = 0;       // fires with different seeds flicker differently
};

// A soft dark ellipse laid on the ground under an object (the game's shadows): flat, centred on position,
// facing `normal` (the ground's), its long axis along `forward`, drawn over what is already there. Meant
// for fairly flat ground, such as a road under a truck.
struct BlobShadow {
    eng::Vec3 position;
    eng::Vec2 halfSize{2, 2};  // metres across (x) and along (forward)
    float strength = 0.5f;     // 0 none .. 1 black at the centre
    eng::Vec3 normal{0, 1, 0};
    eng::Vec3 forward{0, 0, 1};
};

// ---- The interface, in reference pixels: 1280 x 720, origin at the top left, y down. ----
// The reference area is scaled uniformly to fit the window and centred (uiViewport); the margins left on
// a wider or taller window show the world, not bars.
constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// A rounded rectangle, anti-aliased at any scale. softness blurs its edge (for drop shadows);
// an outline is drawn inside the edge.
struct UiPanel {
    UiRect rect;
    Colour colour{0.1f, 0.12f, 0.16f, 0.82f};
    float cornerRadius = 16;
    float softness = 0;
    Colour outlineColour{1, 1, 1, 0};
    float outlineWidth = 0;
};

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };

// An image, stretched over rect or nine-sliced, optionally only partly filled.
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left (where the fill starts), turning clockwise or counter-clockwise.
struct UiImage {
    UiRect rect;
    TextureHandle texture;  // empty: plain white
    Colour colour;
    UiRect uv{0, 0, 1, 1};  // the part of the texture shown, 0..1, v down
    // Nine-slice: `sliceBorder` texels on each side of the texture keep their size, scaled by sliceScale
    // reference pixels a texel; the middle stretches. 0: stretched whole. Ignored with a fill.
    float sliceBorder = 0;
    float sliceScale = 1;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;  // 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;
    float rotationDegrees = 0;  // about the rect's centre, clockwise on screen (spinners)
};

enum class TextAlign : std::uint8_t { Left, Centre, Right };
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };
enum class FontFace : std::uint8_t { Regular, Bold };

// A text in UTF-8 laid out in rect: size is the font's em in reference pixels. With wrap, lines break
// at spaces to fit rect.w (a word longer than the line breaks where it must); '\n' always breaks.
struct UiText {
    std::string text;
    UiRect rect;
    float size = 24;
    Colour colour;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    FontFace face = FontFace::Regular;
    bool wrap = false;
    float lineSpacing = 1;
    Colour outlineColour{0, 0, 0, 0};
    float outlineWidth = 0;  // reference pixels, up to about 4
    Colour shadowColour{0, 0, 0, 0};
    eng::Vec2 shadowOffset{0, 2};
};

using UiCommand = std::variant<UiPanel, UiImage, UiText>;

struct DrawList {
    CameraView camera;
    SkyDraw sky;
    std::vector<MeshDraw> opaque;
    std::vector<TerrainDraw> terrains;
    std::vector<MeshDraw> transparent;
    std::vector<FireDraw> fires;
    std::vector<BlobShadow> shadows;
    std::vector<UiCommand> ui;
    bool draw3d = true;   // false: only the UI, over clearColour (menus without a world)
    Colour clearColour{0.08f, 0.1f, 0.14f, 1};
    double time = 0;      // seconds, drives fire and sky animation

    void clear() {
        opaque.clear();
        terrains.clear();
        transparent.clear();
        fires.clear();
        shadows.clear();
        ui.clear();
    }
};

// Where the reference area lands in a window of w x h pixels: window = reference * scale + offset.
struct UiViewport {
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    eng::Vec2 toWindow(eng::Vec2 reference) const { return {reference.x * scale + offsetX, reference.y * scale + offsetY}; }
    eng::Vec2 toReference(eng::Vec2 window) const { return {(window.x - offsetX) / scale, (window.y - offsetY) / scale}; }
    // The whole window in reference pixels (reaching past 0..1280 x 0..720 into the margins): the rect
    // for an overlay that must cover the screen, such as a dimmer behind a pause panel.
    UiRect window(int windowWidth, int windowHeight) const {
        const eng::Vec2 a = toReference({0, 0});
        const eng::Vec2 b = toReference({static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
};
UiViewport uiViewport(int windowWidth, int windowHeight);

}  // namespace sdlgl
