#pragma once
// What the renderer needs of an eng::TerrainData that the data does not hold ready: its height field as a
// mesh, and a splat map when the scene gave none.
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/render/render.hpp"

namespace sdlgl {

// The height grid as triangles in the terrain's local space: x from 0 to size.x, z from 0 to size.z, smooth
// normals, uv 0..1 over the whole (u along +x, v along +z). At most maxCells cells a side: a finer grid is
// sampled at every k-th point (its edges always kept), since a software rasteriser pays for every
// triangle of a ground that mostly lies flat. Empty for a grid under 2 x 2 or whose heights do not fill it.
eng::MeshData terrainMesh(const eng::TerrainData& data, int maxCells = 1 << 16);

// A splat map painted from the ground's shape, size x size texels over the terrain (top row at z 0): red
// (layer 0) is the base, green (layer 1) soft patches on the flat, blue (layer 2) the high ground, alpha
// (layer 3) steep slopes. Deterministic. Empty when the terrain has no usable grid.
eng::ImageData paintSplat(const eng::TerrainData& data, int size = 256);

}  // namespace sdlgl
