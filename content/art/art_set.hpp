#pragma once
// All the generated art at once, by name: what a scene builder picks its meshes and textures from.
//
// Meshes: truck.red, truck.yellow, truck.blue, truck.wheel, tree.pine, tree.broadleaf, tree.acacia,
// stone.0, stone.1, stone.2, coin, checkpoint, gate.posts, gate.boom, barrel, crate, log, mine, timer, sky.
// Images: sand, grass, rock, snow, ice, road.asphalt, road.ice, bark, leaves.grassy, leaves.ice,
// leaves.desert, tree.grassy, tree.ice, tree.desert, water, white, ui.card, ui.button, ui.circle, ui.ring,
// ui.lock, ui.spinner.
#include <cstdint>
#include <map>
#include <string>

#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace art {

struct ArtSet {
    std::map<std::string, eng::MeshData> meshes;
    std::map<std::string, eng::ImageData> images;
    int cardBorder = 0;    // nine-slice border of ui.card
    int buttonBorder = 0;  // and of ui.button
};

ArtSet generateArtSet(std::uint32_t seed);

}  // namespace art
