/*
 * At start, the level number selects textures in two independent steps: one write to the shared
 * tree material, then a pass over the listed roads.
 */
#include "game/presentation/road_tree_textures.hpp"

#include "game/frontend/main_menu.hpp"

namespace {
bool icy(int level) { return level == 2 || level == 7; }
}  // namespace

void Road_TreeTextures::start() {
    changeTreeTextures();
    change();
}

void Road_TreeTextures::changeTreeTextures() {
    // Checked first, so a missing tree material stops start before any road is changed.
    if (!tree) throw eng::SceneFault("tree", -1, "missing");
    switch (MainMenu::levelNo) {
        case 1:
        case 4:
        case 6:
        case 9: tree->mainTexture = grassyTree; break;
        case 2:
        case 7: tree->mainTexture = iceTree; break;
        default: tree->mainTexture = DesertTree; break;
    }
}

// Roads know only ice or desert, so level 4 has grassy trees beside desert roads.
void Road_TreeTextures::change() {
    const bool ice = icy(MainMenu::levelNo);
    for (long i = 0; i < roads.length(); ++i) {
        auto* renderer = roads.at(i).getComponent<eng::MeshRenderer>();
        if (renderer == nullptr) throw eng::SceneFault("roads", i, "has no renderer");
        // The road's own material, so only the listed roads change.
        eng::Material& m = renderer->material();
        m.mainTexture = ice ? iceRoad : desertRoad;
        // The tint is written in both cases, so no road keeps its scene colour.
        m.color = ice ? eng::Color::grey() : eng::Color::white();
    }
}
