// The road's painted lines, as the builder lays them: one set, following the lanes the road really has.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/engine.hpp"
#include "engine/render/mesh_data.hpp"
#include "packages/roads/road_builder.hpp"

namespace {

struct Mark {
    float along, across;  // metres, at the middle of a line's piece
    eng::Rgba8 colour;
};

// Every piece of painted line of the built road, by where it lies on the route.
std::vector<Mark> marksOf(const roads::Route& route, const roads::BuiltRoad& built) {
    std::vector<Mark> out;
    for (eng::GameObject* road : built.roads) {
        eng::GameObject* marks = road->find("Markings");
        if (marks == nullptr) continue;
        const auto& data = *marks->getComponent<eng::MeshRenderer>()->mesh->data;
        // A line is a strip of vertex pairs across it: the middle of each pair lies on the line.
        for (std::size_t i = 0; i + 1 < data.vertices.size(); i += 2) {
            const eng::Vec3 mid = (data.vertices[i].position + data.vertices[i + 1].position) * 0.5f;
            const float d = route.closestDistance(mid);
            out.push_back({d, route.offsetOf(mid, d), data.vertices[i].colour});
        }
    }
    return out;
}

TEST(RoadMarkings, OneCentreLineOrTheLaneLinesNeverBoth) {
    eng::Application app;
    eng::installEngineSystems(app);
    roads::BuiltRoad built;
    const roads::Route route({{0, 0, 0}, {-100, 0, 0}, {-200, 0, 0}, {-300, 0, 0}});
    roads::RoadDesign design;
    design.width = 11;
    design.threeLanes = {{100, 200}};
    design.edgeLineInset = 0.8f;
    app.registerScene(0, "T", [&](eng::Scene& s) { built = roads::buildRoad(s, s.create("Road"), route, design); });
    app.start(0);
    app.frame(1.0 / 60);
    const std::vector<Mark> marks = marksOf(route, built);
    ASSERT_FALSE(marks.empty());
    const float edge = 5.5f - 0.8f;
    std::map<int, int> seen;  // across, to the decimetre: pieces
    for (const Mark& m : marks) {
        SCOPED_TRACE(testing::Message() << "at " << m.along << " across " << m.across);
        const bool lanes = m.along >= 100 && m.along <= 200;
        const float a = std::fabs(m.across);
        if (std::fabs(a - edge) < 0.05f) {
            EXPECT_EQ(m.colour, (eng::Rgba8{255, 255, 255, 255})) << "edges are white";
        } else if (a < 0.05f) {
            EXPECT_FALSE(lanes) << "a centre line on a three-lane stretch crosses the middle lane";
            EXPECT_EQ(m.colour, design.centreLineColour);
        } else if (std::fabs(a - 1.5f) < 0.05f) {
            EXPECT_TRUE(lanes) << "lane lines where the road has one lane";
            EXPECT_EQ(m.colour, (eng::Rgba8{255, 255, 255, 255}));
        } else {
            ADD_FAILURE() << "a line where the road has none";
        }
        ++seen[static_cast<int>(std::lround(m.across * 10))];
    }
    for (int at : {-47, 47, 0, -15, 15}) EXPECT_GT(seen[at], 0) << at;
}

}  // namespace
