// Contacts as scripts receive them, from real physics: a body passing into tagged volumes and bumping
// into solid bodies.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

using namespace eng;

namespace {

struct Listener : Component {
    std::vector<std::string> heard;
    void onTriggerEnter(GameObject& o) override { heard.push_back("enter " + o.name()); }
    void onTriggerStay(GameObject& o) override { heard.push_back("stay " + o.name()); }
    void onCollisionEnter(GameObject& o) override { heard.push_back("hit " + o.name()); }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), what));
    }
};

// Picks up a coin: hides the volume it entered.
struct Collector : Component {
    int coins = 0;
    void onTriggerEnter(GameObject& o) override {
        if (o.compareTag("coin")) {
            o.setActive(false);
            ++coins;
        }
    }
};

// Hears which of each body's colliders touch, as the physics says while the hook runs.
struct PartListener : Component {
    std::vector<std::string> heard;
    void onTriggerEnter(GameObject& o) override { note("enter", o); }
    void onCollisionEnter(GameObject& o) override { note("hit", o); }
    void note(const char* what, GameObject& o) {
        const PhysicsSystem& p = physics();
        const Contact* c = p.contact();
        if (c == nullptr || c->self != &gameObject() || c->other != &o) {
            heard.push_back("no contact");
            return;
        }
        auto names = [&](const GameObject& carrier, const phys::ShapeSet& shapes, bool volume) {
            std::string out;
            shapes.forEach([&](int i) {
                if (!out.empty()) out += '+';
                out += p.shapeName(carrier, i, volume);
            });
            return out;
        };
        heard.push_back(std::string(what) + " " + o.name() + ": " + names(gameObject(), c->selfShapes, c->selfIsVolume) +
                        " with " + names(o, c->otherShapes, c->otherIsVolume));
    }
};

struct World : ::testing::Test {
    Application app;
    GameObject *truck = nullptr, *coin = nullptr, *wall = nullptr, *ground = nullptr;
    Listener* heard = nullptr;
    Listener* coinHeard = nullptr;

    void SetUp() override {
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        app.registerScene(0, "Physics", [this](Scene& s) {
            ground = &s.create("ground");
            ground->transform().setPosition({0, -0.5f, 0});
            ground->addComponent<BoxCollider>().size = {200, 1, 20};
            // A truck of two boxes: one compound body on the parent.
            truck = &s.create("truck");
            truck->transform().setPosition({0, 0.6f, 0});
            auto& rb = truck->addComponent<Rigidbody>();
            rb.mass = 1000;
            rb.friction = 0;
            rb.allowSleep = false;
            truck->addComponent<BoxCollider>().size = {2, 1, 2};
            auto& cab = s.create("cab", truck);
            cab.transform().setLocalPosition({0, 0.5f, 1.5f});
            cab.addComponent<BoxCollider>().size = {2, 1, 1};
            heard = &truck->addComponent<Listener>();
            coin = &s.create("coin");
            coin->setTag("coin");
            coin->transform().setPosition({10, 1, 0});
            coin->addComponent<BoxCollider>().isTrigger = true;
            coinHeard = &coin->addComponent<Listener>();
            wall = &s.create("wall");
            wall->transform().setPosition({30, 1, 0});
            wall->addComponent<BoxCollider>().size = {1, 2, 10};
        });
        app.start(0);
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) app.frame(1.0 / 60);
    }
    Rigidbody& body() { return *truck->getComponent<Rigidbody>(); }
};

}  // namespace

