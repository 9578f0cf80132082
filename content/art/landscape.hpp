#pragma once
// The ground the game is played on: terrain grids, road ribbons, water planes and the sky dome, plus a
// ready-made valley for showcases and free driving.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace art {

using HeightFn = std::function<float(float x, float z)>;

struct RoadRibbonOptions {
    float width = 8.0f;           // metres, kerb to kerb
    float metresPerRepeat = 8.0f; // the road texture repeats this often along the road (v)
    float lift = 0.05f;           // above the path, so the terrain does not show through
    float skirt = 0.6f;           // the edges fold down this far, so the road never floats on a slope
};

// A flat ribbon along the polyline `path` (at least two points; consecutive duplicates are skipped):
// u runs 0 (left kerb) to 1 (right kerb) across, for the lane lines of the road texture, v is the distance
// along the road in repeats. Corners are mitred so the width holds through bends. Left is the side to
// the left of the direction of travel (up cross forward).
eng::MeshData roadRibbon(const std::vector<eng::Vec3>& path, const RoadRibbonOptions& options = {});

struct GridArea {
    float x0 = 0, z0 = 0;          // corner with the smallest x and z
    float sizeX = 100, sizeZ = 100;
    int cellsX = 64, cellsZ = 64;  // at least 1 each
};

// A height-field terrain over `area` (smooth normals). uv is 0..1 over the area: u along +x, v along +z,
// the coordinates a splat map is read with (its top row at z0).
eng::MeshData terrainGrid(const GridArea& area, const HeightFn& height);

// A flat water surface at y = level over `area`. uv is 0..1 over the area (the water material scales
// and moves it). Given the ground's height, vertices over shallow water are lighter and a little clearer,
// so the water brightens towards the shore.
eng::MeshData waterPlane(const GridArea& area, float level, const HeightFn& ground = {});

// A unit hemisphere seen from inside, with a short skirt below the horizon. uv.y is the elevation:
// 0 at the horizon, 1 at the zenith (negative on the skirt), for the sky's gradient.
eng::MeshData skyDome(int rings = 8, int segments = 24);

// A green valley with a winding road along it and a lake beside the road, for showcases and free drives.
struct Landscape {
    GridArea area;
    HeightFn height;                   // the ground
    std::vector<eng::Vec3> roadPath;   // the road's centre line, on the ground
    float roadWidth = 8.0f;
    float waterLevel = 0;
    GridArea waterArea;
};
Landscape showcaseLandscape(std::uint32_t seed);
// Its splat map, size x size texels over land.area, for four layers: 0 grass, 1 sand (the road's
// verges and the lake shore), 2 rock (steep slopes), 3 snow (the high ground).
eng::ImageData showcaseSplat(const Landscape& land, int size = 128);

// Distance in x-z from p to the polyline, and the height of the closest point on it.
float distanceToPath(const std::vector<eng::Vec3>& path, float x, float z, float* pathHeight = nullptr);

}  // namespace art
