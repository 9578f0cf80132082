// The gameplay scene's world with the level's scripts, headless: set-up, driving, a level's content.
#include <gtest/gtest.h>

#include <chrono>

#include "content/gameplay_scene.hpp"
#include "content/levels.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"
#include "plain_ui.hpp"

using namespace eng;

namespace {

struct Level : ::testing::Test {
    std::unique_ptr<Application> app;
    double buildMs = 0;
    void start(int level, int truck = 1) {
        app = std::make_unique<Application>();
        installEngineSystems(*app);
        app->addSystem<PhysicsSystem>();
        MainMenu::levelNo = level;
        MainMenu::carNumber = truck;
        MainMenu::soundNo = 1;
        app->registerScene(2, "GameplayScene", [](Scene& s) {
            const auto ui = testui::make(s);
            content::buildGameplayWorldAndScripts(s, ui);
        });
        const auto t0 = std::chrono::steady_clock::now();
        app->start(2);
        buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) app->frame(1.0 / 60);
    }
    GameObject& truck() { return *app->activeScene().find("Truck"); }
};

}  // namespace

TEST_F(Level, TheChosenLevelPutsTheTruckOnItsStartAndShowsItsCargoAfterASecond) {
    start(4, 2);
    run(0.1);
    const Vec3 expected = content::level(4).route.at(content::level(4).spawn).position;
    const Vec3 at = truck().transform().position();
    EXPECT_NEAR(at.x, expected.x, 0.5);
    EXPECT_NEAR(at.z, expected.z, 0.5);
    EXPECT_TRUE(app->activeScene().find("Level4")->activeSelf());
    EXPECT_FALSE(app->activeScene().find("Level5")->activeSelf());
    EXPECT_TRUE(truck().find("Body2")->activeSelf());
    EXPECT_FALSE(truck().find("Cargo4")->activeSelf());
    run(1.0);
    EXPECT_TRUE(truck().find("Cargo4")->activeSelf());
    run(2.0);
    // Everything settles on its wheels and bed; nothing fails standing still.
    EXPECT_FALSE(app->activeScene().find("Canvas/LevelFailPanel")->activeSelf());
    EXPECT_EQ(app->faultCount(), 0u) << app->log().since(0).back().text;
    std::printf("[ figures ] gameplay scene built in %.1f ms, %zu objects\n", buildMs, app->activeScene().objectCount());
}

TEST_F(Level, DrivingOffTheRoadFailsWithTheGroundReason) {
    start(1);
    run(2);
    input().setDrive({1, 1, 0});  // full right lock
    run(8);
    auto* panel = app->activeScene().find("Canvas/LevelFailPanel");
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->find("Reason")->getComponent<Text>()->text, "you didn't follow road, and fell down.");
    EXPECT_EQ(app->timeScale(), 0.0f);
}
