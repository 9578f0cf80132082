#pragma once
// The generated art of the game as engine resources, made once per process (generation is
// deterministic) and shared by every scene: meshes, textures and ready materials, by name.
//
// Meshes: truck.red, truck.yellow, truck.blue, truck.wheel, tree.pine, tree.broadleaf, tree.acacia,
// stone.0, stone.1, stone.2, coin, checkpoint, gate.posts, gate.boom, barrel, crate, log, mine, timer, sky.
// Textures: sand, grass, rock, snow, ice, road.asphalt, road.ice, bark, leaves.grassy, leaves.ice,
// leaves.desert, tree.grassy, tree.ice, tree.desert, water, white, ui.card, ui.button, ui.circle, ui.ring,
// ui.lock, ui.spinner.
#include <cstdint>
#include <string>

#include "engine/render/render.hpp"

namespace content {

class Assets {
public:
    virtual ~Assets() = default;
    // A name that is not in the set is a programming error: it throws std::out_of_range naming it.
    virtual eng::MeshPtr mesh(const std::string& name) const = 0;
    virtual eng::TexturePtr texture(const std::string& name) const = 0;
    // A fresh material (each scene load makes its own, so one level's theme never leaks into the next)
    // with a texture from the set (or none for ""), a tint and a shading.
    eng::MaterialPtr material(const std::string& texture, eng::Color tint = eng::Color::white(),
                              eng::Shading shading = eng::Shading::Lit) const;
    // The nine-slice borders of ui.card and ui.button, in pixels of their images.
    virtual int cardBorder() const = 0;
    virtual int buttonBorder() const = 0;
};

// The process's assets, made on first use.
const Assets& assets();
// Whether the first use generates the pixels and vertices (a window draws them) or only the handles
// (headless runs draw nothing). Call before the first use; off unless a window asks.
void generateAssetData(bool on);
constexpr std::uint32_t kArtSeed = 20261223;
// Every mesh and image name of the set (a test keeps them in step with the generators).
extern const char* const kMeshNames[20];
extern const char* const kImageNames[24];

}  // namespace content