TEST_F(World, ABodyPassingThroughAVolumeEntersOnceStaysEveryStepAndHitsTheWall) {
    app.frame(1.0 / 60);
    body().setVelocity({10, 0, 0});
    run(1.5);
    EXPECT_EQ(heard->count("enter coin"), 1);
    const int stays = heard->count("stay coin");
    EXPECT_GE(stays, 10);  // the coin is 1 m deep; the truck 2 m long, at 10 m/s: about 0.3 s of overlap
    EXPECT_LE(stays, 20);
    EXPECT_EQ(coinHeard->count("enter truck"), 1);  // the volume hears of the body too
    // Entry first, then stays, every step of the overlap.
    auto firstEnter = std::find(heard->heard.begin(), heard->heard.end(), "enter coin");
    auto firstStay = std::find(heard->heard.begin(), heard->heard.end(), "stay coin");
    EXPECT_LT(firstEnter, firstStay);
    run(2.5);
    EXPECT_EQ(heard->count("hit wall"), 1);
    EXPECT_EQ(heard->count("enter cab"), 0);  // the cab is part of the truck's body, never an object of its own
    // The truck's pose came back from the physics.
    EXPECT_GT(truck->transform().position().x, 25);
    EXPECT_LT(truck->transform().position().x, 30);
}

// The truck's two colliders are one body, heard once per pair; the hooks learn which of them touch: its own
// box alone in the coin, the cab alone under a sign it passes beneath, both against the wall.
TEST_F(World, TheHooksHearWhichCollidersOfABodyTouch) {
    auto& parts = truck->addComponent<PartListener>();
    GameObject& sign = app.activeScene().create("sign");
    sign.transform().setPosition({20, 1.5f, 1.5f});  // over the cab's path alone: the body's box is below
    auto& box = sign.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {1, 0.2f, 0.6f};
    auto& signHeard = sign.addComponent<PartListener>();
    auto& coinParts = coin->addComponent<PartListener>();
    app.frame(1.0 / 60);
    EXPECT_EQ(physics().contact(), nullptr) << "outside the hooks, no contact is being heard";
    body().setVelocity({10, 0, 0});
    run(4);
    EXPECT_EQ(parts.heard, (std::vector<std::string>{"hit ground: truck with ground", "enter coin: truck with coin",
                                                    "enter sign: cab with sign", "hit wall: truck+cab with wall"}));
    EXPECT_EQ(signHeard.heard, (std::vector<std::string>{"enter truck: sign with cab"}));
    EXPECT_EQ(coinParts.heard, (std::vector<std::string>{"enter truck: coin with truck"}));
    const PhysicsSystem& p = physics();
    EXPECT_EQ(p.colliderOf(*truck, 0), truck->getComponent<BoxCollider>());
    EXPECT_EQ(p.colliderOf(*truck, 1), truck->find("cab")->getComponent<BoxCollider>());
    EXPECT_EQ(p.colliderOf(*truck, 2), nullptr);
    EXPECT_EQ(p.colliderOf(sign, 0, true), &box);
    EXPECT_EQ(p.colliderOf(sign, 0), nullptr) << "the sign has no solid body";
    EXPECT_EQ(p.shapeName(*truck, 5), "shape 6");
}

// A body made elsewhere (as the truck's vehicle is) and adopted: its shapes are named as its maker named them.
TEST_F(World, AnAdoptedBodysShapesAreNamedAsItsMakerNamedThem) {
    GameObject& cart = app.activeScene().create("cart");
    PhysicsSystem& p = physics();
    phys::BodyDef d;
    d.kind = phys::BodyKind::Dynamic;
    d.allowSleep = false;
    d.pose = {{0, 0.6f, 5}, Quat::identity()};
    d.key = p.keyFor(cart);
    d.shapes = {{phys::BoxShape{{0.5f, 0.5f, 0.5f}}, {{0, 0, -1}, Quat::identity()}},
                {phys::BoxShape{{0.5f, 0.5f, 0.5f}}, {{0, 0, 1}, Quat::identity()}}};
    p.adopt(cart, p.world().createBody(d), {"left box", "right box"});
    auto& parts = cart.addComponent<PartListener>();
    // A gate that only the +z box passes through.
    GameObject& gate = app.activeScene().create("gate");
    gate.transform().setPosition({10, 1, 6.4f});
    auto& g = gate.addComponent<BoxCollider>();
    g.isTrigger = true;
    g.size = {1, 1, 0.6f};
    app.frame(1.0 / 60);
    p.world().setLinearVelocity(p.bodyOf(cart), {10, 0, 0});
    run(1.5);
    EXPECT_EQ(parts.heard,
              (std::vector<std::string>{"hit ground: left box+right box with ground", "enter gate: right box with gate"}));
    EXPECT_EQ(p.colliderOf(cart, 1), nullptr);
    EXPECT_EQ(p.shapeName(cart, 2), "shape 3");
}

