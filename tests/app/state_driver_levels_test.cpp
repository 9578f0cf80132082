// People can finish every level: a driver as limited as a person (what is on screen, ten decisions a second,
// 200 ms to react, the digital keys only) finishes each level with each truck inside its limit, cargo on board.
#include <gtest/gtest.h>

#include "app/drivers/state_driver.hpp"
#include "content/gameplay_scene.hpp"
#include "content/levels.hpp"
#include "content/plain_ui.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"

using namespace eng;

namespace {

// The countdown's limit of each level, in seconds.
constexpr int kLimits[10] = {140, 174, 153, 230, 152, 110, 156, 230, 152, 110};

// The parameter is a level number from 1 to 10, which also picks the entry n - 1 of kLimits. The
// fixture holds no state; each run builds its own Application.
class StateDriverLevels : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(StateDriverLevels, EachTruckFinishesInsideTheLimitWithItsCargo) {
    const int n = GetParam();
    for (int truck = 1; truck <= 3; ++truck) {
        SCOPED_TRACE("level " + std::to_string(n) + ", truck " + std::to_string(truck));
        Application app;
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        // The scene builder below is handed only the scene and its interface, so the level and
        // truck are chosen through these statics before app.start.
        MainMenu::levelNo = n;
        MainMenu::carNumber = truck;
        MainMenu::soundNo = 1;
        app.registerScene(2, "GameplayScene", [](Scene& s) {
            const auto ui = testui::make(s);
            content::buildGameplayWorldAndScripts(s, ui);
        });
        app.start(2);
        hr::StateDriver driver;
        // Runs ten seconds past the limit, so a drive that never ends still stops: level 1 gets at
        // most 60 * 150 = 9000 frames.
        for (int frames = 0; frames < 60 * (kLimits[n - 1] + 10); ++frames) {
            driver.beforeFrame(app);
            app.frame(1.0 / 60);
            // A time scale of zero is taken as the end of the level, won or lost; the panels read
            // below tell which.
            if (app.timeScale() == 0) break;
        }
        Scene& s = app.activeScene();
        const bool done = s.find("Canvas/LevelCompletePanel")->activeSelf();
        const std::string reason = s.find("Canvas/LevelFailPanel")->activeSelf()
                                       ? s.find("Canvas/LevelFailPanel/Reason")->getComponent<Text>()->text
                                       : "";
        GameObject& t = *s.find("Truck");
        const float d = content::level(n).route.closestDistance(t.transform().position());
        // Every piece of the level's cargo is still over the bed.
        const auto& design = t.getComponent<vehicle::TruckController>()->design;
        GameObject& cargo = *t.find("Cargo" + std::to_string(n));
        int onBed = 0, pieces = 0;
        for (GameObject* piece : cargo.children()) {
            ++pieces;
            // Moves the piece into the truck's own axes, x across and z along, so the bed's limits
            // apply whatever way the truck faces.
            const Vec3 local = t.transform().rotation().inverse() * (piece->transform().position() - t.transform().position());
            // Each piece adds 0 or 1. With a half width of 1 m, a piece 1.15 m aside counts and
            // one at 1.25 m does not. Height has only a lower bound, so stacked pieces count too.
            onBed += std::fabs(local.x) <= design.bed.halfWidth + 0.2f &&
                     std::fabs(local.z - design.bed.topCentre.z) <= design.bed.halfLength + 0.2f &&
                     local.y > design.bed.topCentre.y - 0.2f;
        }
        const double time = app.time().time, limit = kLimits[n - 1];
        std::printf("[ figures ] level %d truck %d: %s in %.1f s of %.0f (%.0f %% to spare), at %.0f of %.0f m, "
                    "cargo %d of %d on the bed, %llu decisions %s\n",
                    n, truck, done ? "complete" : "NOT complete", time, limit, 100 * (1 - time / limit), d,
                    content::level(n).route.length(), onBed, pieces,
                    static_cast<unsigned long long>(driver.decisions()), reason.c_str());
        EXPECT_TRUE(done) << reason;
        EXPECT_LT(time, limit);
        EXPECT_EQ(onBed, pieces);
        // The extra one allows for a decision at time zero: ten a second over 2 s, both ends
        // included, makes 21.
        EXPECT_LE(static_cast<double>(driver.decisions()), time * 10 + 1);
    }
}

// Range leaves out its upper end, so this gives levels 1 to 10.
INSTANTIATE_TEST_SUITE_P(AllLevels, StateDriverLevels, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });
