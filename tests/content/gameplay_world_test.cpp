// The gameplay scene's world with the level's scripts, headless: set-up, driving, a level's content.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "content/art/art_set.hpp"
#include "content/art/props.hpp"
#include "content/assets.hpp"
#include "content/gameplay_scene.hpp"
#include "content/gameplay_world.hpp"
#include "content/ui/edge_warning.hpp"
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

// What a cargo piece touches with is what is drawn of it: its mesh, as placed under it, fills its collider
// (crates, barrels and logs alike), so three logs side by side along the bed draw as three logs.
TEST_F(Level, EachCargoPieceIsDrawnWhereItsColliderIs) {
    start(1);
    struct Kind {
        const char* what;
        int level;
    };
    for (const Kind k : {Kind{"crates", 1}, Kind{"barrels", 3}, Kind{"logs", 4}}) {
        SCOPED_TRACE(k.what);
        GameObject* set = truck().find("Cargo" + std::to_string(k.level));
        ASSERT_NE(set, nullptr);
        ASSERT_FALSE(set->children().empty());
        for (GameObject* piece : set->children()) {
            Vec3 half;
            if (const auto* box = piece->getComponent<BoxCollider>()) half = box->size * 0.5f;
            else if (const auto* c = piece->getComponent<CylinderCollider>()) half = {c->radius, c->height * 0.5f, c->radius};
            else FAIL() << "a cargo piece without its collider";
            const GameObject* mesh = piece->find("Mesh");
            ASSERT_NE(mesh, nullptr);
            const auto* r = mesh->getComponent<MeshRenderer>();
            ASSERT_TRUE(r && r->mesh);
            // The mesh's bounds (headless, the handle only: its vertices from the art's generator) as its
            // object places them in the piece's own frame.
            const std::map<std::string, std::function<MeshData()>> made = {
                {"crate", [] { return art::crate(); }}, {"barrel", [] { return art::barrel(); }},
                {"log", [] { return art::logPile(); }}};
            ASSERT_EQ(made.count(r->mesh->name), 1u) << r->mesh->name;
            const Bounds b = made.at(r->mesh->name)().bounds;
            Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
                const Vec3 sc = mesh->transform().localScale();
                const Vec3 p = mesh->transform().localPosition() +
                               mesh->transform().localRotation() * Vec3{corner.x * sc.x, corner.y * sc.y, corner.z * sc.z};
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
            // Within a knot or a rim of the collider's faces, on every side.
            constexpr float kTolerance = 0.12f;
            EXPECT_NEAR(lo.x, -half.x, kTolerance) << "across";
            EXPECT_NEAR(hi.x, half.x, kTolerance) << "across";
            EXPECT_NEAR(lo.y, -half.y, kTolerance) << "underneath";
            EXPECT_NEAR(hi.y, half.y, kTolerance) << "on top";
            EXPECT_NEAR(lo.z, -half.z, kTolerance) << "along";
            EXPECT_NEAR(hi.z, half.z, kTolerance) << "along";
        }
    }
}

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

// How far a drawn mesh reaches along one axis on the line through (u, v) in the other two: the lowest and
// highest point where the line crosses one of its triangles, or nothing.
std::optional<std::pair<float, float>> reachAlong(const eng::MeshData& mesh, const Vec3& offset, int axis, float u,
                                                  float v) {
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    auto c = [](const Vec3& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); };
    std::optional<std::pair<float, float>> out;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[t]].position + offset;
        const Vec3 b = mesh.vertices[mesh.indices[t + 1]].position + offset;
        const Vec3 d = mesh.vertices[mesh.indices[t + 2]].position + offset;
        const float x1 = c(b, i) - c(a, i), y1 = c(b, j) - c(a, j), x2 = c(d, i) - c(a, i), y2 = c(d, j) - c(a, j);
        const float det = x1 * y2 - x2 * y1;
        if (std::fabs(det) < 1e-9f) continue;  // edge-on to the line
        const float pu = u - c(a, i), pv = v - c(a, j);
        const float s = (pu * y2 - x2 * pv) / det, r = (x1 * pv - pu * y1) / det;
        if (s < -1e-4f || r < -1e-4f || s + r > 1 + 1e-4f) continue;
        const float k = c(a, axis) + s * (c(b, axis) - c(a, axis)) + r * (c(d, axis) - c(a, axis));
        out = out ? std::pair{std::min(out->first, k), std::max(out->second, k)} : std::pair{k, k};
    }
    return out;
}