TEST_F(World, NothingMovesOrIsHeardAtTimeScaleZero) {
    app.frame(1.0 / 60);
    body().setVelocity({10, 0, 0});
    app.setTimeScale(0);
    run(3);
    EXPECT_TRUE(heard->heard.empty());
    EXPECT_FLOAT_EQ(truck->transform().position().x, 0);
    app.setTimeScale(1);
    run(1.5);
    EXPECT_EQ(heard->count("enter coin"), 1);
}

TEST_F(World, AHiddenVolumeIsOutOfTheWorldAndShowingItAgainGivesANewEntry) {
    app.frame(1.0 / 60);
    coin->setActive(false);
    body().setVelocity({10, 0, 0});
    run(1.5);
    EXPECT_EQ(heard->count("enter coin"), 0);
    // Stop the truck inside the coin's place, then show the coin around it.
    truck->transform().setPosition({10, 0.6f, 0});
    body().setVelocity({0, 0, 0});
    app.frame(1.0 / 60);
    coin->setActive(true);
    app.frame(1.0 / 60);
    app.frame(1.0 / 60);
    EXPECT_EQ(heard->count("enter coin"), 1);
    coin->setActive(false);
    const int before = heard->count("stay coin") + heard->count("enter coin");
    run(0.5);
    EXPECT_EQ(heard->count("stay coin") + heard->count("enter coin"), before);  // its pairs ended quietly
}

TEST_F(World, AScriptThatHidesTheVolumeItEnteredHearsNoMoreOfIt) {
    auto& c = truck->addComponent<Collector>();
    app.frame(1.0 / 60);
    body().setVelocity({10, 0, 0});
    run(1.5);
    EXPECT_EQ(c.coins, 1);
    EXPECT_EQ(heard->count("stay coin"), 0);  // hidden in its own entry: not even the stay of that step
    EXPECT_FALSE(coin->activeSelf());
}

TEST_F(World, TeleportingKeepsTheVelocityAndMovesTheSubtree) {
    app.frame(1.0 / 60);
    body().setVelocity({5, 0, 0});
    run(0.5);
    truck->transform().setPosition(truck->transform().position() + Vec3{0, 0, 3});
    EXPECT_NEAR(body().velocity().x, 5, 0.1);
    run(0.2);
    EXPECT_NEAR(truck->transform().position().z, 3, 0.01);
    EXPECT_NEAR(truck->find("cab")->transform().position().z, 4.5, 0.01);  // 1.5 ahead of the body
}

TEST(PhysicsDeterminism, TwoIdenticalRunsEndBitIdentical) {
    auto runOnce = [] {
        Application app;
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        std::vector<GameObject*> boxes;
        app.registerScene(0, "Pile", [&](Scene& s) {
            auto& g = s.create("ground");
            g.transform().setPosition({0, -0.5f, 0});
            g.addComponent<BoxCollider>().size = {50, 1, 50};
            for (int i = 0; i < 12; ++i) {
                auto& b = s.create("box");
                b.transform().setPose({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)}, Quat::euler(0, 17.0f * i, 5));
                b.addComponent<Rigidbody>().mass = 10;
                b.addComponent<BoxCollider>();
                boxes.push_back(&b);
            }
        });
        app.start(0);
        for (int i = 0; i < 300; ++i) app.frame(1.0 / 60);
        std::vector<float> out;
        for (auto* b : boxes) {
            const Vec3 p = b->transform().position();
            const Quat q = b->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    const auto a = runOnce();
    const auto b = runOnce();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 12u * 7);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}
