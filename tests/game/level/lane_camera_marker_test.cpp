// Lane changes, the camera button and spinning markers, driven through their operations and frames.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "game/level/cam_change.hpp"
#include "game/level/change_lane.hpp"
#include "game/level/rotate_checkpoint.hpp"

using namespace eng;

namespace {

// Builds a scene with one truck in the middle lane, z 0, and runs one frame, so the lane script's
// start-up is over before a test presses anything.
struct LaneFixture : ::testing::Test {
    Application app;
    GameObject* truck = nullptr;
    ChangeLane* lanes = nullptr;
    void SetUp() override {
        installEngineSystems(app);
        app.registerScene(0, "Lanes", [this](Scene& s) {
            truck = &s.create("Truck");
            truck->transform().setPosition({100, 2, 0});
            // The turn tells world axes from the truck's own: a step along its local z would
            // change x as well.
            truck->transform().setRotation(Quat::euler(0, 37, 0));  // not facing along x
            auto& ctl = s.create("LaneButtons");
            lanes = &ctl.addComponent<ChangeLane>();
            lanes->Player = truck;
        });
        app.start(0);
        app.frame(1.0 / 60);
    }
};

}  // namespace

TEST_F(LaneFixture, PressSequencesMoveTheTruckByWholeLanesAlongWorldZ) {
    struct Case {
        const char* presses;
        float z;
        bool left, center, right;
    };
    // Left adds 3 to z and right takes 3 away, held between -3 and 3. RRLL goes from 0 to -3,
    // stays there, then returns to 0 and ends at 3.
    const Case cases[] = {
        {"L", 3, true, false, false},     {"LL", 3, true, false, false},  {"LR", 0, false, true, false},
        {"R", -3, false, false, true},    {"RRLL", 3, true, false, false}, {"RLR", -3, false, false, true},
        {"LRL", 3, true, false, false},   {"", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        // The cases share one truck, so position and flags are put back each time. With all three
        // flags down, the first press still counts from the middle lane.
        truck->transform().setPosition({100, 2, 0});
        lanes->left = lanes->center = lanes->right = false;
        for (const char* p = c.presses; *p; ++p) (*p == 'L') ? lanes->LeftBtn() : lanes->RightBtn();
        const Vec3 pos = truck->transform().position();
        EXPECT_FLOAT_EQ(pos.z, c.z);
        EXPECT_FLOAT_EQ(pos.x, 100);
        EXPECT_FLOAT_EQ(pos.y, 2);
        EXPECT_EQ(lanes->left, c.left);
        EXPECT_EQ(lanes->center, c.center);
        EXPECT_EQ(lanes->right, c.right);
    }
    // Checked once after all the cases, as no lane change may turn the truck.
    EXPECT_NEAR(truck->transform().rotation().eulerAngles().y, 37, 1e-3);
}

TEST_F(LaneFixture, StartUpClearsOnlyTheCentreFlagAndAMissingTruckIsAFault) {
    // A separate application is used, because the fixture's truck is wired and its start-up has
    // already run.
    Application second;
    ChangeLane* l = nullptr;
    second.registerScene(0, "Lanes", [&](Scene& s) {
        l = &s.create("LaneButtons").addComponent<ChangeLane>();
        // Both flags are raised before the first frame, so the start-up meets them set: it lowers
        // the centre one and leaves the right one.
        l->center = true;
        l->right = true;
    });
    second.start(0);
    second.frame(1.0 / 60);
    EXPECT_FALSE(l->center);
    EXPECT_TRUE(l->right);
    // The guard catches the fault of the missing truck and records it, which is why the test can
    // go on to read the fault count and the log.
    second.guard(l, "button", [&] { l->LeftBtn(); });
    EXPECT_EQ(second.faultCount(), 1u);
    EXPECT_NE(second.log().since(0).back().text.find("field 'Player': missing"), std::string::npos);
}

TEST(CamChange, CyclesFromTheFirstShownCameraAndFaultsOnAShortArray) {
    Application app;
    std::vector<GameObject*> cams;
    CamChange* cc = nullptr;
    app.registerScene(0, "Cams", [&](Scene& s) {
        for (const char* n : {"cam0", "cam1", "cam2"}) {
            cams.push_back(&s.create(n));
            cams.back()->setActive(false);
        }
        cc = &s.create("CamButton").addComponent<CamChange>();
        cc->cams = {cams[0], cams[1], cams[2]};
    });
    app.start(0);
    auto shown = [&] {
        std::string s;
        for (auto* c : cams) s += c->activeInHierarchy() ? '1' : '0';
        return s;
    };
    cc->ChangeCam();
    EXPECT_EQ(shown(), "000");  // none shown: nothing happens
    cams[0]->setActive(true);
    // Starting from cam0, each press hides the shown camera and shows the next, and after cam2
    // comes cam0 again.
    for (const char* want : {"010", "001", "100", "010"}) {
        cc->ChangeCam();
        EXPECT_EQ(shown(), want);
    }
    cams[1]->setActive(false);
    cams[0]->setActive(true);
    cams[2]->setActive(true);
    // With cam0 and cam2 both shown, the search stops at cam0: it is hidden and cam1 shown, while
    // cam2 is left as it was. That gives 011.
    cc->ChangeCam();
    EXPECT_EQ(shown(), "011");

    // With two entries, both hidden, the search moves on to index 2 and faults there. If either
    // were shown, it would stop before reaching the gap.
    cc->cams = {cams[0], cams[1]};
    cams[0]->setActive(false);
    cams[1]->setActive(false);
    app.guard(cc, "button", [&] { cc->ChangeCam(); });
    EXPECT_EQ(app.faultCount(), 1u);
    EXPECT_NE(app.log().since(0).back().text.find("field 'cams' index 2"), std::string::npos);
}

TEST(RotateCheckpoint, TurnsOneAxisAFixedStepPerFrameEvenWhilePaused) {
    Application app;
    RotateCheckpoint *xy = nullptr, *neg = nullptr, *none = nullptr;
    app.registerScene(0, "Markers", [&](Scene& s) {
        xy = &s.create("xy").addComponent<RotateCheckpoint>();
        xy->rotateX = xy->rotateY = true;
        neg = &s.create("neg").addComponent<RotateCheckpoint>();
        neg->rotateY = true;
        neg->rotateSpeed = -3;
        none = &s.create("none").addComponent<RotateCheckpoint>();
    });
    app.start(0);
    // At time scale 0 a turn scaled by game time would stand still, so the angles below prove a
    // fixed step per frame.
    app.setTimeScale(0);
    for (int i = 0; i < 10; ++i) app.frame(1.0 / 60);
    const Vec3 a = xy->transform().rotation().eulerAngles();
    EXPECT_NEAR(a.x, 20, 1e-3);  // x wins over y: 10 frames of 2 degrees
    EXPECT_NEAR(a.y, 0, 1e-3);
    // Ten frames at a speed of -3 make -30 degrees; a negative speed turns the other way.
    EXPECT_NEAR(neg->transform().rotation().eulerAngles().y, -30, 1e-3);
    EXPECT_EQ(none->transform().rotation(), Quat{});
}
