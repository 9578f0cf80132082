// The debug line of a failure for leaving the road names the part of the truck that touched the volume, as
// the physics found it: the game's red truck (two rails, a bed and a cab as one body) standing in level 1, and a
// "ground" volume made beside it where only one of its boxes, or two, reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "content/levels.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/prefs.hpp"

namespace {

struct Probe {
    const char* parts;     // as the line names them
    eng::Vec3 centre, size;  // of the volume, in the truck's own frame (+z forward, +x to the driver's left)
};

// Each reaches 5 cm or more into the boxes it names and stays 10 cm or more clear of the others (the red
// truck's boxes: two rails under the bed, 0.44 to 0.66 m to either side and 0.62 to 0.76 m up; the bed 1.18 m
// to each side, 1.05 to 1.25 m up, from 3.33 m back to 1.2 m forward; the cab 1.14 m to each side, 0.92 to
// 2.75 m up, 1.32 to 3.18 m forward).
const Probe kProbes[] = {
    {"cab", {1.345f, 2.2f, 2.3f}, {0.51f, 0.6f, 0.6f}},
    {"bed", {-1.365f, 1.15f, -2.2f}, {0.47f, 0.1f, 0.6f}},
    {"left rail", {0.55f, 0.69f, -3.49f}, {0.3f, 0.08f, 0.42f}},
    {"left rail and right rail", {0, 0.69f, -3.49f}, {1.6f, 0.08f, 0.42f}},
    {"bed and cab", {1.345f, 1.3f, 1.25f}, {0.51f, 0.4f, 0.5f}},
};

TEST(LeftTheRoad, TheLineNamesTheBoxesOfTheTruckThatReachedTheVolume) {
    content::loadLevels();
    for (const Probe& p : kProbes) {
        SCOPED_TRACE(p.parts);
        eng::MemoryPrefs store;
        eng::Application app;
        hr::GameSetup g;
        g.headless = true;
        g.store = &store;
        hr::setupGame(app, g);
        hr::makeAdManager(app);
        hr::chooseLevel(app, 1, 1);
        app.start(2);
        for (int i = 0; i < 120; ++i) app.frame(1.0 / 60);  // standing on its wheels, the cargo on
        eng::GameObject* truck = app.activeScene().find("Truck");
        ASSERT_NE(truck, nullptr);

        const auto seq = app.log().nextSeq();
        eng::GameObject& volume = app.activeScene().create("probe");
        volume.setTag("ground");
        volume.transform().setPose(truck->transform().transformPoint(p.centre), truck->transform().rotation());
        auto& box = volume.addComponent<eng::BoxCollider>();
        box.isTrigger = true;
        box.size = p.size;
        for (int i = 0; i < 3; ++i) app.frame(1.0 / 60);

        std::vector<std::string> lines;
        for (const eng::LogLine& l : app.log().since(seq))
            if (l.text.find("left the road") != std::string::npos) lines.push_back(l.text);
        ASSERT_EQ(lines.size(), 1u);
        const std::string expected = std::string("left the road: 'Truck' (its ") + p.parts +
                                     ") touched the \"ground\" volume 'probe' ";
        EXPECT_EQ(lines[0].substr(0, expected.size()), expected) << lines[0];
        EXPECT_EQ(app.timeScale(), 0) << "and the level failed, as the rules say";
    }
}

}  // namespace
