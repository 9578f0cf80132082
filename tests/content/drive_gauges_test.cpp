// What the HUD tells a driver beyond the rules' own texts, in the gameplay scene as the game builds it:
// the speedometer and the way to the finish follow the truck, and the steering-scheme button selects the
// scheme it names.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "content/gameplay_scene.hpp"
#include "content/levels.hpp"
#include "content/ui/drive_gauges.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"

using content::ui::DriveGauges;

namespace {

TEST(DriveGaugesText, ReadsAsADriverExpects) {
    // The input is in m/s and the text in km/h, a factor of 3.6: 5 gives 18, and 27.78 gives
    // 100.008, shown as 100. Reversing shows its magnitude, so -3 is 10.8 and reads 11. A NaN
    // speed reads 0.
    const std::pair<float, const char*> speeds[] = {
        {0, "0"}, {5, "18"}, {-3, "11"}, {27.78f, "100"}, {std::nanf(""), "0"},
    };
    for (const auto& [v, text] : speeds) EXPECT_EQ(DriveGauges::speedText(v), text) << v << " m/s";
    // Rounded up: the readout never says "there" before the truck is.
    const std::pair<float, const char*> distances[] = {
        {0, "0 m"},        {-5, "0 m"},        {3, "10 m"},          {845, "850 m"},
        {990, "990 m"},    {995, "1.0 km"},    {1001, "1.1 km"},     {12345, "12.4 km"},
        {std::nanf(""), "0 m"},
    };
    // The steps are 10 m below a kilometre and 100 m from there on. The rounding comes before the
    // choice of unit: 995 goes up to 1000 and so reads "1.0 km", while 1001 already goes up to
    // "1.1 km". Negative and NaN distances read "0 m".
    for (const auto& [m, text] : distances) EXPECT_EQ(DriveGauges::distanceText(m), text) << m << " m";
}

// Runs the whole gameplay scene frame by frame. The menu's statics carry the choice of level into
// the scene, so start() sets them before the app starts; level 0 is free mode. Each test calls
// start() before any other helper, as they all go through app.
struct InTheScene : ::testing::Test {
    std::unique_ptr<eng::Application> app;
    void start(int level) {
        content::loadLevels();
        app = std::make_unique<eng::Application>();
        eng::installEngineSystems(*app);
        app->addSystem<eng::PhysicsSystem>();
        MainMenu::levelNo = level;
        MainMenu::carNumber = 1;
        MainMenu::soundNo = 1;
        app->registerScene(2, "GameplayScene", content::buildGameplayScene);
        app->start(2);
    }
    void run(double seconds) {
        // The added half rounds to the nearest whole frame where the cast alone would cut off: 0.1
        // s is 6 frames even if the product falls just short of 6.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) app->frame(1.0 / 60);
    }
    // The path must exist, since the result is dereferenced unchecked.
    eng::GameObject& find(const char* path) { return *app->activeScene().find(path); }
    std::string text(const char* path) { return find(path).getComponent<eng::Text>()->text; }
    vehicle::TruckController& truck() { return *find("Truck").getComponent<vehicle::TruckController>(); }
    // What the readout should say with the truck where it is now.
    std::string toGo(int level) {
        const content::LevelFile& l = content::level(level);
        const float d = l.route.closestDistance(find("Truck").transform().position());
        // The finish distance is the middle of the zone, so half its length comes off to measure
        // to the near edge. Going through distanceText gives the expected value the same rounding
        // as the readout.
        return DriveGauges::distanceText(l.finish - content::LevelFile::kFinishLength / 2 - d);
    }
};

constexpr const char* kSpeed = "Canvas/Hud/Speedometer/Speed";
constexpr const char* kToGo = "Canvas/Hud/FinishDistance/Metres";

TEST_F(InTheScene, TheSpeedometerAndTheWayToTheFinishFollowTheTruck) {
    start(1);
    run(1);
    EXPECT_EQ(text(kSpeed), "0");
    const std::string atStart = text(kToGo);
    EXPECT_EQ(atStart, toGo(1));
    // Set once, the pedal stays down through all the frames of the following run().
    eng::input().setDrive(eng::DriveSeat::Script, {.throttle = 1});
    run(4);
    EXPECT_EQ(text(kSpeed), DriveGauges::speedText(truck().speed()));
    // The comparison above would also hold for a truck that never moved, with both sides at 0.
    EXPECT_GT(std::stoi(text(kSpeed)), 20) << "four seconds of full gas";
    EXPECT_EQ(text(kToGo), toGo(1));
    EXPECT_NE(text(kToGo), atStart);
    // Put down in the finish zone: nothing left to go.
    eng::input().setDrive(eng::DriveSeat::Script, {.brake = 1});
    const content::LevelFile& l = content::level(1);
    const roads::Frame f = l.route.at(l.finish);
    // The middle of the zone is half its length past the near edge, so the distance left is
    // negative and must read as zero.
    find("Truck").transform().setPosition(f.position + eng::Vec3{0, 1, 0});
    run(0.1);
    EXPECT_EQ(text(kToGo), "0 m");
    eng::input().setDrive(eng::DriveSeat::Script, {});
}

TEST_F(InTheScene, FreeModeHasNoFinishToShowButTheSpeedometerRuns) {
    start(0);
    run(0.5);
    // The readout itself is switched off here, whereas the speedometer needs its parents active
    // too.
    EXPECT_FALSE(find("Canvas/Hud/FinishDistance").activeSelf());
    EXPECT_TRUE(find("Canvas/Hud/Speedometer").activeInHierarchy());
    eng::input().setDrive(eng::DriveSeat::Script, {.throttle = 1});
    run(2);
    EXPECT_EQ(text(kSpeed), DriveGauges::speedText(truck().speed()));
    eng::input().setDrive(eng::DriveSeat::Script, {});
}

TEST_F(InTheScene, TheSchemeButtonSelectsTheSchemeItNames) {
    start(1);
    run(0.5);
    const std::map<std::string, vehicle::SteeringScheme> named = {
        {"WHEEL", vehicle::SteeringScheme::Wheel},
        {"TILT", vehicle::SteeringScheme::Tilt},
        {"TOUCH", vehicle::SteeringScheme::Touch},
    };
    std::string seen;
    // Round the cycle and once more: each time exactly one button shows, and pressing it gives its scheme.
    for (int press = 0; press < 4; ++press) {
        eng::GameObject* shown = nullptr;
        for (const char* b : {"Canvas/Hud/SteerBtn", "Canvas/Hud/tiltBtn", "Canvas/Hud/touchBtn"})
            if (find(b).activeSelf()) {
                EXPECT_EQ(shown, nullptr) << "two scheme buttons at once";
                shown = &find(b);
            }
        // Stops the test before the null pointer is used below.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->find("SwitchTo")->getComponent<eng::Text>()->text, "SWITCH TO");
        const std::string name = shown->find("Caption")->getComponent<eng::Text>()->text;
        // An unknown caption ends the test here, before named.at() would throw.
        ASSERT_EQ(named.count(name), 1u) << name;
        EXPECT_NE(named.at(name), truck().scheme()) << "the button names another scheme than the one in force";
        eng::ui().click(shown->getComponent<eng::UiRect>()->screenRect().center());
        run(0.1);
        EXPECT_EQ(truck().scheme(), named.at(name)) << "after pressing " << name;
        seen += name + " ";
    }
    // Three presses visit each scheme, and the fourth shows that the cycle wraps round to WHEEL.
    EXPECT_EQ(seen, "WHEEL TILT TOUCH WHEEL ");
}

}  // namespace
