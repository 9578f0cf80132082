/*
 * Replaces the terrain's layers at level start with a set built from one of five texture arrays.
 * Each variant first builds a local list, then adjusts single layers by index, and hands the list
 * to the terrain last. An index fault therefore leaves the terrain's layers as they were.
 */
#include "game/presentation/texture_changer.hpp"

#include "game/frontend/main_menu.hpp"

namespace {

// One layer per texture in array order, so the fixed indices used below refer to array positions;
// everything but the texture keeps its default.
std::vector<eng::TerrainLayer> newLayers(const std::vector<eng::TexturePtr>& textures) {
    std::vector<eng::TerrainLayer> layers(textures.size());
    for (std::size_t i = 0; i < textures.size(); ++i) layers[i].diffuseTexture = textures[i];
    return layers;
}

// The layer a variant overrides; an array too short for it is an index error before anything changes.
eng::TerrainLayer& layer(std::vector<eng::TerrainLayer>& layers, std::size_t i, const char* field) {
    if (i >= layers.size())
        throw eng::SceneFault(field, static_cast<long>(i),
                              "beyond the array's " + std::to_string(layers.size()) + " elements");
    return layers[i];
}

eng::TerrainData& terrainOf(eng::Terrain& t) {
    if (!t.terrainData) throw eng::SceneFault("trn", -1, "has no terrain data");
    return *t.terrainData;
}

}  // namespace

void TextureChanger::start() {
    // Levels n and n + 5 share a variant, but variant numbers don't follow level numbers: level 1
    // takes SnowTex4, level 2 SnowTex.
    switch (MainMenu::levelNo) {
        case 1:
        case 6: SetSnowEnvironment4(); break;
        case 2:
        case 7: SetSnowEnvironment(); break;
        case 3:
        case 8: SetSnowEnvironment3(); break;
        case 4:
        case 9: SetSnowEnvironment2(); break;
        case 5:
        case 10: SetSnowEnvironment5(); break;
        default: break;  // no level chosen: the terrain keeps its scene layers
    }
}

// The only variant without per-layer overrides, so it needs no minimum array length.
void TextureChanger::SetSnowEnvironment() {
    auto layers = newLayers(SnowTex);
    terrainOf(*trn).setTerrainLayers(std::move(layers));
}

void TextureChanger::SetSnowEnvironment2() {
    auto layers = newLayers(SnowTex2);
    layer(layers, 1, "SnowTex2").tileSize = {5, 5};
    terrainOf(*trn).setTerrainLayers(std::move(layers));
}

void TextureChanger::SetSnowEnvironment3() {
    auto layers = newLayers(SnowTex3);
    layer(layers, 1, "SnowTex3").tileSize = {5, 5};
    terrainOf(*trn).setTerrainLayers(std::move(layers));
}

// Layer 3 is adjusted too, so SnowTex4 needs at least four textures, where the other overriding
// variants need two.
void TextureChanger::SetSnowEnvironment4() {
    auto layers = newLayers(SnowTex4);
    layer(layers, 1, "SnowTex4").tileSize = {5, 5};
    layer(layers, 1, "SnowTex4").smoothness = 1.0f;
    layer(layers, 3, "SnowTex4").smoothness = 1.0f;
    terrainOf(*trn).setTerrainLayers(std::move(layers));
}

void TextureChanger::SetSnowEnvironment5() {
    auto layers = newLayers(SnowTex5);
    layer(layers, 1, "SnowTex5").tileSize = {5, 5};
    terrainOf(*trn).setTerrainLayers(std::move(layers));
}
