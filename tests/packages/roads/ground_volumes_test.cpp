// The ground volumes along a road: laid once per road and kept for the run, so a road built again (a
// restart) gets the very same volumes, and a road that differs in anything they depend on gets its own.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "packages/roads/road_builder.hpp"

namespace {

struct Box {
    eng::Vec3 position, size;
    eng::Quat rotation;
};

std::vector<Box> groundOf(const roads::Route& route, const roads::RoadDesign& design) {
    eng::Application app;
    eng::installEngineSystems(app);
    std::vector<Box> out;
    app.registerScene(0, "T", [&](eng::Scene& s) {
        const roads::BuiltRoad built = roads::buildRoad(s, s.create("Road"), route, design);
        for (eng::GameObject* g : built.ground)
            out.push_back({g->transform().position(), g->getComponent<eng::BoxCollider>()->size, g->transform().rotation()});
    });
    app.start(0);
    return out;
}

bool same(const std::vector<Box>& a, const std::vector<Box>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Box &x = a[i], &y = b[i];
        if (x.position.x != y.position.x || x.position.y != y.position.y || x.position.z != y.position.z ||
            x.size.x != y.size.x || x.size.y != y.size.y || x.size.z != y.size.z || x.rotation.x != y.rotation.x ||
            x.rotation.y != y.rotation.y || x.rotation.z != y.rotation.z || x.rotation.w != y.rotation.w)
            return false;
    }
    return true;
}

TEST(GroundVolumes, ARoadBuiltAgainGetsTheSameVolumesAndAChangedOneItsOwn) {
    const roads::Route bend({{0, 0, 0}, {-60, 0, 0}, {-100, 0, 30}, {-120, 0, 90}, {-200, 0, 120}});
    roads::RoadDesign design;
    const std::vector<Box> first = groundOf(bend, design);
    ASSERT_GT(first.size(), 10u);
    EXPECT_TRUE(same(first, groundOf(bend, design)));

    // Each thing the volumes depend on, changed alone, lays them afresh.
    struct Change {
        const char* what;
        roads::Route route;
        roads::RoadDesign design;
    };
    std::vector<Change> changes;
    auto with = [&](const char* what, auto edit) {
        Change c{what, bend, design};
        edit(c);
        changes.push_back(std::move(c));
    };
    with("width", [](Change& c) { c.design.width = 11; });
    with("piece length", [](Change& c) { c.design.groundPiece = 6; });
    with("volume width", [](Change& c) { c.design.groundWidth = 4; });
    with("margin", [](Change& c) { c.design.groundMargin = 1; });
    with("a bridge", [](Change& c) { c.design.bridges.push_back({40, 60}); });
    with("water on one side", [](Change& c) { c.design.noGround.push_back({50, 90, 1}); });
    with("a control point", [](Change& c) {
        c.route = roads::Route({{0, 0, 0}, {-60, 0, 0}, {-100, 0, 35}, {-120, 0, 90}, {-200, 0, 120}});
    });
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const std::vector<Box> changed = groundOf(c.route, c.design);
        EXPECT_FALSE(same(first, changed));
        // And the changed road, built again, keeps its own.
        EXPECT_TRUE(same(changed, groundOf(c.route, c.design)));
    }
    // The first road is still what it was.
    EXPECT_TRUE(same(first, groundOf(bend, design)));
}

}  // namespace
