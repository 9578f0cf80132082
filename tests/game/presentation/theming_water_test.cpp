// Per-level theming of terrain, trees and roads, and the water's motion and switching.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/presentation/change_water.hpp"
#include "game/presentation/road_tree_textures.hpp"
#include "game/presentation/texture_changer.hpp"
#include "game/presentation/water_movement.hpp"

using namespace eng;

namespace {

// The name is what the tests compare. The second argument stays null because no test here looks
// beyond the name.
TexturePtr tex(const std::string& name) { return std::make_shared<Texture>(name, nullptr); }

// Names run from prefix0 to prefix(n-1), so a layer found as "meadow0" tells both which array it
// came from and that it was that array's first entry.
std::vector<TexturePtr> set(const std::string& prefix, int n) {
    std::vector<TexturePtr> v;
    for (int i = 0; i < n; ++i) v.push_back(tex(prefix + std::to_string(i)));
    return v;
}

// What a test inspects after the themes have run. terrain and treeMaterial are shared with the
// scene's components, so changes made there show up here. roads and untouched are raw pointers to
// components of the scene app holds, so use them only while app lives.
struct Themed {
    std::unique_ptr<Application> app;
    std::shared_ptr<TerrainData> terrain;
    MaterialPtr treeMaterial;
    std::vector<MeshRenderer*> roads;
    MeshRenderer* untouched = nullptr;
};

// Builds a scene with both theming components, starts it and runs one frame, so the returned state
// is already themed. snow2Length sizes only the "grass" array, which level 4 uses; passing 1 makes
// that array too short.
Themed theme(int level, int snow2Length = 2) {
    Themed t;
    t.app = std::make_unique<Application>();
    MainMenu::levelNo = level;  // after the new run has reset the statics
    installEngineSystems(*t.app);
    t.terrain = std::make_shared<TerrainData>();
    // Two blank layers stand for the scene's own terrain. Some themes also end with two layers, so
    // a null diffuseTexture on layer 0, not the count, proves that the terrain was left alone.
    t.terrain->setTerrainLayers(std::vector<TerrainLayer>(2));
    t.treeMaterial = std::make_shared<Material>();
    auto roadMaterial = std::make_shared<Material>();
    // The builder captures t and roadMaterial by reference, so the scene has to be loaded before
    // this function returns.
    t.app->registerScene(2, "G", [&](Scene& s) {
        auto& terrainObj = s.create("Terrain");
        terrainObj.addComponent<Terrain>().terrainData = t.terrain;
        auto& tc = s.create("Themes").addComponent<TextureChanger>();
        tc.trn = terrainObj.getComponent<Terrain>();
        tc.SnowTex = set("snow", 3);
        tc.SnowTex2 = set("grass", snow2Length);
        tc.SnowTex3 = set("desert", 2);
        tc.SnowTex4 = set("meadow", 4);
        tc.SnowTex5 = set("dune", 2);
        auto& rt = s.create("Roads").addComponent<Road_TreeTextures>();
        rt.desertRoad = tex("desertRoad");
        rt.iceRoad = tex("iceRoad");
        rt.grassyTree = tex("grassyTree");
        rt.iceTree = tex("iceTree");
        rt.DesertTree = tex("DesertTree");
        rt.tree = t.treeMaterial;
        // The three listed roads and the unlisted one start on the same material. Writing a road's
        // texture into that shared material would therefore recolour the unlisted one too.
        for (int i = 0; i < 3; ++i) {
            auto& r = s.create("road" + std::to_string(i)).addComponent<MeshRenderer>();
            r.setSharedMaterial(roadMaterial);
            t.roads.push_back(&r);
            rt.roads.push_back(&r.gameObject());
        }
        t.untouched = &s.create("unlisted").addComponent<MeshRenderer>();
        t.untouched->setSharedMaterial(roadMaterial);
    });
    t.app->start(2);
    t.app->frame(1.0 / 60);
    return t;
}

}  // namespace

