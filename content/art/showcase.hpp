#pragma once
// Everything the renderer's showcase draws, generated: the valley with its road, lake and sky, the
// three trucks, trees, pickups and props, and the interface images. Plain meshes and images, so that
// whoever owns a window (the app) can hand them to the showcase scene field by field.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace art {

struct ShowcaseArt {
    eng::MeshData terrain;
    eng::ImageData splat;
    std::array<eng::ImageData, 4> terrainLayers;  // grass, sand, rock, snow
    std::array<eng::Vec2, 4> tileSizes;
    std::array<float, 4> layerSmoothness;
    std::function<float(float, float)> groundHeight;
    std::vector<eng::Vec3> roadPath;
    eng::MeshData road;
    eng::ImageData roadTexture;
    eng::MeshData water;
    eng::ImageData waterTexture;
    eng::MeshData skyDome;
    std::array<eng::MeshData, 3> trucks;  // red, yellow, blue
    eng::MeshData wheel;
    std::array<eng::Vec3, 4> wheelPositions;
    std::vector<eng::MeshData> trees;
    eng::ImageData treeTexture;
    eng::MeshData coin, checkpoint, stone, crate, barrel, mine, timer, log;
    eng::ImageData card, button, circle, lock, spinner;
    int cardBorder = 0, buttonBorder = 0;
};

ShowcaseArt showcaseArt(std::uint32_t seed);

}  // namespace art
