// The debug line of a failure for leaving the road names the part of the truck that touched the volume, as
// the physics found it: the game's truck (a frame, a cab and a bed as one body) standing in level 1, and a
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

// Each reaches 5 cm into the boxes it names and stays 10 cm or more clear of the others (the truck's boxes:
// frame 1.05 m to each side, 0.65 to 1.05 m up, 3.4 m to each end; cab 1.15 m to each side, 1.05 to 2.75 m up,
// 1.9 to 3.4 m forward; bed 1.2 m to each side, 1.05 to 1.25 m up, from 3.4 m back to 1.9 m forward).
const Probe kProbes[] = {
    {"cab", {1.35f, 2.2f, 2.65f}, {0.5f, 0.6f, 0.5f}},
    {"bed", {-1.4f, 1.15f, -2.0f}, {0.5f, 0.1f, 0.6f}},
    {"frame", {0, 0.8f, 3.55f}, {1, 0.2f, 0.4f}},
    {"frame and cab", {0, 1.1f, 3.55f}, {1, 0.8f, 0.4f}},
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
