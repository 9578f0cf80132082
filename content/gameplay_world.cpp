#include "content/gameplay_world.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/art/textures.hpp"
#include "content/assets.hpp"
#include "content/levels.hpp"
#include "engine/render/mesh_data.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/rotate_checkpoint.hpp"
#include "game/presentation/water_movement.hpp"
#include "packages/roads/road_builder.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content {

namespace {

using eng::Vec3;

// The ground of every level: the levels share one stretch of land and show one at a time.
constexpr float kMinX = -560, kMaxX = 960, kMinZ = -560, kMaxZ = 560;
constexpr float kWaterLevel = 0.12f;
// A water volume reaches from below its surface to above the truck's frame (0.65 m over the ground), so
// driving into water from its bank is falling into it, as much as dropping off a bridge is. Its top
// stays well under a bridge's deck (2 m up), where the truck drives over it.
constexpr float kWaterDepth = 1.4f, kWaterHeadroom = 1.2f;
constexpr float kWaterPiece = 5;  // metres along the route

// Yaw only: any slope in the tangent is dropped, so what is posed with it stands upright. The
// angle is measured from +z, so a tangent of (1, 0, 0) gives 90 degrees.
eng::Quat heading(const Vec3& t) { return eng::Quat::euler(0, std::atan2(t.x, t.z) * eng::kRadToDeg, 0); }

// Makes a drawn child without a collider. It is given no pose here, so callers that need an offset
// set it on the returned object.
eng::GameObject& visual(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& mesh,
                        eng::MaterialPtr material) {
    auto& o = s.create(name, parent);
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.mesh = assets().mesh(mesh);
    r.setSharedMaterial(std::move(material));
    return o;
}

// Makes an invisible trigger box centred on `at`. Callers therefore raise it by about half its
// height to rest it on the road: a 4 m box is placed 2 m up, a 2.2 m one 1.1 m up. The size goes
// into the collider and not the scale, so children are not stretched by it.
eng::GameObject& volume(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& tag,
                        const Vec3& at, const eng::Quat& q, const Vec3& size) {
    auto& o = s.create(name, parent);
    o.setTag(tag);
    o.transform().setPose(at, q);
    auto& box = o.addComponent<eng::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    return o;
}

// Made once per world build and passed to the builders, so that objects of one kind share a
// material instead of each having their own.
struct Palette {
    eng::MaterialPtr road, markings, structure, coin, arch, timer, mine, stone, gate, water, finish, crate, barrel,
        log, tree;
};

// How far each point of the land lies from the nearest road: a distance field on a 4 m grid, made once by
// a two-pass chamfer sweep (the land and the roads never change during a run).
class RoadDistance {
public:
    // Cells that hold a route sample start at 0 and the others at a huge value; the two sweeps
    // then spread the distances outwards. The routes are read only here, so the pointers need not
    // outlive the constructor.
    explicit RoadDistance(const std::vector<const roads::Route*>& routes) {
        // The extra one counts the grid points on both borders: 1520 m by 1120 m at 4 m gives 381
        // columns and 281 rows.
        cols_ = static_cast<int>((kMaxX - kMinX) / kCell) + 1;
        rows_ = static_cast<int>((kMaxZ - kMinZ) / kCell) + 1;
        d_.assign(static_cast<std::size_t>(cols_) * rows_, 1e9f);
        for (const roads::Route* r : routes)
            for (const roads::Frame& f : r->samples()) {
                // Samples that fall off the land are dropped. Clamping them instead would mark
                // road along the border where there is none.
                const int i = cellX(f.position.x), j = cellZ(f.position.z);
                if (i >= 0 && j >= 0 && i < cols_ && j < rows_) at(i, j) = 0;
            }
        // A straight step costs 4 m and a diagonal one about 5.66 m. A cell two columns and one
        // row from a road thus reads 9.66 m where the straight line is 8.94 m: the sweep can
        // overstate a distance between grid points, but not understate it.
        const float o = kCell, dg = kCell * 1.41421356f;
        // The first sweep takes distances from the left and from the row before, which are already
        // settled in this order. Changing the loop direction would read cells that have not been
        // reached yet.
        for (int j = 0; j < rows_; ++j)
            for (int i = 0; i < cols_; ++i) {
                float& v = at(i, j);
                if (i > 0) v = std::min(v, at(i - 1, j) + o);
                if (j > 0) v = std::min(v, at(i, j - 1) + o);
                if (i > 0 && j > 0) v = std::min(v, at(i - 1, j - 1) + dg);
                if (i + 1 < cols_ && j > 0) v = std::min(v, at(i + 1, j - 1) + dg);
            }
        // The second sweep runs in exactly the reverse order and carries distances from the right
        // and from the row after. Without it, cells that come before a road in the first sweep
        // would keep too large a value.
        for (int j = rows_ - 1; j >= 0; --j)
            for (int i = cols_ - 1; i >= 0; --i) {
                float& v = at(i, j);
                if (i + 1 < cols_) v = std::min(v, at(i + 1, j) + o);
                if (j + 1 < rows_) v = std::min(v, at(i, j + 1) + o);
                if (i + 1 < cols_ && j + 1 < rows_) v = std::min(v, at(i + 1, j + 1) + dg);
                if (i > 0 && j + 1 < rows_) v = std::min(v, at(i - 1, j + 1) + dg);
            }
    }
    // Metres to the nearest road centre line, to within a cell.
    float operator()(float x, float z) const {
        // Points outside the land read the nearest border cell, so any finite position near the
        // land gets an answer.
        const int i = std::clamp(cellX(x), 0, cols_ - 1), j = std::clamp(cellZ(z), 0, rows_ - 1);
        return d_[static_cast<std::size_t>(j) * cols_ + i];
    }

private:
    static constexpr float kCell = 4;
    // Rounds to the nearest grid point. floor keeps points beyond the low border negative, where a
    // plain cast would pull them to 0: x = -563 gives -0.25, which becomes -1 and fails the bounds
    // check in the constructor.
    int cellX(float x) const { return static_cast<int>(std::floor((x - kMinX) / kCell + 0.5f)); }
    int cellZ(float z) const { return static_cast<int>(std::floor((z - kMinZ) / kCell + 0.5f)); }
    float& at(int i, int j) { return d_[static_cast<std::size_t>(j) * cols_ + i]; }
    int cols_ = 0, rows_ = 0;
    std::vector<float> d_;
};

// The edge lines just inside the surface's gravel shoulders (the texture is stretched across the road).
float edgeLineInset(float width) { return art::kRoadMarkings.shoulder * width + 0.14f; }

// Everything one level places along its route.
void buildLevel(eng::Scene& s, GameplayWorld& w, eng::GameObject& root, const LevelFile& f, const Palette& p) {
    const roads::Route& route = f.route;
    roads::RoadDesign design;
    design.width = f.width;
    design.material = p.road;
    design.markings = p.markings;
    design.edgeLineInset = edgeLineInset(f.width);
    design.structure = p.structure;
    for (const Span& l : f.lanes) design.threeLanes.push_back({l.from, l.to});
    for (const Span& b : f.bridges) design.bridges.push_back({b.from, b.to});
    for (const WaterArea& wa : f.water) {
        // Water beside the road takes the place of the ground volumes on its side.
        const float near = std::fabs(wa.offset) - wa.width * 0.5f;
        if (near > f.width * 0.5f)
            design.noGround.push_back({wa.at - wa.length * 0.5f, wa.at + wa.length * 0.5f, wa.offset > 0 ? 1 : -1});
    }
    auto& roadRoot = s.create("Roads", &root);
    const roads::BuiltRoad built = roads::buildRoad(s, roadRoot, route, design);
    w.roads.insert(w.roads.end(), built.roads.begin(), built.roads.end());
    w.groundBodies.insert(w.groundBodies.end(), built.roads.begin(), built.roads.end());

    auto at = [&](float d, float offset, float up) { return roads::surfaceAt(route, design, d, offset) + Vec3{0, up, 0}; };
    auto face = [&](float d) { return heading(route.at(d).tangent); };

    auto& marker = s.create("SpawnPoint", &root);
    marker.transform().setPose(at(f.spawn, 0, 0.05f), face(f.spawn));
    w.spawnPoints.push_back(&marker);

    auto& items = s.create("Pickups", &root);
    for (const Placement& c : f.coins) {
        auto& v = volume(s, &items, "Coin", "coin", at(c.at, c.offset, 1.1f), face(c.at),
                         {LevelFile::kPickupSize, 2.2f, LevelFile::kPickupSize});
        auto& m = visual(s, &v, "CoinMesh", "coin", p.coin);
        m.addComponent<RotateCheckpoint>().rotateY = true;
    }
    for (const Placement& c : f.checkpoints) {
        auto& v = volume(s, &items, "Checkpoint", "checkpoint", at(c.at, 0, 2.0f), face(c.at), {f.width, 4, 1.5f});
        auto& arch = visual(s, &v, "Arch", "checkpoint", p.arch);
        arch.transform().setLocalPosition({0, -2.0f, 0});
        const float k = f.width / 10.0f;  // the arch is modelled for a 10 m road
        arch.transform().setLocalScale({k, 1, 1});
    }
    for (const Placement& c : f.timers) {
        auto& v = volume(s, &items, "TimerPickup", "timer", at(c.at, c.offset, 1.1f), face(c.at),
                         {LevelFile::kPickupSize, 2.2f, LevelFile::kPickupSize});
        visual(s, &v, "Clock", "timer", p.timer).addComponent<RotateCheckpoint>().rotateY = true;
    }

    auto& hazards = s.create("Hazards", &root);
    for (const Placement& m : f.mines) {
        auto& v = volume(s, &hazards, "Mine", "fire", at(m.at, m.offset, 0.6f), face(m.at),
                         {LevelFile::kMineSize, 1.4f, LevelFile::kMineSize});
        visual(s, &v, "MineMesh", "mine", p.mine).transform().setLocalPosition({0, -0.6f, 0});
    }
    int stoneSeed = 0;
    for (const Placement& st : f.stones) {
        auto& o = s.create("Stone", &hazards);
        o.setTag("stone");
        o.transform().setPose(at(st.at, st.offset, 0.7f), face(st.at));
        o.addComponent<eng::SphereCollider>().radius = LevelFile::kStoneRadius;
        visual(s, &o, "Rock", "stone." + std::to_string(stoneSeed++ % 3), p.stone)
            .transform()
            .setLocalPosition({0, -0.7f, 0});
    }
    for (const WaterArea& wa : f.water) {
        // The area lies along the route, as the level file gives it: pieces of a few metres, each square to
        // the road where it stands, so that a pond beside a bend keeps its distance from the road.
        const int pieces = std::max(1, static_cast<int>(std::ceil(wa.length / kWaterPiece)));
        const float piece = wa.length / static_cast<float>(pieces);
        const float middle = kWaterLevel + (kWaterHeadroom - kWaterDepth) * 0.5f;
        for (int i = 0; i < pieces; ++i) {
            const float d = wa.at - wa.length * 0.5f + piece * (static_cast<float>(i) + 0.5f);
            const Vec3 c = route.place(d, wa.offset);
            auto& water = volume(s, &hazards, "Water", "water", {c.x, middle, c.z},
                                 heading(route.at(d).tangent), {wa.width, kWaterDepth + kWaterHeadroom, piece});
            auto& surface = s.create("WaterSurface", &water);
            surface.transform().setLocalPosition({0, kWaterLevel - middle, 0});
            surface.transform().setLocalScale({wa.width, 1, piece});
            auto& r = surface.addComponent<eng::MeshRenderer>();
            r.mesh = assets().mesh("quad");
            r.setSharedMaterial(p.water);
            surface.addComponent<WaterMovement>();
            w.waters.push_back(&surface);
        }
    }

    // Gates: a volume that opens the level's barriers, which stand further on; one animator lifts them all.
    auto& barriers = s.create("GateBarriers", &root);
    auto& anim = barriers.addComponent<eng::Animator>();
    anim.clip = {{0, {0, 0, 0}, eng::Quat{}}, {1.2f, {0, 6.5f, 0}, eng::Quat{}}};
    anim.setEnabled(false);
    w.gateAnimators.push_back(&anim);
    for (float g : f.gates) {
        volume(s, &hazards, "GateVolume", "gate", at(g, 0, 2.0f), face(g), {f.width + 2, 4, 3});
        const float b = g + LevelFile::kGateBarrierAhead;
        visual(s, &root, "GatePosts", "gate.posts", p.gate).transform().setPose(at(b, 0, 0), face(b));
        auto& boom = s.create("GateBoom", &barriers);
        boom.transform().setPose(at(b, 0, 1.2f), face(b));
        auto& rb = boom.addComponent<eng::Rigidbody>();
        rb.isKinematic = true;
        boom.addComponent<eng::BoxCollider>().size = {f.width, 0.6f, LevelFile::kGateBoomDepth};
        visual(s, &boom, "Boom", "gate.boom", p.gate);
    }

    // The finish: first through "comp1", then stop in "comp2".
    const float c1 = f.finish - LevelFile::kFinishLead;
    volume(s, &root, "Comp1", "comp1", at(c1, 0, 2.0f), face(c1), {f.width, 4, 4});
    auto& c2 = volume(s, &root, "Comp2", "comp2", at(f.finish, 0, 2.0f), face(f.finish),
                      {f.width, 4, LevelFile::kFinishLength});
    auto& flag = s.create("FinishZone", &c2);
    flag.transform().setLocalPosition({0, -1.97f, 0});
    flag.transform().setLocalScale({f.width, 1, LevelFile::kFinishLength});
    auto& fr = flag.addComponent<eng::MeshRenderer>();
    fr.mesh = assets().mesh("quad");
    fr.setSharedMaterial(p.finish);
}

// Each cargo set is laid out with its front row (or its logs' middle) at the set's own origin; each body
// puts the set where its bed has room (TruckBodyFit).
constexpr float kCargoFrontGap = 0.55f;  // from the bed's front to the front row's middle

float cargoAlongOn(const vehicle::BedDesign& bed, CargoKind kind) {
    return kind == CargoKind::Logs ? bed.topCentre.z : bed.topCentre.z + bed.halfLength - kCargoFrontGap;
}

void buildCargo(eng::Scene& s, GameplayWorld& w, const vehicle::TruckDesign& design, const Palette& p) {
    const vehicle::BedDesign& bed = design.bed;
    for (int n = 1; n <= kLevelCount; ++n) {
        const LevelFile& f = level(n);
        auto& set = s.create("Cargo" + std::to_string(n), w.truck);
        set.setActive(false);
        set.transform().setLocalPosition({0, 0, cargoAlongOn(bed, f.cargo)});
        w.cargoSets.push_back(&set);
        for (int i = 0; i < f.cargoCount; ++i) {
            auto& piece = s.create("CargoPiece", &set);
            piece.setTag("Cargo");
            auto& rb = piece.addComponent<eng::Rigidbody>();
            rb.friction = 1.0f;
            std::string mesh;
            eng::MaterialPtr mat;
            Vec3 local;
            // Two rows across the bed, from the cab backwards.
            const float across = (i % 2 == 0 ? 0.55f : -0.55f);
            const float along = -1.1f * static_cast<float>(i / 2);
            if (f.cargo == CargoKind::Crates) {
                rb.mass = 60;
                piece.addComponent<eng::BoxCollider>().size = {0.9f, 0.9f, 0.9f};
                local = {across, bed.topCentre.y + 0.47f, along};
                mesh = "crate";
                mat = p.crate;
            } else if (f.cargo == CargoKind::Barrels) {
                rb.mass = 70;
                auto& c = piece.addComponent<eng::CylinderCollider>();
                c.radius = 0.4f;
                c.height = 1.0f;
                local = {across, bed.topCentre.y + 0.52f, along};
                mesh = "barrel";
                mat = p.barrel;
            } else {
                // Logs lie along the bed side by side, trimmed square underneath so they do not roll away.
                rb.mass = 90;
                piece.addComponent<eng::BoxCollider>().size = {0.56f, 0.56f, 3.0f};
                local = {0.62f * static_cast<float>(i % 3) - 0.62f, bed.topCentre.y + 0.29f + 0.58f * static_cast<float>(i / 3),
                         0};
                mesh = "log";
                mat = p.log;
            }
            piece.transform().setLocalPosition(local);
            // The meshes rest on their origin, the colliders are centred on the piece: each mesh is set down
            // to its collider's underside and sized to it (the log, modelled along x, turned along the bed).
            eng::Transform& drawn = visual(s, &piece, "Mesh", mesh, mat).transform();
            if (f.cargo == CargoKind::Crates) {
                drawn.setLocalPosition({0, -0.45f, 0});
                drawn.setLocalScale({0.9f, 0.9f, 0.9f});  // the 1 m crate to its 0.9 m box
            } else if (f.cargo == CargoKind::Barrels) {
                drawn.setLocalPosition({0, -0.5f, 0});
                drawn.setLocalScale({1, 1.0f / 1.1f, 1});  // the 1.1 m barrel to its 1 m cylinder
            } else {
                drawn.setLocalPosition({0, -0.28f, 0});
                drawn.setLocalRotation(eng::Quat::euler(0, 90, 0));
                drawn.setLocalScale({1, 0.875f, 0.875f});  // the 0.32 m radius to its 0.56 m square
            }
        }
    }
}

// 0 builds all levels; any other value builds only the level with that number.
int g_onlyLevel = 0;

}  // namespace