TEST_F(Level, EachTruckTouchesWithBoxesWithinItsOwnDrawnBody) {
    // What the player sees is what touches: for each of the three trucks, every collider box of the body
    // shown keeps within that body as drawn. Lines through each face of a box (across, down from above,
    // along) must meet the drawn body at or beyond the face, and no box hangs below the body.
    const art::ArtSet art = art::generateArtSet(content::kArtSeed);  // the headless run draws no meshes
    const char* looks[] = {"truck.red", "truck.yellow", "truck.blue"};
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(looks[t - 1]);
        app.reset();
        start(1, t);
        run(0.1);
        GameObject& body = *truck().find("Body" + std::to_string(t));
        ASSERT_TRUE(body.activeSelf());
        ASSERT_EQ(body.getComponent<MeshRenderer>()->mesh->name, looks[t - 1]);
        // The truck in the world has this body's boxes and bed.
        const auto* controller = truck().getComponent<vehicle::TruckController>();
        const content::TruckFit fit = content::truckFit(t - 1);
        ASSERT_NE(controller->truck(), nullptr);
        const vehicle::TruckDesign& live = controller->truck()->design();
        ASSERT_EQ(live.shapeNames, fit.names);
        EXPECT_FLOAT_EQ(live.bed.topCentre.z, fit.bed.topCentre.z);
        const Vec3 offset = body.transform().localPosition();
        const eng::MeshData& mesh = art.meshes.at(looks[t - 1]);
        float low = 1e9f;
        for (const auto& v : mesh.vertices) low = std::min(low, v.position.y + offset.y);
        for (std::size_t k = 0; k < live.shapes.size(); ++k) {
            SCOPED_TRACE(live.shapeNames[k]);
            const Vec3 h = std::get<eng::phys::BoxShape>(live.shapes[k].geometry).halfExtents;
            const Vec3 lo = live.shapes[k].local.position - h, hi = live.shapes[k].local.position + h;
            EXPECT_GE(lo.y, low - 1e-3f);
            const float in = 0.02f, tol = 2e-3f;
            auto steps = [&](float a, float b) {
                std::vector<float> out;
                const int n = std::max(2, static_cast<int>((b - a) / 0.1f));
                for (int q = 0; q <= n; ++q) out.push_back(a + in + (b - a - 2 * in) * static_cast<float>(q) / n);
                return out;
            };
            int misses = 0;
            for (float y : steps(lo.y, hi.y))
                for (float z : steps(lo.z, hi.z)) {  // its sides
                    const auto r = reachAlong(mesh, offset, 0, y, z);
                    if (!r || r->second < hi.x - tol || r->first > lo.x + tol)
                        if (++misses <= 3) ADD_FAILURE() << "side at y " << y << ", z " << z;
                }
            for (float z : steps(lo.z, hi.z))
                for (float x : steps(lo.x, hi.x)) {  // its top
                    const auto r = reachAlong(mesh, offset, 1, z, x);
                    if (!r || r->second < hi.y - tol)
                        if (++misses <= 3) ADD_FAILURE() << "top at x " << x << ", z " << z;
                }
            for (float x : steps(lo.x, hi.x))
                for (float y : steps(lo.y, hi.y)) {  // its front and back
                    const auto r = reachAlong(mesh, offset, 2, x, y);
                    if (!r || r->second < hi.z - tol || r->first > lo.z + tol)
                        if (++misses <= 3) ADD_FAILURE() << "front or back at x " << x << ", y " << y;
                }
            EXPECT_EQ(misses, 0);
        }
    }
}

