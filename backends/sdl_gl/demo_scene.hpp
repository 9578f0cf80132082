#pragma once
// A showcase of the renderer: a truck driving a road through a valley with trees, a lake, pickups, a
// fire and a HUD, drawn into a window and written to a PNG. It stands alone (no scene, no game rules),
// so the renderer can be seen, timed and regression-tested before the render model drives it.
//
// The art comes from the caller (the game's generated art, or a test's simple shapes), as plain meshes
// and images; an empty mesh or image leaves its part out of the picture.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl_gl/draw_list.hpp"
#include "backends/sdl_gl/renderer.hpp"
#include "engine/core/math.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace sdlgl {

struct DemoAssets {
    // The ground: a terrain with four layers and its splat map, the road along roadPath, a lake.
    eng::MeshData terrain;
    eng::ImageData splat;
    std::array<eng::ImageData, 4> terrainLayers;
    std::array<eng::Vec2, 4> tileSizes{eng::Vec2{15, 15}, eng::Vec2{5, 5}, eng::Vec2{15, 15}, eng::Vec2{15, 15}};
    std::array<float, 4> layerSmoothness{0, 0, 0, 0.6f};
    std::function<float(float, float)> groundHeight;  // empty: flat at 0
    std::vector<eng::Vec3> roadPath;                  // at least two points for the truck to drive
    eng::MeshData road;
    eng::ImageData roadTexture;
    eng::MeshData water;
    eng::ImageData waterTexture;
    eng::MeshData skyDome;
    // Things: three trucks (the first drives, the others are parked), wheels at wheelPositions.
    std::array<eng::MeshData, 3> trucks;
    eng::MeshData wheel;
    std::array<eng::Vec3, 4> wheelPositions{};
    std::vector<eng::MeshData> trees;
    eng::ImageData treeTexture;
    eng::MeshData coin, checkpoint, stone, crate, barrel, mine, timer, log;
    // The interface.
    eng::ImageData card, button, circle, lock, spinner;
    int cardBorder = 0, buttonBorder = 0;
};

struct DemoOptions {
    std::string screenshotPath;  // written after the last frame; empty: none
    int frames = 90;
    int width = 1280;
    int height = 720;
    bool hidden = true;
    int msaaSamples = 4;
    bool vsync = false;
    double secondsPerFrame = 1.0 / 60.0;  // the scene's clock advances this much a frame, whatever the real time
    std::string videoDriver;              // SDL's video driver; empty: SDL's choice (see WindowOptions)
    RendererOptions renderer;
};

struct DemoReport {
    bool ok = false;
    std::string error;
    std::string context;          // the GL version and renderer in use
    double msToFirstFrame = 0;    // from the call to the first frame on screen (window, upload, draw)
    std::vector<double> frameMs;  // each frame's draw, finish and swap
    FrameStats lastFrame;         // draw calls, triangles, culled meshes of the last frame
};

// The showcase scene on an existing renderer: uploads the assets once, then builds any moment of it.
class DemoScene {
public:
    DemoScene(Renderer& renderer, const DemoAssets& assets);
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    // The draw list at `seconds` into the drive, for a window of width x height pixels.
    void build(double seconds, int width, int height, DrawList& out) const;
    // Where the driving truck is at `seconds`.
    eng::Vec3 truckPosition(double seconds) const;
    // The screen rectangle (reference pixels) of the HUD's filling bar, which fills over the drive.
    static UiRect fillingBarRect();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Opens a window, draws `frames` frames of the scene and writes the last one to options.screenshotPath.
DemoReport renderDemoScene(const DemoAssets& assets, const DemoOptions& options);

}  // namespace sdlgl