// Takes effect at the next buildGameplayWorld, so call it before the scene is built. The number is
// not checked: one that matches no level leaves all of them empty.
void setOnlyLevelBuilt(int n) { g_onlyLevel = n; }

TruckFit truckFit(int look) {
    using eng::phys::BoxShape;
    using eng::phys::Pose;
    // Boxes from their lowest to their highest corner, in the truck's frame (the drawn body sits 7 cm
    // lower than its model, see buildGameplayWorld). Each keeps a little inside the drawn panels it
    // stands for: the two rails under the bed (open between them, as drawn), the deck, the deck, the cab, and the yellow truck's narrow bonnet and
    // the blue one's raked nose each as a box of its own.
    auto box = [](Vec3 lo, Vec3 hi) {
        return eng::phys::ShapeDef{BoxShape{(hi - lo) * 0.5f}, Pose{(lo + hi) * 0.5f, eng::Quat::identity()}};
    };
    struct Look {
        float bedFront;
        std::vector<std::pair<Vec3, Vec3>> cab;
        std::vector<std::string> cabNames;
    };
    const Look looks[] = {
        {1.2f, {{{-1.14f, 0.92f, 1.32f}, {1.14f, 2.75f, 3.18f}}}, {"cab"}},
        {0.25f,
         {{{-1.08f, 0.92f, 0.47f}, {1.08f, 2.7f, 1.73f}}, {{-0.74f, 0.9f, 1.86f}, {0.74f, 1.7f, 3.2f}}},
         {"cab", "bonnet"}},
        {1.0f,
         {{{-1.12f, 0.92f, 1.12f}, {1.12f, 2.6f, 2.78f}}, {{-1.15f, 0.92f, 2.78f}, {1.15f, 1.6f, 3.02f}}},
         {"cab", "nose"}},
    };
    const Look& l = looks[std::clamp(look, 0, 2)];
    const float bedBack = -3.33f, bedTop = 1.25f;
    TruckFit fit;
    fit.shapes = {box({0.44f, 0.62f, bedBack}, {0.66f, 0.76f, 3.1f}), box({-0.66f, 0.62f, bedBack}, {-0.44f, 0.76f, 3.1f}),
                  box({-1.18f, 1.05f, bedBack}, {1.18f, bedTop, l.bedFront})};
    fit.names = {"left rail", "right rail", "bed"};
    for (std::size_t i = 0; i < l.cab.size(); ++i) {
        fit.shapes.push_back(box(l.cab[i].first, l.cab[i].second));
        fit.names.push_back(l.cabNames[i]);
    }
    fit.bed = {{0, bedTop, (l.bedFront + bedBack) * 0.5f}, 1.18f, (l.bedFront - bedBack) * 0.5f};
    return fit;
}

