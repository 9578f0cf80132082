// Every level can be finished: the autopilot drives each one to its finish inside its limit, cargo on board.
#include <gtest/gtest.h>

#include "app/drivers/autopilot.hpp"
#include "content/gameplay_scene.hpp"
#include "content/levels.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/player_script.hpp"
#include "game/level/timer_test.hpp"
#include "content/plain_ui.hpp"

using namespace eng;

TEST(AutopilotLevels, EachLevelIsFinishedInsideItsLimit) {
    // Seconds of game time, with level n at index n - 1.
    const int limits[] = {140, 174, 153, 230, 152, 110, 156, 230, 152, 110};
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        Application app;
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        // These statics outlive each Application, so every pass sets them again before the scene
        // is started.
        MainMenu::levelNo = n;
        // Cycles through the three trucks: level 1 drives number 2, level 2 number 3, level 3
        // number 1.
        MainMenu::carNumber = 1 + n % 3;
        MainMenu::soundNo = 1;
        app.registerScene(2, "GameplayScene", [](Scene& s) {
            const auto ui = testui::make(s);
            content::buildGameplayWorldAndScripts(s, ui);
        });
        app.start(2);
        hr::Autopilot pilot;
        int frames = 0;
        // At most 18000 frames, 300 s at normal time scale: beyond the longest limit of 230 s, yet
        // a stuck run still ends.
        for (; frames < 60 * 300; ++frames) {
            pilot.beforeFrame(app);
            app.frame(1.0 / 60);
            // A stopped clock ends the drive whether it was won or lost; the panels read below
            // tell which.
            if (app.timeScale() == 0) break;
        }
        Scene& s = app.activeScene();
        const bool done = s.find("Canvas/LevelCompletePanel")->activeSelf();
        const std::string reason = s.find("Canvas/LevelFailPanel")->activeSelf()
                                       ? s.find("Canvas/LevelFailPanel/Reason")->getComponent<Text>()->text
                                       : "";
        const auto pos = s.find("Truck")->transform().position();
        const float d = content::level(n).route.closestDistance(pos);
        std::printf("[ level %d ] %s in %.1f s of %d (at %.0f of %.0f m) %s\n", n, done ? "complete" : "NOT complete",
                    app.time().time, limits[n - 1], d, content::level(n).route.length(), reason.c_str());
        EXPECT_TRUE(done) << reason;
        // Finishing with under 15% to spare fails too: level 1 must take less than 119 s of its
        // 140.
        EXPECT_LT(app.time().time, limits[n - 1] * 0.85);
    }
}
