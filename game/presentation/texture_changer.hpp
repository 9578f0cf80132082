#pragma once
// Gives the level's terrain one of five texture sets when the level starts; levels n and n + 5 match.
#include <vector>

#include "engine/engine.hpp"

class TextureChanger : public eng::Component {
public:
    std::vector<eng::TexturePtr> SnowTex, SnowTex2, SnowTex3, SnowTex4, SnowTex5;
    eng::Ref<eng::Terrain> trn{"trn"};

    void SetSnowEnvironment();
    void SetSnowEnvironment2();
    void SetSnowEnvironment3();
    void SetSnowEnvironment4();
    void SetSnowEnvironment5();

    void start() override;
};
