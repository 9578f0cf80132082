#pragma once
// Generated textures: soft noise with a little detail, seamless when tiled (repeat wrap), square with a
// power-of-two side so they mipmap cleanly. Each is a pure function of its seed and size.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/render/image.hpp"

namespace art {

// Terrain layers.
eng::ImageData sandTexture(std::uint32_t seed, int size = 256);
eng::ImageData grassTexture(std::uint32_t seed, int size = 256);
eng::ImageData rockTexture(std::uint32_t seed, int size = 256);
eng::ImageData snowTexture(std::uint32_t seed, int size = 256);
eng::ImageData iceTexture(std::uint32_t seed, int size = 256);

// Roads: u runs across the road (0 left kerb, 1 right kerb), v along it. Shoulder, white edge lines and a
// dashed yellow centre line on dark asphalt; the ice road is pale packed snow with faded markings.
eng::ImageData asphaltRoadTexture(std::uint32_t seed, int size = 256);
eng::ImageData iceRoadTexture(std::uint32_t seed, int size = 256);
// The same surfaces with no paint, for the built roads: their road builder draws the lines, which must
// follow the lanes the road really has (one centre line, or lane lines on a three-lane stretch).
eng::ImageData bareAsphaltRoadTexture(std::uint32_t seed, int size = 256);
eng::ImageData bareIceRoadTexture(std::uint32_t seed, int size = 256);
// Where the markings sit across a road, as fractions of its width.
struct RoadMarkings {
    float shoulder = 0.06f;   // 0..shoulder and 1-shoulder..1
    float edgeLine = 0.025f;  // white line just inside each shoulder
    float centreLine = 0.03f; // yellow dashes around 0.5
    float dashFraction = 0.5f;
};
constexpr RoadMarkings kRoadMarkings{};

eng::ImageData barkTexture(std::uint32_t seed, int size = 256);
enum class LeafStyle : int { Grassy = 0, Ice = 1, Desert = 2 };
eng::ImageData leavesTexture(LeafStyle style, std::uint32_t seed, int size = 256);
// The shared tree texture: bark on the left half, leaves on the right (see trees.hpp).
eng::ImageData treeTexture(LeafStyle style, std::uint32_t seed, int size = 256);

// Blue-green water with bright ripple lines; the water material's colour and alpha go on top.
eng::ImageData waterTexture(std::uint32_t seed, int size = 256);

// A plain colour (the default white texture of a material).
eng::ImageData solidTexture(eng::Rgba8 colour, int size = 4);

// A terrain splat map: each texel's red, green, blue, alpha are the weights of terrain layers 0..3,
// normalised to sum 255. weights(u, v) is asked at texel centres, u = (x + 0.5) / width, v likewise,
// with v = 0 the top row (the terrain's z0 edge, see terrainGrid).
using SplatWeights = std::function<std::array<float, 4>(float u, float v)>;
eng::ImageData splatMap(int width, int height, const SplatWeights& weights);

}  // namespace art