void TruckBodyFit::onEnable() {
    vehicle::TruckController* t = truck.get();
    if (t == nullptr) return;
    t->useBody(fit.shapes, fit.names, fit.bed);
    const long n = std::min<long>(cargoSets.length(), static_cast<long>(cargoAlong.size()));
    for (long i = 0; i < n; ++i)
        if (eng::GameObject* set = cargoSets.get(i))
            set->transform().setLocalPosition({0, 0, cargoAlong[static_cast<std::size_t>(i)]});
}

void CameraFollow::update() {
    eng::GameObject& t = *target;
    const Vec3 tp = t.transform().position();
    const Vec3 f = t.transform().forward();
    eng::Transform& me = transform();
    const float k = std::clamp(ease * app().time().unscaledDeltaTime * 60.0f, 0.0f, 1.0f);
    const Vec3 pos = eng::lerp(me.position(), tp, k);
    auto wrap = [](float d) {
        while (d > 180) d -= 360;
        while (d < -180) d += 360;
        return d;
    };
    const float want = std::atan2(f.x, f.z) * eng::kRadToDeg;
    const float have = me.rotation().eulerAngles().y;
    const float rig = have + wrap(want - have) * k;
    me.setPose(pos, eng::Quat::euler(0, rig, 0));

    eng::GameObject* cam = chase.get();
    if (cam == nullptr) return;
    // The road's heading beside the truck: the level's road, the free-drive road before any level.
    const int n = MainMenu::levelNo;
    const roads::Route& route = n >= 1 && n <= kLevelCount ? level(n).route : freeDriveRoute();
    float turn = 0;
    if (!route.empty()) {
        along_ = route.closestDistance(tp, along_, 40);
        const roads::Frame rf = route.at(along_);
        const float road = std::atan2(rf.tangent.x, rf.tangent.z) * eng::kRadToDeg;
        const float against = wrap(want - road);
        const float off = std::fabs(roads::Route::offsetOf(tp, rf));
        // Along the road: mostly the road's heading. Across it, turned round, or far from it: the truck's.
        const float across = std::clamp((std::fabs(against) - 50) / 40, 0.0f, 1.0f);
        const float away = std::clamp((off - 12) / 8, 0.0f, 1.0f);
        const float share = truckShare + (1 - truckShare) * std::max(across, away);
        turn = wrap(road + against * share - rig);
    }
    chaseTurn_ += wrap(turn - chaseTurn_) * k;
    const eng::Quat q = eng::Quat::euler(0, chaseTurn_, 0);
    cam->transform().setLocalPose(q * chaseAt, q * eng::Quat::euler(chasePitch, 0, 0));
}

