#pragma once
// The renderer lights and fogs meshes per vertex, which is what a phone's GPU and a software rasteriser
// afford; a mesh of a few huge triangles (a 300 m ground quad) then takes the fog of its far corners all
// over. Such meshes are cut into smaller triangles before they are uploaded.
#include "engine/render/mesh_data.hpp"

namespace sdlgl {

// Whether the mesh has a triangle edge longer than maxEdge while having few triangles (a big simple
// shape); detailed meshes are left as they are.
bool needsRefining(const eng::MeshData& mesh, float maxEdge = 12);

// Every triangle cut into 4^k equal ones, the same k for all so that shared edges stay shared (no
// cracks), with k the smallest that brings the longest edge to maxEdge or below, within a budget of
// about 16k triangles. Positions, normals, uv and colours are interpolated.
eng::MeshData refined(const eng::MeshData& mesh, float maxEdge = 12);

}  // namespace sdlgl
