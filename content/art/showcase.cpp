/*
 * Gathers the generated art into one ShowcaseArt value. The landscape comes first, because the
 * terrain, splat map, road and water are derived from it and must agree on heights and path. The
 * trees, stone and textures do not depend on it but take the same seed.
 */
#include "content/art/showcase.hpp"

#include "content/art/landscape.hpp"
#include "content/art/props.hpp"
#include "content/art/textures.hpp"
#include "content/art/trees.hpp"
#include "content/art/trucks.hpp"
#include "content/art/ui_images.hpp"

namespace art {

ShowcaseArt showcaseArt(std::uint32_t seed) {
    ShowcaseArt a;
    const Landscape land = showcaseLandscape(seed);
    a.terrain = terrainGrid(land.area, land.height);
    a.splat = showcaseSplat(land, 128);
    // The same index means the same layer here, in tileSizes and in layerSmoothness, so reorder
    // the three together.
    a.terrainLayers = {grassTexture(seed), sandTexture(seed), rockTexture(seed), snowTexture(seed)};
    a.tileSizes = {eng::Vec2{12, 12}, eng::Vec2{5, 5}, eng::Vec2{15, 15}, eng::Vec2{15, 15}};
    a.layerSmoothness = {0, 0, 0, 0.6f};
    a.groundHeight = land.height;
    a.roadPath = land.roadPath;
    RoadRibbonOptions road;
    road.width = land.roadWidth;
    a.road = roadRibbon(land.roadPath, road);
    a.roadTexture = asphaltRoadTexture(seed);
    a.water = waterPlane(land.waterArea, land.waterLevel, land.height);
    a.waterTexture = waterTexture(seed);
    a.skyDome = skyDome();
    a.trucks = {truckBody(TruckLook::Red), truckBody(TruckLook::Yellow), truckBody(TruckLook::Blue)};
    a.wheel = truckWheel();
    a.wheelPositions = truckLayout(TruckLook::Red).wheels;
    // Two variants of a kind lie side by side: kind k, variant v is at index 2 * k + v.
    for (int k = 0; k < kTreeKindCount; ++k)
        for (std::uint32_t v = 0; v < 2; ++v) a.trees.push_back(treeMesh(static_cast<TreeKind>(k), seed + v));
    a.treeTexture = treeTexture(LeafStyle::Grassy, seed);
    a.coin = coin();
    a.checkpoint = checkpointArch();
    a.stone = stone(seed);
    a.crate = crate();
    a.barrel = barrel();
    a.mine = mine();
    a.timer = timerPickup();
    a.log = logPile();
    SlicedImage card = uiCard();
    SlicedImage button = uiButton();
    // Moving the image out leaves the border readable on the next line.
    a.card = std::move(card.image);
    a.cardBorder = card.border;
    a.button = std::move(button.image);
    a.buttonBorder = button.border;
    a.circle = uiCircle();
    a.lock = uiLock();
    a.spinner = uiSpinner();
    return a;
}

}  // namespace art
