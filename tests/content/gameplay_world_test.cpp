// The gameplay scene's world with the level's scripts, headless: set-up, driving, a level's content.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "content/art/art_set.hpp"
#include "content/assets.hpp"
#include "content/gameplay_scene.hpp"
#include "content/levels.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/mesh_data.hpp"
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
    input().setDrive(eng::DriveSeat::Script, {.throttle = 1, .steer = 1});  // full right lock
    run(8);
    auto* panel = app->activeScene().find("Canvas/LevelFailPanel");
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->find("Reason")->getComponent<Text>()->text, "you didn't follow road, and fell down.");
    EXPECT_EQ(app->timeScale(), 0.0f);
}

TEST_F(Level, DrivingIntoTheWaterBesideTheRoadFailsWithTheWaterReason) {
    // Level 7's first pond lies beside the road, where no ground volume stands: a truck that leaves the
    // road there, slowly and on the level, is in the water.
    start(7);
    run(2);
    const content::LevelFile& lf = content::level(7);
    const content::WaterArea& pond = lf.water.at(0);
    ASSERT_GT(pond.offset, 0.0f);
    const roads::Frame f = lf.route.at(pond.at);
    const float bank = pond.offset - pond.width * 0.5f;  // the pond's near edge
    // Beside the road, short of the pond, heading straight for it.
    truck().transform().setPose(lf.route.place(pond.at, bank - 4.5f) + Vec3{0, 0.05f, 0},
                                Quat::euler(0, std::atan2(f.left.x, f.left.z) * kRadToDeg, 0));
    input().setDrive(eng::DriveSeat::Script, {.throttle = 0.3f});
    run(6);
    auto* panel = app->activeScene().find("Canvas/LevelFailPanel");
    ASSERT_TRUE(panel->activeSelf()) << "the truck stands at offset "
                                     << lf.route.offsetOf(truck().transform().position(), pond.at);
    EXPECT_EQ(panel->find("Reason")->getComponent<Text>()->text, "you fell down in water.");
    EXPECT_EQ(app->timeScale(), 0.0f);
}

TEST_F(Level, EveryWaterVolumeKeepsToItsAreaAlongTheRoad) {
    // The level files give water in the road's own terms (a stretch along it, a band across it), bends
    // included: a pond beside a bend must not reach over the road, nor water under a bridge past its ends.
    start(1);
    for (int n = 1; n <= content::kLevelCount; ++n) {
        SCOPED_TRACE(n);
        const content::LevelFile& lf = content::level(n);
        std::vector<GameObject*> waters;
        std::function<void(GameObject&)> collect = [&](GameObject& o) {
            if (o.tag() == "water") waters.push_back(&o);
            for (GameObject* c : o.children()) collect(*c);
        };
        collect(*app->activeScene().find("Level" + std::to_string(n)));
        for (GameObject* w : waters) {
            GameObject& o = *w;
            const Vec3 size = o.getComponent<BoxCollider>()->size;
            const Vec3 centre = o.transform().position();
            const float dc = lf.route.closestDistance(centre);
            const content::WaterArea* area = nullptr;
            for (const auto& wa : lf.water)
                if (std::fabs(dc - wa.at) <= wa.length * 0.5f + 0.1f) area = &wa;
            if (area == nullptr) {
                ADD_FAILURE() << "a water volume at " << dc << " m belongs to no water area";
                continue;
            }
            for (float sx : {-0.5f, 0.5f})
                for (float sz : {-0.5f, 0.5f}) {
                    const Vec3 corner = centre + o.transform().rotation() * Vec3{sx * size.x, 0, sz * size.z};
                    const float d = lf.route.closestDistance(corner, dc, 60);
                    const float across = lf.route.offsetOf(corner, d);
                    // Along the road, the outer corners of a piece fan out a little on a bend.
                    EXPECT_GE(d, area->at - area->length * 0.5f - 1.5f);
                    EXPECT_LE(d, area->at + area->length * 0.5f + 1.5f);
                    EXPECT_GE(across, area->offset - area->width * 0.5f - 0.5f) << "at " << d << " m";
                    EXPECT_LE(across, area->offset + area->width * 0.5f + 0.5f) << "at " << d << " m";
                }
        }
        EXPECT_EQ(waters.empty(), lf.water.empty());
    }
}

