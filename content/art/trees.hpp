#pragma once
// Trees: a trunk and a crown on one shared tree texture. The texture is an atlas: bark on its left half,
// leaves on its right half (kBarkUv, kLeavesUv), so a level's theme can swap the one tree material's
// texture and every kind of tree follows. The origin is at the foot of the trunk.
#include <cstdint>

#include "content/art/mesh_builder.hpp"
#include "engine/render/mesh_data.hpp"

namespace art {

enum class TreeKind : int {
    Pine = 0,       // stacked cones
    Broadleaf = 1,  // a round, lumpy crown
    Acacia = 2,     // a flat, wide crown on a forked trunk
};
constexpr int kTreeKindCount = 3;

constexpr UvRect kBarkUv{0.03f, 0.02f, 0.47f, 0.98f};
constexpr UvRect kLeavesUv{0.53f, 0.02f, 0.97f, 0.98f};

// seed varies the proportions and the lumps, so a forest of one kind does not look copied.
eng::MeshData treeMesh(TreeKind kind, std::uint32_t seed);

}  // namespace art
