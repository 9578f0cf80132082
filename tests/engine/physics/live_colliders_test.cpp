// Colliders added to objects of a scene that is already running: a component wakes as it is added, before
// the caller has set its fields, so the bodies must be built from the fields as they stand at the next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

using namespace eng;

namespace {

struct Heard : Component {
    std::vector<std::string> heard;
    void onTriggerEnter(GameObject& o) override { heard.push_back("enter " + o.name()); }
    void onCollisionEnter(GameObject& o) override { heard.push_back("hit " + o.name()); }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), what));
    }
};

// A box sliding along +x at 10 m/s over a frictionless floor, and what it hears.
struct Slide : ::testing::Test {
    Application app;
    GameObject* box = nullptr;
    Heard* heard = nullptr;

    void SetUp() override {
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        app.registerScene(0, "Slide", [this](Scene& s) {
            auto& floor = s.create("floor");
            floor.transform().setPosition({0, -0.5f, 0});
            floor.addComponent<BoxCollider>().size = {400, 1, 20};
            box = &s.create("box");
            box->transform().setPosition({0, 0.5f, 0});
            auto& rb = box->addComponent<Rigidbody>();
            rb.friction = 0;
            rb.allowSleep = false;
            box->addComponent<BoxCollider>();
            heard = &box->addComponent<Heard>();
        });
        app.start(0);
        app.frame(1.0 / 60);
        box->getComponent<Rigidbody>()->setVelocity({10, 0, 0});
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) app.frame(1.0 / 60);
    }
    // An object made while the scene runs, its collider set up after it was added, as scripts do.
    GameObject& make(const std::string& name, Vec3 at, Vec3 size, bool trigger) {
        GameObject& o = app.activeScene().create(name);
        o.transform().setPosition(at);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
};

}  // namespace

TEST_F(Slide, AVolumeMadeWhileTheSceneRunsReportsTheBodyPassingIntoIt) {
    GameObject& coin = make("coin", {10, 1, 0}, {1, 2, 4}, true);
    auto& coinHeard = coin.addComponent<Heard>();
    run(2);
    EXPECT_EQ(heard->count("enter coin"), 1);
    EXPECT_EQ(coinHeard.count("enter box"), 1);
    EXPECT_EQ(heard->count("hit coin"), 0);
    EXPECT_GT(box->transform().position().x, 15) << "a volume stops nothing";
    EXPECT_TRUE(physics().triggerOf(coin));
    EXPECT_FALSE(physics().bodyOf(coin));
}

TEST_F(Slide, ASolidMadeWhileTheSceneRunsTakesTheSizeItWasGivenAndStopsTheBody) {
    make("wall", {10, 1, 0}, {1, 2, 4}, false);
    run(2);
    EXPECT_EQ(heard->count("hit wall"), 1);
    EXPECT_EQ(heard->count("enter wall"), 0);
    EXPECT_LT(box->transform().position().x, 9.05) << "stopped at the wall's near face";
    EXPECT_GT(box->transform().position().x, 7);
}
