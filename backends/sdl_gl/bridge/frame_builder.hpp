#pragma once
// The engine's render and UI models as one frame's draw list. Pure list building: uploads go through the
// resource cache (the renderer, or a recorder in tests), so it runs and is tested without a window.
//
// The world: the active camera (it looks along its object's +z, y up) with the scene's sky, fog and sun;
// every shown mesh renderer with its draw material (Lit and Unlit as they are, Emissive lit with a glow of
// its own colour, Transparent drawn after the opaque world: as water when textured, else plain); terrains
// from their height grids, layers and splat maps; fire effects. No camera: no world, the UI over a plain
// background.
//
// The interface, in the UI's draw order: images (plain or rounded colour, sprites stretched or nine-sliced,
// fills, turned with their objects), texts (wrapped inside their rectangle when they do not fit on one
// line), buttons (drawn a little lower while held, greyed while they cannot be pressed), the immediate-mode
// panel's buttons, the keyboard focus, then the ads over everything.
//
// What only the game knows (which meshes are road, which water moves, the truck's wheels and shadows, the
// sprites' slice borders, the ads) comes in through BridgeHooks.
#include <functional>
#include <vector>

#include "backends/sdl_gl/bridge/ad_overlay.hpp"
#include "backends/sdl_gl/bridge/resource_cache.hpp"
#include "backends/sdl_gl/draw_list.hpp"
#include "backends/sdl_gl/font_atlas.hpp"
#include "engine/core/application.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace sdlgl {

struct BridgeHooks {
    eng::MeshPtr skyDome;  // none: the fog colour behind the world
    // Each shown mesh as it is about to be listed: the game's own touches (ground, water, glows).
    std::function<void(const eng::GameObject&, const eng::MeshRenderer&, MeshDraw&)> adjustMesh;
    // After the scene's meshes: whatever the game adds to the world (wheels, blob shadows).
    std::function<void(eng::Application&, ResourceCache&, DrawList&)> decorate;
    // A UI sprite's nine-slice border in texels; 0 draws it stretched whole.
    std::function<float(const eng::Texture&)> sliceBorder;
    // The ads on screen now.
    std::function<AdOverlay(eng::Application&)> ads;
};

// How far a held button's picture moves down, in reference pixels.
constexpr float kPressedDrop = 3;

class FrameBuilder {
public:
    // fonts measure texts for wrapping and may be null (then nothing wraps).
    FrameBuilder(ResourceCache& cache, const FontAtlas* fonts, BridgeHooks hooks);

    // The whole frame for a window (drawable) of width x height pixels.
    void build(eng::Application& app, int width, int height, DrawList& out);
    void buildWorld(eng::Application& app, int width, int height, DrawList& out);
    void buildUi(eng::Application& app, int width, int height, std::vector<UiCommand>& out);

    const BridgeHooks& hooks() const { return hooks_; }

private:
    struct Pose;
    void walk(eng::GameObject& o, const Pose& parent, DrawList& out);
    void addImage(const eng::Image& img, eng::Rect r, float rotation, bool locked, const UiRect& window,
                  std::vector<UiCommand>& out);
    void addText(const eng::Text& t, eng::Rect r, std::vector<UiCommand>& out) const;

    ResourceCache& cache_;
    const FontAtlas* fonts_;
    BridgeHooks hooks_;
};

// Where a UI object is drawn: its rectangle, moved down while a button it belongs to is held, and turned
// (clockwise, degrees) with every turned ancestor, about that ancestor's centre.
struct UiPlacement {
    eng::Rect rect;
    float rotation = 0;
    bool locked = false;  // on a button that cannot be pressed now
};
UiPlacement placeUiObject(const eng::GameObject& o);

}  // namespace sdlgl