GameplayWorld buildGameplayWorld(eng::Scene& s) {
    loadLevels();
    GameplayWorld w;
    const Assets& a = assets();
    Palette p;
    p.road = a.material("road.asphalt.bare");
    p.markings = a.material("white", eng::Color::white(), eng::Shading::Unlit);
    p.structure = a.material("rock", eng::Color::rgb(0xb8b0a4));
    p.coin = a.material("white", eng::Color::rgb(0xffc933), eng::Shading::Emissive);
    p.arch = a.material("white", eng::Color::rgb(0x2fd4ff), eng::Shading::Emissive);
    p.timer = a.material("white", eng::Color::rgb(0x7cff6b), eng::Shading::Emissive);
    p.mine = a.material("white", eng::Color::rgb(0xe8322a));
    p.stone = a.material("rock", eng::Color::rgb(0x9a8a78));
    p.gate = a.material("white", eng::Color::rgb(0xf2f2f2));
    p.water = a.material("water", eng::Color::rgb(0x3fb8c8, 0.5f), eng::Shading::Transparent);
    p.finish = a.material("white", eng::Color::rgb(0x36e07a, 0.45f), eng::Shading::Transparent);
    p.crate = a.material("white", eng::Color::rgb(0xc98a4b));
    p.barrel = a.material("white", eng::Color::rgb(0x2f6fd6));
    p.log = a.material("bark");
    p.tree = a.material("tree.grassy");
    w.treeMaterial = p.tree;

    // The shared environment: terrain, trees, the free-drive road.
    w.environ = &s.create("environ");
    auto& terrainObj = s.create("Terrain", w.environ);
    auto data = std::make_shared<eng::TerrainData>();
    data->resolution = 96;
    data->size = {kMaxX - kMinX, 40, kMaxZ - kMinZ};
    static const RoadDistance roadDistance = [] {
        std::vector<const roads::Route*> routes{&freeDriveRoute()};
        for (int n = 1; n <= kLevelCount; ++n) routes.push_back(&level(n).route);
        return RoadDistance(routes);
    }();
    data->heights.resize(static_cast<std::size_t>(data->resolution) * data->resolution);
    for (int j = 0; j < data->resolution; ++j)
        for (int i = 0; i < data->resolution; ++i) {
            const float x = kMinX + data->size.x * static_cast<float>(i) / (data->resolution - 1);
            const float z = kMinZ + data->size.z * static_cast<float>(j) / (data->resolution - 1);
            // Flat where the roads run, rising into low hills away from them.
            const float d = roadDistance(x, z);
            const float rise = std::clamp((d - 40) / 160, 0.0f, 1.0f);
            const float hills = 6 + 5 * std::sin(x * 0.013f) * std::cos(z * 0.011f) + 3 * std::sin(x * 0.031f + z * 0.027f);
            data->heights[static_cast<std::size_t>(j) * data->resolution + i] = -0.05f + rise * rise * hills;
        }
    w.terrain = &terrainObj.addComponent<eng::Terrain>();
    w.terrain->terrainData = data;
    terrainObj.transform().setPosition({kMinX, 0, kMinZ});
    // The ground the truck and the cargo land on: flat at 0 under the roads.
    auto& ground = s.create("GroundBody", w.environ);
    ground.transform().setPosition({(kMinX + kMaxX) * 0.5f, -0.5f, (kMinZ + kMaxZ) * 0.5f});
    ground.addComponent<eng::BoxCollider>().size = {kMaxX - kMinX, 1, kMaxZ - kMinZ};
    w.groundBodies.push_back(&ground);

    w.snow = {a.texture("snow"), a.texture("ice"), a.texture("snow"), a.texture("rock")};
    w.grassy = {a.texture("grass"), a.texture("sand"), a.texture("grass"), a.texture("rock")};
    w.desert = {a.texture("sand"), a.texture("rock"), a.texture("sand"), a.texture("rock")};
    w.meadow = {a.texture("grass"), a.texture("grass"), a.texture("sand"), a.texture("rock")};
    w.dunes = {a.texture("sand"), a.texture("sand"), a.texture("rock"), a.texture("rock")};
    std::vector<eng::TerrainLayer> layers(4);
    for (std::size_t i = 0; i < 4; ++i) layers[i].diffuseTexture = w.grassy[i];
    data->setTerrainLayers(layers);

    {
        roads::RoadDesign design;
        design.width = kFreeDriveWidth;
        design.material = p.road;
        design.markings = p.markings;
        design.edgeLineInset = edgeLineInset(kFreeDriveWidth);
        design.structure = p.structure;
        auto& free = s.create("FreeDriveRoad", w.environ);
        const auto built = roads::buildRoad(s, free, freeDriveRoute(), design);
        w.roads.insert(w.roads.end(), built.roads.begin(), built.roads.end());
        w.groundBodies.insert(w.groundBodies.end(), built.roads.begin(), built.roads.end());
    }

    // Trees: one shared material, kept clear of every road.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(kMinX + 20, kMaxX - 20), uz(kMinZ + 20, kMaxZ - 20), turn(0, 360),
        size(0.8f, 1.4f);
    const char* kinds[] = {"tree.pine", "tree.broadleaf", "tree.acacia"};
    auto& trees = s.create("Trees", w.environ);
    for (int placed = 0, tries = 0; placed < 260 && tries < 5000; ++tries) {
        const float x = ux(rng), z = uz(rng);
        if (roadDistance(x, z) < 22) continue;  // clear of the road's edge, with the grid's margin
        auto& t = visual(s, &trees, "Tree", kinds[placed % 3], p.tree);
        t.transform().setPose({x, data->heightAt(x - kMinX, z - kMinZ), z}, eng::Quat::euler(0, turn(rng), 0));
        const float k = size(rng);
        t.transform().setLocalScale({k, k, k});
        ++placed;
    }

    // The ten levels, hidden; the level set-up shows the chosen one.
    for (int n = 1; n <= kLevelCount; ++n) {
        auto& root = s.create("Level" + std::to_string(n));
        if (g_onlyLevel == 0 || g_onlyLevel == n) {
            buildLevel(s, w, root, level(n), p);
        } else {
            // An empty level still has its start and its (idle) gate animator, as the scripts expect.
            auto& marker = s.create("SpawnPoint", &root);
            marker.transform().setPose(level(n).route.at(level(n).spawn).position, eng::Quat{});
            w.spawnPoints.push_back(&marker);
            auto& anim = s.create("GateBarriers", &root).addComponent<eng::Animator>();
            anim.setEnabled(false);
            w.gateAnimators.push_back(&anim);
        }
        root.setActive(false);
        w.levels.push_back(&root);
    }

    // The truck, at the free-drive start; a level moves it to its own start.
    w.truck = &s.create("Truck");
    const roads::Frame start = freeDriveRoute().at(10);
    w.truck->transform().setPose(start.position + Vec3{0, 0.05f, 0}, heading(start.tangent));
    auto& controller = w.truck->addComponent<vehicle::TruckController>();
    {
        // Built on the first body's fit; the body shown decides from then on.
        const TruckFit first = truckFit(0);
        controller.design.shapes = first.shapes;
        controller.design.shapeNames = first.names;
        controller.design.bed = first.bed;
    }
    const char* looks[] = {"truck.red", "truck.yellow", "truck.blue"};
    eng::GameObject** bodies[] = {&w.body1, &w.body2, &w.body3};
    for (int i = 0; i < 3; ++i) {
        auto& body = s.create("Body" + std::to_string(i + 1), w.truck);
        // The drawn bed sits a little above the driven one.
        body.transform().setLocalPosition({0, controller.design.bed.topCentre.y - 1.32f, 0});
        auto& shell = body.addComponent<eng::MeshRenderer>();
        shell.mesh = a.mesh(looks[i]);
        shell.setSharedMaterial(a.material("white"));
        body.setActive(i == 0);
        *bodies[i] = &body;
    }
    buildCargo(s, w, controller.design, p);
    for (int i = 0; i < 3; ++i) {
        auto& fit = (*bodies[i])->addComponent<TruckBodyFit>();
        fit.truck = &controller;
        fit.fit = truckFit(i);
        for (int n = 1; n <= kLevelCount; ++n) {
            fit.cargoSets.push_back(w.cargoSets[static_cast<std::size_t>(n - 1)]);
            fit.cargoAlong.push_back(cargoAlongOn(fit.fit.bed, level(n).cargo));
        }
    }
    w.fire = &s.create("FireObj", w.truck);
    w.fire->transform().setLocalPosition({0, 1.5f, 0});
    w.fire->addComponent<eng::FireEffect>().size = 4;
    w.fire->setActive(false);

    // The camera rig and its three cameras: chase, bumper, overview. Cameras look along their +z.
    w.cameraRig = &s.create("CameraRig");
    w.cameraRig->transform().setPose(w.truck->transform().position(), w.truck->transform().rotation());
    auto& follow = w.cameraRig->addComponent<CameraFollow>();
    follow.target = w.truck;
    struct Cam {
        const char* name;
        Vec3 at;
        float pitch;
        float fov;
    };
    const Cam cams[] = {{"ChaseCamera", {0, 4.6f, -10.5f}, 14, 60}, {"BumperCamera", {0, 2.2f, 3.6f}, 4, 70},
                        {"OverviewCamera", {0, 26, -20}, 48, 55}};
    for (const Cam& c : cams) {
        auto& cam = s.create(c.name, w.cameraRig);
        cam.transform().setLocalPose(c.at, eng::Quat::euler(c.pitch, 0, 0));
        cam.addComponent<eng::Camera>().fieldOfView = c.fov;
        cam.setActive(w.cameras.empty());
        if (w.cameras.empty()) {
            follow.chase = &cam;
            follow.chaseAt = c.at;
            follow.chasePitch = c.pitch;
        }
        w.cameras.push_back(&cam);
    }
    return w;
}

}  // namespace content