TEST_F(Level, NoPointOfAnyRoadSurfaceLiesInAGroundVolume) {
    // Both edges of every level, just inside the asphalt, every half metre, from the surface up to the
    // cab's roof: a truck over the road never touches "ground", on straights or on the inside of bends.
    start(1);
    for (int n = 1; n <= content::kLevelCount; ++n) {
        SCOPED_TRACE(n);
        const content::LevelFile& lf = content::level(n);
        struct Box {
            Vec3 centre, half;
            Quat inverse;
            float along;
        };
        std::vector<Box> boxes;
        std::function<void(GameObject&)> collect = [&](GameObject& o) {
            if (o.tag() == "ground")
                if (const auto* b = o.getComponent<BoxCollider>())
                    boxes.push_back({o.transform().position(), b->size * 0.5f, o.transform().rotation().inverse(),
                                     lf.route.closestDistance(o.transform().position())});
            for (GameObject* c : o.children()) collect(*c);
        };
        collect(*app->activeScene().find("Level" + std::to_string(n)));
        ASSERT_GT(boxes.size(), 20u);
        const float half = lf.width * 0.5f;
        float worst = -1e9f, worstAt = 0;
        int inside = 0;
        for (float d = 0; d <= lf.route.length(); d += 0.5f)
            for (float side : {1.0f, -1.0f})
                for (float up : {0.02f, 1.0f, 2.5f}) {
                    const Vec3 p = lf.route.place(d, side * (half - 0.05f)) + Vec3{0, up, 0};
                    for (const Box& b : boxes) {
                        if (std::fabs(b.along - d) > 25) continue;
                        const Vec3 q = b.inverse * (p - b.centre);
                        // How deep inside the box the point is (negative: outside).
                        const float depth =
                            std::min({b.half.x - std::fabs(q.x), b.half.y - std::fabs(q.y), b.half.z - std::fabs(q.z)});
                        if (depth > worst) worst = depth, worstAt = d;
                        if (depth >= 0) ++inside;
                    }
                }
        EXPECT_EQ(inside, 0) << "deepest " << worst << " m at " << worstAt << " m along the route";
    }
}

TEST_F(Level, EveryTruckColliderLiesWithinEachDrawnBody) {
    // What the player sees is what touches: no collider box reaches wider, lower, further forward or
    // further back than any of the three drawn trucks over the stretch it covers.
    start(1);
    const vehicle::TruckDesign& design = truck().getComponent<vehicle::TruckController>()->design;
    const art::ArtSet art = art::generateArtSet(content::kArtSeed);  // the headless run draws no meshes
    for (const auto& [name, look] : {std::pair{"Body1", "truck.red"}, {"Body2", "truck.yellow"}, {"Body3", "truck.blue"}}) {
        SCOPED_TRACE(name);
        GameObject& body = *truck().find(name);
        ASSERT_EQ(body.getComponent<MeshRenderer>()->mesh->name, look);
        const Vec3 offset = body.transform().localPosition();
        const eng::MeshData& mesh = art.meshes.at(look);
        float front = -1e9f, back = 1e9f;
        for (const auto& v : mesh.vertices) {
            front = std::max(front, v.position.z + offset.z);
            back = std::min(back, v.position.z + offset.z);
        }
        for (const auto& shape : design.shapes) {
            const Vec3 h = std::get<eng::phys::BoxShape>(shape.geometry).halfExtents;
            const Vec3 c = shape.local.position;
            // The drawn body over this box's stretch: its widest point and its lowest.
            float wide = 0, low = 1e9f;
            for (const auto& v : mesh.vertices) {
                const Vec3 p = v.position + offset;
                if (p.z < c.z - h.z - 0.05f || p.z > c.z + h.z + 0.05f || p.y > c.y + h.y) continue;
                wide = std::max(wide, std::fabs(p.x));
                low = std::min(low, p.y);
            }
            EXPECT_LE(h.x, wide + 1e-3f) << "box at z " << c.z;
            EXPECT_GE(c.y - h.y, low - 1e-3f) << "box at z " << c.z;
            EXPECT_LE(c.z + h.z, front + 1e-3f);
            EXPECT_GE(c.z - h.z, back - 1e-3f);
        }
    }
}

// The lane buttons show exactly while the truck is on one of its level's three-lane stretches, so a press
// can never move it off a road of one lane; a press there moves it a lane across, as the rules say.
TEST_F(Level, TheLaneButtonsShowOnlyOnAThreeLaneStretch) {
    struct Case {
        int level;
        float at;   // metres along the route
        bool shown;
    };
    const Case cases[] = {{8, 200, false}, {8, 500, true}, {8, 800, false}, {10, 300, false},
                          {10, 450, true}, {5, 400, true},  {1, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.at));
        app.reset();  // one run at a time
        start(c.level);
        run(0.5);
        const content::LevelFile& lf = content::level(c.level);
        const roads::Frame f = lf.route.at(c.at);
        truck().transform().setPose(f.position + Vec3{0, 0.3f, 0},
                                    Quat::euler(0, std::atan2(f.tangent.x, f.tangent.z) * kRadToDeg, 0));
        run(0.1);
        GameObject& buttons = *app->activeScene().find("Canvas/Lanes");
        EXPECT_EQ(buttons.activeInHierarchy(), c.shown);
        if (!c.shown) continue;
        const Vec3 before = truck().transform().position();
        auto* left = buttons.find("LaneLeft")->getComponent<Button>();
        ASSERT_NE(left, nullptr);
        ui().click(left->gameObject().getComponent<UiRect>()->screenRect().center());
        app->frame(1.0 / 60);
        const Vec3 after = truck().transform().position();
        EXPECT_NEAR(after.z - before.z, 3.0f, 0.3f) << "one lane to the left";
        EXPECT_LT(std::fabs(lf.route.offsetOf(after, c.at)), lf.width / 2) << "still on the road";
    }
}