// Leaving the road is seen coming: the truck fails for it only once a wheel is over the road's edge, and
// before that the screen's edge on that side has flashed (with the rumble) for a good half second, at a
// crawl and at speed, to either side, with each truck's own boxes. Driving down the middle warns of nothing.
TEST_F(Level, LeavingTheRoadFailsOnlyAfterTheEdgeWarningHasShown) {
    struct Case {
        int truck;
        float kmh;
        bool right;
    };
    const Case cases[] = {{1, 15, true}, {2, 30, false}, {3, 30, true}, {1, 50, false}, {2, 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("truck {} at {} km/h to the {}", c.truck, c.kmh, c.right ? "right" : "left"));
        app.reset();
        start(1, c.truck);
        run(1.2);
        const content::LevelFile& lf = content::level(1);
        // A straight stretch: the least bent 130 m of the route, to speed up on and then leave by.
        float best = 0, bend = 1e9f;
        for (float d = 40; d < lf.route.length() - 200; d += 10) {
            float k = 0;
            for (float e = d; e < d + 130; e += 4) k = std::max(k, std::fabs(lf.route.curvature(e)));
            if (k < bend) bend = k, best = d;
        }
        const roads::Frame f = lf.route.at(best);
        truck().transform().setPose(f.position + Vec3{0, 0.05f, 0},
                                    Quat::euler(0, std::atan2(f.tangent.x, f.tangent.z) * kRadToDeg, 0));
        auto* controller = truck().getComponent<vehicle::TruckController>();
        const float v = c.kmh / 3.6f;
        run(0.5);
        // Up to speed on the centre line, held there by the script's steering (not the keys').
        auto centring = [&] {
            const Vec3 p = truck().transform().position(), fw = truck().transform().forward();
            const float d = lf.route.closestDistance(p);
            const Vec3 t = lf.route.at(d).tangent;
            const float offset = lf.route.offsetOf(p, d);  // + to the left
            const float heading = t.z * fw.x - t.x * fw.z;    // + turned to the road's left
            return std::clamp(0.4f * offset + 3.0f * heading, -1.0f, 1.0f);
        };
        for (int i = 0; i < 60 * 10 && controller->speed() < v; ++i) {
            input().setDrive(eng::DriveSeat::Script, {.throttle = 1, .steer = centring()});
            app->frame(1.0 / 60);
        }
        auto* warning = app->activeScene().find("EdgeWarning")->getComponent<content::ui::EdgeWarning>();
        ASSERT_NE(warning, nullptr);
        GameObject& failPanel = *app->activeScene().find("Canvas/LevelFailPanel");
        int onFor = 0, frames = 0;
        bool warnedEarly = false;
        for (; frames < 60 * 12 && app->timeScale() != 0; ++frames) {
            // Hold the speed with the pedal; steer with the arrow key after a second down the middle.
            const float ahead = controller->speed();
            input().setDrive(eng::DriveSeat::Script, {.throttle = std::clamp((v - ahead) * 0.5f, -1.0f, 1.0f),
                                                      .steer = frames < 60 ? centring() : 0.0f});
            if (frames == 60) input().setDrive(eng::DriveSeat::Player, {.left = !c.right, .right = c.right});
            const int before = onFor;
            app->frame(1.0 / 60);
            if (app->timeScale() == 0) {
                onFor = before;  // the failing frame stops time, and the warning with it
                break;
            }
            if (frames < 60 && warning->side() != 0) {
                if (!warnedEarly) ADD_FAILURE() << "warned " << warning->margin() << " m from the edge, frame " << frames;
                warnedEarly = true;
            }
            onFor = warning->side() == (c.right ? -1 : 1) ? onFor + 1 : 0;
        }
        input().setDrive(eng::DriveSeat::Player, {});
        EXPECT_FALSE(warnedEarly) << "down the middle of the road";
        ASSERT_TRUE(failPanel.activeSelf()) << "the truck never left the road";
        EXPECT_EQ(app->activeScene().find("Canvas/LevelFailPanel/Reason")->getComponent<Text>()->text,
                  "you didn't follow road, and fell down.");
        EXPECT_GE(onFor, 30) << "the warning was on for " << onFor << " frames before the failure";
        // And the truck failed with a wheel over the edge, not before.
        float outmost = 0;
        const vehicle::Truck& t = *controller->truck();
        for (int i = 0; i < t.wheelCount(); ++i) {
            const Vec3 p = t.wheelPose(i).position;
            outmost = std::max(outmost, std::fabs(lf.route.offsetOf(p, lf.route.closestDistance(p))));
        }
        EXPECT_GT(outmost, lf.width * 0.5f) << "no wheel was over the edge yet";
        std::printf("[ figures ] truck %d, %.0f km/h: warned %.2f s before failing, a wheel %.2f m past the edge\n",
                    c.truck, c.kmh, onFor / 60.0, outmost - lf.width * 0.5f);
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