TEST(Theming, EveryLevelGetsItsTerrainTreesAndRoads) {
    struct Row {
        // What one level should produce. tile1 is layer 1's tile size on both axes, while layer 0
        // is expected at 15 in every row. smooth needs one entry per layer, since the check
        // indexes it by layer number.
        int level;
        const char* layer0;
        int layers;
        float tile1;
        std::vector<float> smooth;
        const char* tree;
        const char* road;
        bool grey;
    };
    // The looks repeat every five levels: 6 matches 1, 7 matches 2, and so on up to 10, which
    // matches 5.
    const Row rows[] = {
        {1, "meadow0", 4, 5, {0, 1, 0, 1}, "grassyTree", "desertRoad", false},
        {2, "snow0", 3, 15, {0, 0, 0}, "iceTree", "iceRoad", true},
        {3, "desert0", 2, 5, {0, 0}, "DesertTree", "desertRoad", false},
        {4, "grass0", 2, 5, {0, 0}, "grassyTree", "desertRoad", false},
        {5, "dune0", 2, 5, {0, 0}, "DesertTree", "desertRoad", false},
        {6, "meadow0", 4, 5, {0, 1, 0, 1}, "grassyTree", "desertRoad", false},
        {7, "snow0", 3, 15, {0, 0, 0}, "iceTree", "iceRoad", true},
        {8, "desert0", 2, 5, {0, 0}, "DesertTree", "desertRoad", false},
        {9, "grass0", 2, 5, {0, 0}, "grassyTree", "desertRoad", false},
        {10, "dune0", 2, 5, {0, 0}, "DesertTree", "desertRoad", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        Themed t = theme(r.level);
        const auto& layers = t.terrain->terrainLayers();
        // Fatal because the checks below index layers and r.smooth by position. A wrong count also
        // ends the test, leaving the later levels unchecked.
        ASSERT_EQ(static_cast<int>(layers.size()), r.layers);
        EXPECT_EQ(layers[0].diffuseTexture->name, r.layer0);
        EXPECT_EQ(layers[0].tileSize, (Vec2{15, 15}));
        EXPECT_EQ(layers[1].tileSize, (Vec2{r.tile1, r.tile1}));
        for (std::size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(layers[i].smoothness, r.smooth[i]) << "layer " << i;
            EXPECT_EQ(layers[i].metallic, 0);
            EXPECT_EQ(layers[i].normalMapTexture, nullptr);
            EXPECT_EQ(layers[i].tileOffset, (Vec2{0, 0}));
        }
        EXPECT_EQ(t.treeMaterial->mainTexture->name, r.tree);
        for (auto* road : t.roads) {
            EXPECT_EQ(road->drawMaterial()->mainTexture->name, r.road);
            EXPECT_EQ(road->drawMaterial()->color, r.grey ? Color::grey() : Color::white());
        }
        EXPECT_FALSE(t.untouched->hasOwnMaterial());  // only the listed roads change
        EXPECT_EQ(t.app->faultCount(), 0u);
    }
}

// Level 0 has no terrain variant, so the two blank layers survive, yet trees and roads still get a
// texture.
TEST(Theming, NoLevelKeepsTheSceneTerrainAndFallsBackToTheDesertLook) {
    Themed t = theme(0);
    EXPECT_EQ(t.terrain->terrainLayers().size(), 2u);
    EXPECT_EQ(t.terrain->terrainLayers()[0].diffuseTexture, nullptr);
    EXPECT_EQ(t.treeMaterial->mainTexture->name, "DesertTree");
    EXPECT_EQ(t.roads[0]->drawMaterial()->mainTexture->name, "desertRoad");
}

// Level 4 takes its two layers from the "grass" array, here cut to one texture. The variant must
// fail before it assigns any layers, counting one fault, so a half-built terrain never appears.
TEST(Theming, AShortTextureArrayStopsItsVariantBeforeTheTerrainChanges) {
    Themed t = theme(4, 1);
    EXPECT_EQ(t.terrain->terrainLayers().size(), 2u);
    EXPECT_EQ(t.terrain->terrainLayers()[0].diffuseTexture, nullptr);
    EXPECT_EQ(t.app->faultCount(), 1u);
    EXPECT_EQ(t.roads[0]->drawMaterial()->mainTexture->name, "desertRoad");  // the roads still change
}

TEST(Water, TheOffsetPingPongsOnTheGameClock) {
    struct Case {
        double t;
        float speed, offset;
    };
    // The offset is t * speed folded into 0..100, then times 0.15. At t = 150 and speed 1, 150
    // folds back to 50 and gives 7.5; 300 folds to 100 and gives 15. Negative products fold too:
    // -120 becomes 80, giving 12.
    const Case cases[] = {{0, 0.7f, 0},          {50, 1, 7.5f},     {100, 1, 15},   {150, 1, 7.5f},
                          {200, 1, 0},           {300, 1, 15},      {10, 0, 0},     {50, -1, 7.5f},
                          {100 / 0.7, 0.7f, 15}, {-120, 1, 80 * 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(WaterMovement::offsetAt(c.t, c.speed), c.offset, 1e-3);
        // The bounds are exact, whereas the tolerance above would let a value stray slightly below
        // 0 or above 15.
        EXPECT_GE(WaterMovement::offsetAt(c.t, c.speed), 0);
        EXPECT_LE(WaterMovement::offsetAt(c.t, c.speed), 15);
    }
}

TEST(Water, TheSurfaceMovesItsOwnMaterialAndStandsStillWhilePaused) {
    Application app;
    auto shared = std::make_shared<Material>();
    shared->color = {0.2f, 0.5f, 0.6f, 1};
    MeshRenderer *water = nullptr, *other = nullptr;
    app.registerScene(0, "W", [&](Scene& s) {
        auto& w = s.create("Water");
        water = &w.addComponent<MeshRenderer>();
        water->setSharedMaterial(shared);
        w.addComponent<WaterMovement>().speed = 10;
        other = &s.create("Other").addComponent<MeshRenderer>();
        other->setSharedMaterial(shared);
        // A mover with no renderer beside it must not keep the real surface from moving.
        s.create("NoRenderer").addComponent<WaterMovement>();
    });
    app.start(0);
    // 1/64 has an exact binary form, so 64 frames add up to one second without rounding error.
    for (int i = 0; i < 64; ++i) app.frame(1.0 / 64);
    const Material& m = *water->drawMaterial();
    EXPECT_NEAR(m.mainTextureOffset.x, 1.5f, 1e-4);  // t = 1 s, speed 10: p = 10
    EXPECT_EQ(m.mainTextureOffset.x, m.mainTextureOffset.y);
    EXPECT_EQ(m.mainTextureScale, (Vec2{3, 3}));
    // Only alpha differs from the shared colour, going from 1 to 0.5.
    EXPECT_EQ(m.color, (Color{0.2f, 0.5f, 0.6f, 0.5f}));
    EXPECT_EQ(shared->mainTextureOffset, (Vec2{0, 0}));
    EXPECT_FALSE(other->hasOwnMaterial());
    // With time stopped, another 64 frames must leave the offset alone; had the clock run on, p
    // would be 20 and the offset 3.
    app.setTimeScale(0);
    for (int i = 0; i < 64; ++i) app.frame(1.0 / 64);
    EXPECT_NEAR(water->drawMaterial()->mainTextureOffset.x, 1.5f, 1e-4);
}

TEST(Water, EachKeyPressShowsTheNextAlternativeOnly) {
    Application app;
    installEngineSystems(app);
    std::vector<GameObject*> w;
    ChangeWater* cw = nullptr;
    app.registerScene(0, "W", [&](Scene& s) {
        for (int i = 0; i < 3; ++i) {
            w.push_back(&s.create("water" + std::to_string(i)));
            // The child starts inactive, so a water counts as shown only if the switch activates
            // its child as well as the water itself.
            s.create("ripples", w.back()).setActive(false);
        }
        cw = &s.create("Switcher").addComponent<ChangeWater>();
        cw->waters = {w[0], w[1], w[2]};
    });
    app.start(0);
    app.frame(1.0 / 60);
    EXPECT_EQ(cw->index(), 0);
    // One character per water, in list order: "010" means that only the second is showing.
    auto shown = [&] {
        std::string s;
        for (auto* o : w) s += o->activeInHierarchy() && o->child(0).activeSelf() ? '1' : '0';
        return s;
    };
    // Index 0 is current at the start, so the first press shows the second water. The third press
    // wraps round to the first.
    for (const char* want : {"010", "001", "100", "010"}) {
        input().keyDown();
        app.frame(1.0 / 60);
        EXPECT_EQ(shown(), want);
    }
    app.frame(1.0 / 60);  // no key: nothing changes
    EXPECT_EQ(shown(), "010");

    // The index stands at 1, past the end of the shortened list, and w[0] is hidden. The press
    // must bring the index back to 0 and show that water.
    cw->waters = {w[0]};
    input().keyDown();
    app.frame(1.0 / 60);
    EXPECT_EQ(cw->index(), 0);
    EXPECT_TRUE(w[0]->activeInHierarchy());
    // A press with nothing to switch to must not raise a fault.
    cw->waters.clear();
    input().keyDown();
    app.frame(1.0 / 60);
    EXPECT_EQ(app.faultCount(), 0u);
}
