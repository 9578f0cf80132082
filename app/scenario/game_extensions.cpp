#include "app/scenario/game_extensions.hpp"

#include <memory>

#include "app/autopilot.hpp"
#include "app/scenario/recorded_steps.hpp"
#include "app/scenario/runner.hpp"
#include "packages/ads/ads_system.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace hr::scenario {

Extensions gameExtensions() {
    Extensions ext;
    // One autopilot for the whole scenario: `autopilot on` lasts across scene loads until `autopilot off`.
    struct Pilot {
        bool on = false;
        Autopilot pilot;
    };
    auto pilot = std::make_shared<Pilot>();
    ext.steps().setAction("autopilot", [pilot](Runner& r, const Step& step) {
        pilot->on = step.arg(0) == "on";
        if (!pilot->on) pilot->pilot.release(r.app());
    });
    ext.beforeFrame([pilot](eng::Application& app) {
        if (pilot->on) pilot->pilot.beforeFrame(app);
    });
    ext.onNewRun([pilot](eng::Application&) { pilot->pilot = Autopilot{}; });

    // The truck's pose and speed, in a level.
    ext.addContributor("truck", [](eng::Application& app) -> Json {
        if (!app.hasActiveScene()) return nullptr;
        eng::GameObject* t = app.activeScene().find("Truck");
        if (t == nullptr) return nullptr;
        const eng::Vec3 p = t->transform().position();
        const eng::Vec3 e = t->transform().rotation().eulerAngles();
        Json j;
        j["position"] = {p.x, p.y, p.z};
        j["rotation"] = {e.x, e.y, e.z};
        if (auto* c = t->getComponent<vehicle::TruckController>()) j["speed"] = c->speed();
        return j;
    });
    // The ad calls the game made since the last snapshot.
    ext.addContributor("adCalls", [](eng::Application& app) -> Json {
        Json calls = Json::array();
        if (auto* a = app.system<ads::AdsSystem>())
            for (const auto& c : a->takeCalls()) calls.push_back(c.text());
        return calls;
    });
    addRecordedSteps(ext);
    return ext;
}

}  // namespace hr::scenario
