#pragma once
// Picks the trees' texture and the roads' texture and tint for the level: icy in levels 2 and 7.
#include "engine/engine.hpp"

class Road_TreeTextures : public eng::Component {
public:
    eng::TexturePtr desertRoad, iceRoad;
    eng::TexturePtr grassyTree, iceTree, DesertTree;
    eng::RefArray<eng::GameObject> roads{"roads"};  // each with a renderer whose own material changes
    eng::MaterialPtr tree;                          // shared by every tree of the scene

    void changeTreeTextures();
    void change();
    void start() override;
};
