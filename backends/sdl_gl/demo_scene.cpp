/*
 * Draws a self-contained driving scene and measures how long its frames take. The DemoScene
 * constructor uploads the assets, measures the road and places the still scenery once; build then
 * fills a draw list from a time value alone, with the truck, camera, pickups, water and interface
 * all following from it. pose, which turns a distance along the road into a point and direction,
 * underlies nearly all placement. renderDemoScene opens the window, runs the frames at fixed time
 * steps and collects timings and an optional screenshot.
 */
#include "backends/sdl_gl/demo_scene.hpp"

#include "backends/sdl_gl/gl.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>

#include "backends/sdl_gl/window.hpp"

namespace sdlgl {

using eng::Quat;
using eng::Vec2;
using eng::Vec3;

namespace {

constexpr double kTruckSpeed = 9.0;  // metres a second
// The truck's distance along the road at time zero. Parked trucks, checkpoint, fire, crates,
// barrels and pickups are placed relative to it, so changing it moves them together.
constexpr double kStartDistance = 40.0;

// A small deterministic generator for placing scenery.
struct Lcg {
    std::uint64_t s;
    float unit() {
        // Overflow is intended: the sequence works modulo 2^64.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 24 bits divided by 2^24 fit a float exactly, so the result runs from 0 to just
        // under 1.
        return static_cast<float>(s >> 40) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * unit(); }
};

Colour rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

}  // namespace

// Everything uploaded or computed once. After the constructor it is read without being changed,
// which is why build can be const.
struct DemoScene::Impl {
    // Must outlive the scene, whose destructor releases handles through it.
    Renderer& r;
    // These two lists decide what is released; the named handles below are copies of their
    // entries.
    std::vector<MeshHandle> meshes;
    std::vector<TextureHandle> textures;
    MeshHandle terrain, road, water, sky, trucks[3], wheel, coin, checkpoint, stone, crate, barrel, mine, timer, log;
    std::vector<MeshHandle> trees;
    TextureHandle splat, layers[4], roadTex, waterTex, treeTex, card, button, circle, lock, spinner;
    std::array<Vec2, 4> tileSizes;
    std::array<float, 4> smoothness;
    // In the truck's own space. Odd indices are the wheels that get turned round.
    std::array<Vec3, 4> wheelPositions;
    int cardBorder = 0, buttonBorder = 0;
    std::vector<Vec3> path;
    std::vector<double> along;  // distance along the path at each point
    std::function<float(float, float)> ground;
    std::vector<MeshDraw> scenery;  // trees, parked trucks, props: everything that stands still
    std::vector<BlobShadow> sceneryShadows;
    Vec3 firePosition;
    bool hasFire = false;

    explicit Impl(Renderer& renderer) : r(renderer) {}

    // An empty asset gives an empty handle, which the drawing code tests before use. Accepted
    // uploads are recorded here, so going around this helper would leave a handle unreleased.
    MeshHandle upload(const eng::MeshData& m) {
        if (m.vertices.empty()) return {};
        const MeshHandle h = r.uploadMesh(m);
        if (h) meshes.push_back(h);
        return h;
    }
    TextureHandle upload(const eng::ImageData& img, const TextureOptions& o = {}) {
        if (img.empty()) return {};
        const TextureHandle h = r.uploadTexture(img, o);
        if (h) textures.push_back(h);
        return h;
    }

    // Total road length, the last running sum; 0 without a path.
    double length() const { return along.empty() ? 0 : along.back(); }

    // Point and direction of travel at distance s along the road (clamped to its ends).
    void pose(double s, Vec3& at, Vec3& dir) const {
        // With fewer than two points the road is a straight line along +z, not clamped, with the
        // start at the origin: s = 49 gives z = 9.
        if (path.size() < 2) {
            at = {0, 0, static_cast<float>(s - kStartDistance)};
            dir = {0, 0, 1};
            return;
        }
        s = std::clamp(s, 0.0, length());
        // Finds the first point beyond s, so the segment runs from i - 1 to i. With along = 0, 10,
        // 25 and s = 12, i is 2 and t is 2 / 15.
        std::size_t i = static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), s) - along.begin());
        // At the very end no point lies beyond s; the clamp then picks the last segment. It also
        // keeps i - 1 valid.
        i = std::clamp<std::size_t>(i, 1, path.size() - 1);
        const double seg = along[i] - along[i - 1];
        // Two equal path points make a segment of length zero, which must not be divided by.
        const float t = seg > 0 ? static_cast<float>((s - along[i - 1]) / seg) : 0.0f;
        at = eng::lerp(path[i - 1], path[i], t);
        // The direction is constant within a segment and jumps at path points; build smooths that
        // for the moving truck.
        dir = (path[i] - path[i - 1]).normalized();
    }
    float heightAt(float x, float z) const { return ground ? ground(x, z) : 0.0f; }

    static Quat facing(const Vec3& dir, bool pitch) {
        // Yaw is measured from +z towards +x: a direction of +z gives 0 and +x gives 90.
        const float yaw = std::atan2(dir.x, dir.z) * eng::kRadToDeg;
        // A climbing direction gives a negative angle about x. The clamp keeps a component rounded
        // slightly past 1 from turning asin into NaN.
        const float p = pitch ? -std::asin(std::clamp(dir.y, -1.0f, 1.0f)) * eng::kRadToDeg : 0.0f;
        // The right-hand factor applies first: pitch about the model's own x axis, then yaw about
        // the vertical.
        return Quat::axisAngle({0, 1, 0}, yaw) * Quat::axisAngle({1, 0, 0}, p);
    }

    MeshDraw thing(MeshHandle m, const Vec3& at, const Quat& rot, float scale = 1, TextureHandle tex = {}) const {
        MeshDraw d;
        d.mesh = m;
        d.model = Mat4::trs(at, rot, {scale, scale, scale});
        d.texture = tex;
        return d;
    }

    // A point beside the road: `side` metres to the left (+) or right (-) of the centre line at s.
    Vec3 beside(double s, float side) const {
        Vec3 at, dir;
        pose(s, at, dir);
        // Up cross forward: for a road along +z this is +x. It stays horizontal on slopes, so side
        // is a distance on the map.
        const Vec3 left = Vec3{0, 1, 0}.cross(dir).normalized();
        Vec3 p = at + left * side;
        // Near the centre line the height comes from the road, raised 5 cm; farther out it comes
        // from the ground. The mine at -2.6 thus sits on the road and the parked trucks at -7.5 on
        // the terrain.
        p.y = std::fabs(side) < 4.5f ? at.y + 0.05f : heightAt(p.x, p.z);
        return p;
    }

    void placeScenery();
    void addTruck(DrawList& out, int look, const Vec3& at, const Quat& rot, float wheelTurn) const;
    void buildUi(double t, DrawList& out) const;
};

DemoScene::DemoScene(Renderer& renderer, const DemoAssets& a) : impl_(std::make_unique<Impl>(renderer)) {
    Impl& d = *impl_;
    d.terrain = d.upload(a.terrain);
    d.road = d.upload(a.road);
    d.water = d.upload(a.water);
    d.sky = d.upload(a.skyDome);
    for (int i = 0; i < 3; ++i) d.trucks[i] = d.upload(a.trucks[static_cast<std::size_t>(i)]);
    d.wheel = d.upload(a.wheel);
    // Trees that were empty or refused are dropped, so placeScenery can pick any index in the
    // list.
    for (const eng::MeshData& t : a.trees)
        if (MeshHandle h = d.upload(t)) d.trees.push_back(h);
    d.coin = d.upload(a.coin);
    d.checkpoint = d.upload(a.checkpoint);
    d.stone = d.upload(a.stone);
    d.crate = d.upload(a.crate);
    d.barrel = d.upload(a.barrel);
    d.mine = d.upload(a.mine);
    d.timer = d.upload(a.timer);
    d.log = d.upload(a.log);
    // The splat covers the terrain once, so repeating would blend its edge with the opposite one.
    TextureOptions clampNoMip;
    clampNoMip.repeat = false;
    clampNoMip.mipmaps = false;
    d.splat = d.upload(a.splat, clampNoMip);
    for (int i = 0; i < 4; ++i) d.layers[i] = d.upload(a.terrainLayers[static_cast<std::size_t>(i)]);
    d.roadTex = d.upload(a.roadTexture);
    d.waterTex = d.upload(a.waterTexture);
    d.treeTex = d.upload(a.treeTexture);
    TextureOptions ui;
    ui.repeat = false;
    d.card = d.upload(a.card, ui);
    d.button = d.upload(a.button, ui);
    d.circle = d.upload(a.circle, ui);
    d.lock = d.upload(a.lock, ui);
    d.spinner = d.upload(a.spinner, ui);
    d.cardBorder = a.cardBorder;
    d.buttonBorder = a.buttonBorder;
    d.tileSizes = a.tileSizes;
    d.smoothness = a.layerSmoothness;
    d.wheelPositions = a.wheelPositions;
    d.ground = a.groundHeight;
    d.path = a.roadPath;
    d.along.assign(d.path.size(), 0.0);
    // Running sum of segment lengths: points 10 and then 15 apart give 0, 10, 25. It never
    // decreases, which the binary search in pose needs.
    for (std::size_t i = 1; i < d.path.size(); ++i) d.along[i] = d.along[i - 1] + (d.path[i] - d.path[i - 1]).length();
    // Comes last because it reads the uploaded handles, wheel positions, ground function and road
    // lengths set above.
    d.placeScenery();
}

// Needs the renderer and its graphics context still alive.
DemoScene::~DemoScene() {
    for (MeshHandle h : impl_->meshes) impl_->r.releaseMesh(h);
    for (TextureHandle h : impl_->textures) impl_->r.releaseTexture(h);
}

void DemoScene::Impl::placeScenery() {
    // A fixed seed with one generator shared by trees and then stones: one draw more or less early
    // on moves everything placed after it.
    Lcg rng{12345};
    const float water = -1.2f;
    // Trees along both sides, away from the road and out of the lake.
    if (!trees.empty()) {
        for (int i = 0; i < 110; ++i) {
            // The lower limit of 1 keeps a usable range when there is no path.
            const double s = rng.range(0, static_cast<float>(std::max(length(), 1.0)));
            const float side = (rng.unit() < 0.5f ? -1.0f : 1.0f) * rng.range(10, 60);
            const Vec3 p = beside(s, side);
            // Ground below -0.4 is left bare, which keeps trees 0.8 above the water level.
            if (p.y < water + 0.8f) {
                // The discarded number is part of the sequence; without it, whatever follows a
                // rejected spot would land elsewhere.
                rng.unit();
                continue;
            }
            // The product can round up to the list's size in float; the remainder keeps the index
            // inside it.
            const MeshHandle m = trees[static_cast<std::size_t>(rng.unit() * static_cast<float>(trees.size())) % trees.size()];
            // Lowered by 10 cm so that the foot does not hang in the air on a slope.
            scenery.push_back(thing(m, p + Vec3{0, -0.1f, 0}, Quat::axisAngle({0, 1, 0}, rng.range(0, 360)), rng.range(0.8f, 1.35f), treeTex));
        }
    }
    const double s0 = kStartDistance;
    Vec3 at, dir;
    // The other two trucks, parked on the verge ahead.
    for (int look = 1; look < 3; ++look) {
        if (!trucks[look]) continue;
        // Gives 85 m for the first parked truck and 96 m for the second.
        const double s = s0 + 34 + 11 * look;
        pose(s, at, dir);
        (void)at;
        const Vec3 p = beside(s, -7.5f);
        // A few degrees off the road's direction, one each way. The yaw alone is used, so the body
        // stays level on a climbing road.
        const Quat rot = facing(dir, false) * Quat::axisAngle({0, 1, 0}, look == 1 ? -12.0f : 10.0f);
        MeshDraw body = thing(trucks[look], p, rot);
        scenery.push_back(body);
        if (wheel) {
            for (int w = 0; w < 4; ++w) {
                const Quat wr = rot * (w % 2 ? Quat::axisAngle({0, 1, 0}, 180) : Quat{});
                // The wheel offset is rotated with the body before being added, so the wheels stay
                // in place whatever way the truck faces.
                scenery.push_back(thing(wheel, p + rot * wheelPositions[static_cast<std::size_t>(w)], wr));
            }
        }
        // The last vector is the body's forward axis after rotation, which lays the shadow along
        // the truck.
        sceneryShadows.push_back({p, {1.9f, 4.4f}, 0.5f, {0, 1, 0}, rot * Vec3{0, 0, 1}});
    }
    // A checkpoint arch across the road.
    if (checkpoint) {
        pose(s0 + 95, at, dir);
        scenery.push_back(thing(checkpoint, at, facing(dir, false)));
    }
    // A bonfire of logs and barrels and crates beside it.
    firePosition = beside(s0 + 48, 9.0f);
    hasFire = true;
    if (log) {
        // Two half-size logs at 30 and 120 degrees, crossing at right angles on one spot.
        scenery.push_back(thing(log, firePosition + Vec3{0, 0, 0}, Quat::axisAngle({0, 1, 0}, 30), 0.5f));
        scenery.push_back(thing(log, firePosition + Vec3{0, 0, 0}, Quat::axisAngle({0, 1, 0}, 120), 0.5f));
        scenery.push_back(thing(log, beside(s0 + 53, 11.0f), Quat::axisAngle({0, 1, 0}, 80)));
    }
    if (crate) {
        const Vec3 c = beside(s0 + 44, 12.0f);
        scenery.push_back(thing(crate, c, Quat::axisAngle({0, 1, 0}, 20)));
        scenery.push_back(thing(crate, c + Vec3{1.2f, 0, 0.3f}, Quat::axisAngle({0, 1, 0}, 5)));
        // Stacked: one unit up and halfway along x between the two crates below.
        scenery.push_back(thing(crate, c + Vec3{0.6f, 1.0f, 0.1f}, Quat::axisAngle({0, 1, 0}, 40)));
    }
    if (barrel) {
        // Spaced 1.1 m along the road, with the middle one 0.8 m farther out.
        for (int i = 0; i < 3; ++i)
            scenery.push_back(thing(barrel, beside(s0 + 40 + i * 1.1, 10.5f + static_cast<float>(i % 2) * 0.8f), Quat{}));
    }
    if (stone) {
        for (int i = 0; i < 40; ++i) {
            const double s = rng.range(0, static_cast<float>(std::max(length(), 1.0)));
            const float side = (rng.unit() < 0.5f ? -1.0f : 1.0f) * rng.range(6.5f, 30);
            const Vec3 p = beside(s, side);
            scenery.push_back(thing(stone, p + Vec3{0, -0.15f, 0}, Quat::axisAngle({0, 1, 0}, rng.range(0, 360)), rng.range(0.6f, 1.8f)));
            scenery.back().cullDistance = 120;  // small: lost in the distance anyway
        }
    }
}

// Adds the body and four wheels for one frame. Without a body nothing is drawn; without a wheel
// mesh the body stands alone.
void DemoScene::Impl::addTruck(DrawList& out, int look, const Vec3& at, const Quat& rot, float wheelTurn) const {
    if (!trucks[look]) return;
    out.opaque.push_back(thing(trucks[look], at, rot));
    if (!wheel) return;
    for (int w = 0; w < 4; ++w) {
        // Right-hand wheels are the same wheel turned round, hub outwards.
        const Quat spin = Quat::axisAngle({1, 0, 0}, w % 2 ? -wheelTurn : wheelTurn);
        const Quat wr = rot * (w % 2 ? Quat::axisAngle({0, 1, 0}, 180) : Quat{}) * spin;
        out.opaque.push_back(thing(wheel, at + rot * wheelPositions[static_cast<std::size_t>(w)], wr));
    }
}

// buildUi draws the bar from this same rectangle, so the two cannot drift apart. It is centred on
// x = 640, like the countdown panel above it.
UiRect DemoScene::fillingBarRect() { return {440, 104, 400, 20}; }

// Appends the interface for time t. Panels are pushed before the text and icons that lie on them,
// so the order of these blocks matters.
void DemoScene::Impl::buildUi(double t, DrawList& out) const {
    auto& ui = out.ui;
    const Colour cardColour = rgba(0.08f, 0.11f, 0.17f, 0.72f);
    auto text = [&](std::string s, UiRect r, float size, TextAlign a, FontFace f = FontFace::Bold, Colour c = rgba(1, 1, 1)) {
        UiText x;
        x.text = std::move(s);
        x.rect = r;
        x.size = size;
        x.align = a;
        x.valign = TextVAlign::Middle;
        x.face = f;
        x.colour = c;
        x.shadowColour = rgba(0, 0, 0, 0.35f);
        x.shadowOffset = {0, 2};
        ui.push_back(x);
    };
    auto image = [&](TextureHandle tex, UiRect r, Colour c, float border = 0) {
        UiImage i;
        i.texture = tex;
        i.rect = r;
        i.colour = c;
        i.sliceBorder = border;
        ui.push_back(i);
    };
    auto button = [&](UiRect r, Colour c, const std::string& label, float size) {
        // The qualifier is needed: inside this lambda the plain name means the lambda, not the
        // texture handle.
        if (this->button)
            image(this->button, r, c, static_cast<float>(buttonBorder));
        else
            ui.push_back(UiPanel{r, c, 24});
        // The label is raised 3 units from the button's middle.
        text(label, UiRect{r.x, r.y - 3, r.w, r.h}, size, TextAlign::Centre);
    };
    // Counters, top left: coins with a radial "combo" ring round the coin.
    ui.push_back(UiPanel{{20, 18, 250, 76}, cardColour, 22});
    {
        UiImage ring;
        ring.texture = circle;
        ring.rect = {30, 26, 60, 60};
        ring.colour = rgba(1, 1, 1, 0.25f);
        ui.push_back(ring);
        // The pushed ring was a copy, so the same object is recoloured and pushed again as the
        // partial ring on top of the faint full one.
        ring.colour = rgba(1.0f, 0.8f, 0.15f, 1);
        ring.fill = FillMethod::Radial360;
        ring.fillOrigin = 2;
        // The fraction alone is kept, so the ring fills and restarts about every 2.9 seconds; at t
        // = 2 it is 0.7.
        ring.fillAmount = static_cast<float>(std::fmod(t * 0.35, 1.0));
        ui.push_back(ring);
        UiImage coinFace;
        coinFace.texture = circle;
        coinFace.rect = {38, 34, 44, 44};
        coinFace.colour = rgba(1.0f, 0.84f, 0.2f);
        ui.push_back(coinFace);
        text("$", UiRect{38, 34, 44, 44}, 28, TextAlign::Centre, FontFace::Bold, rgba(0.75f, 0.45f, 0.02f));
    }
    const int coins = 7 + static_cast<int>(t * 1.5);
    text(std::to_string(coins) + " / 20", UiRect{102, 18, 160, 76}, 36, TextAlign::Left);
    // The countdown, top centre, and the filling bar under it.
    ui.push_back(UiPanel{{540, 14, 200, 80}, cardColour, 24});
    // Whole seconds left of 105, held at zero: t = 45.5 leaves 60 and shows 01:00.
    const int left = std::max(0, 105 - static_cast<int>(t));
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", left / 60, left % 60);
    text(clock, UiRect{540, 14, 200, 80}, 48, TextAlign::Centre);
    const UiRect bar = fillingBarRect();
    // The backing reaches 4 units past the bar on every side. Its radius is half its height, 14,
    // which makes the ends round.
    ui.push_back(UiPanel{{bar.x - 4, bar.y - 4, bar.w + 8, bar.h + 8}, cardColour, (bar.h + 8) * 0.5f});
    {
        UiImage fill;
        fill.rect = bar;
        fill.texture = card;
        fill.sliceBorder = static_cast<float>(cardBorder);
        fill.sliceScale = 0.4f;
        fill.colour = rgba(0.3f, 0.9f, 0.35f);
        // Sliced images do not fill, so the bar is a rounded panel clipped by a fill image of plain colour.
        fill.sliceBorder = 0;
        fill.texture = {};
        fill.fill = FillMethod::Horizontal;
        // Starts at 0.15 and is full after 3.4 seconds.
        fill.fillAmount = static_cast<float>(std::clamp(0.15 + t * 0.25, 0.0, 1.0));
        ui.push_back(fill);
    }
    // Pause and camera, top right.
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the pause button, nearest the right edge; index 1 is the camera button to its
        // left.
        const UiRect r{i == 0 ? 1176.0f : 1076.0f, 18, 84, 84};
        image(circle, r, i == 0 ? rgba(1, 1, 1, 0.92f) : rgba(0.2f, 0.65f, 1.0f, 0.95f));
        if (i == 0) {
            // The two strokes cover 28 to 38 and 46 to 56 of the 84 units, so the pair is centred.
            ui.push_back(UiPanel{{r.x + 28, r.y + 24, 10, 36}, rgba(0.15f, 0.18f, 0.25f), 4});
            ui.push_back(UiPanel{{r.x + 46, r.y + 24, 10, 36}, rgba(0.15f, 0.18f, 0.25f), 4});
        } else {
            text("CAM", r, 24, TextAlign::Centre);
        }
    }
    // Steering, bottom left; pedals, bottom right.
    button({36, 584, 112, 112}, rgba(0.2f, 0.65f, 1.0f, 0.9f), "\xE2\x97\x80", 44);
    button({172, 584, 112, 112}, rgba(0.2f, 0.65f, 1.0f, 0.9f), "\xE2\x96\xB6", 44);
    button({996, 572, 120, 124}, rgba(0.95f, 0.3f, 0.25f, 0.92f), "BRAKE", 26);
    button({1136, 540, 120, 156}, rgba(0.25f, 0.8f, 0.35f, 0.95f), "GAS", 34);
    // A mission card on the left, with a button and a locked button.
    if (card)
        image(card, {24, 140, 340, 280}, cardColour, static_cast<float>(cardBorder));
    else
        ui.push_back(UiPanel{{24, 140, 340, 280}, cardColour, 24});
    text("Level 3 \xE2\x80\x94 Valley run", UiRect{44, 150, 300, 50}, 28, TextAlign::Left);
    {
        UiText body;
        body.text = "Deliver the crates to the farm before the sun goes down. Mind the mines, and keep the cargo on the bed!";
        body.rect = {44, 200, 300, 120};
        body.size = 21;
        body.wrap = true;
        body.colour = rgba(0.9f, 0.93f, 1.0f);
        ui.push_back(body);
    }
    button({44, 330, 140, 72}, rgba(1.0f, 0.72f, 0.1f), "START", 30);
    button({204, 330, 140, 72}, rgba(0.55f, 0.58f, 0.64f, 0.9f), "", 30);
    // Centred across the second button: 246 + 28 equals 204 + 70.
    if (lock) image(lock, {246, 336, 56, 56}, rgba(1, 1, 1, 0.95f));
    // A spinner in the card's corner.
    if (spinner) {
        UiImage s;
        s.texture = spinner;
        s.rect = {316, 152, 36, 36};
        s.colour = rgba(1, 1, 1, 0.9f);
        // One turn a second. Wrapping in double before the conversion keeps the angle precise at
        // large t.
        s.rotationDegrees = static_cast<float>(std::fmod(t * 360.0, 360.0));
        ui.push_back(s);
    }
}

// Repeats the distance formula and 5 cm lift that build uses for the truck; a change to one must
// be made in the other.
eng::Vec3 DemoScene::truckPosition(double seconds) const {
    Vec3 at, dir;
    impl_->pose(kStartDistance + seconds * kTruckSpeed, at, dir);
    return at + Vec3{0, 0.05f, 0};
}

// Rebuilds the whole list for time t without keeping state between calls, so frames can be asked
// for in any order and the same arguments give the same list.
void DemoScene::build(double t, int width, int height, DrawList& out) const {
    const Impl& d = *impl_;
    out.clear();
    out.draw3d = true;
    out.time = t;
    // The driving truck and the chase camera: behind and above, looking a little ahead.
    const double s = kStartDistance + t * kTruckSpeed;
    Vec3 at, dir;
    d.pose(s, at, dir);
    Vec3 ahead, aheadDir;
    d.pose(s + 4, ahead, aheadDir);
    // Blending with the direction 4 m ahead turns the truck into a bend before it reaches the path
    // point. At the road's end both poses are clamped to the same segment.
    const Vec3 heading = (dir + aheadDir).normalized();
    const Vec3 truckAt = at + Vec3{0, 0.05f, 0};
    const Quat truckRot = Impl::facing(heading, true);
    // The camera follows the heading without its vertical part, so it does not swing up and down
    // as the truck pitches.
    Vec3 flatHeading{heading.x, 0, heading.z};
    flatHeading = flatHeading.normalized();
    // 12.5 m behind and 6 m up, aimed at a point 7 m in front of the truck.
    const Vec3 eye = truckAt - flatHeading * 12.5f + Vec3{0, 6.0f, 0};
    const Vec3 look = truckAt + flatHeading * 7.0f + Vec3{0, 1.2f, 0};

    CameraView& cam = out.camera;
    // A drawable of zero height falls back to 16:9 instead of dividing by zero.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
    cam.view = Mat4::lookAt(eye, look);
    cam.projection = Mat4::perspective(55, aspect, 0.3f, 700);
    cam.position = eye;
    cam.skyTop = rgba(0.25f, 0.52f, 0.92f);
    cam.skyHorizon = rgba(0.72f, 0.85f, 0.97f);
    // Fog in the horizon's colour lets distant ground fade into the sky without an edge.
    cam.fogColour = cam.skyHorizon;
    cam.fogStart = 60;
    cam.fogEnd = 300;
    cam.sunDirection = Vec3{-0.45f, 0.78f, -0.42f};
    cam.sunColour = rgba(1.0f, 0.93f, 0.8f);
    cam.ambientSky = rgba(0.5f, 0.58f, 0.72f);
    cam.ambientGround = rgba(0.36f, 0.33f, 0.29f);
    out.sky.dome = d.sky;

    if (d.terrain) {
        TerrainDraw td;
        td.mesh = d.terrain;
        td.splat = d.splat;
        td.layerCount = 0;
        for (int i = 0; i < 4; ++i) {
            // Layers must be contiguous: if the third is missing, the count stays at 2 and the
            // fourth is not used either.
            if (!d.layers[i]) break;
            td.layers[static_cast<std::size_t>(i)] = {d.layers[i], d.tileSizes[static_cast<std::size_t>(i)], {0, 0},
                                                      d.smoothness[static_cast<std::size_t>(i)], 0};
            td.layerCount = i + 1;
        }
        out.terrains.push_back(td);
    }
    if (d.road) {
        MeshDraw road;
        road.mesh = d.road;
        road.texture = d.roadTex;
        road.smoothness = 0.15f;
        road.ground = true;
        out.opaque.push_back(road);
    }
    // Copied in each frame, because the list was cleared.
    out.opaque.insert(out.opaque.end(), d.scenery.begin(), d.scenery.end());
    // Distance over a wheel radius of 0.52 m gives radians, then degrees: 0.52 m of road turns the
    // wheels by about 57 degrees.
    d.addTruck(out, 0, truckAt, truckRot, static_cast<float>(s / 0.52 * eng::kRadToDeg));

    out.shadows.push_back({truckAt, {1.9f, 4.4f}, 0.75f, truckRot * Vec3{0, 1, 0}, truckRot * Vec3{0, 0, 1}});
    // The driving truck's shadow is already in the list, so the limit of 8 can only cost scenery
    // its shadows.
    for (const BlobShadow& b : d.sceneryShadows)
        if (out.shadows.size() < 8) out.shadows.push_back(b);

    // Pickups: coins over the road ahead, spinning; a timer; a glowing mine at the verge.
    const float spin = static_cast<float>(std::fmod(t * 200.0, 360.0));
    if (d.coin) {
        for (int i = 0; i < 6; ++i) {
            // Coins stand at 62, 68 and so on up to 92 m.
            const double cs = kStartDistance + 22 + i * 6.0;
            // A coin vanishes when the truck's origin is 1.5 m short of it; the first goes at
            // about t = 2.3.
            if (cs < s + 1.5) continue;  // collected
            Vec3 p, pd;
            d.pose(cs, p, pd);
            MeshDraw c = d.thing(d.coin, p + Vec3{0, 1.3f, 0}, Quat::axisAngle({0, 1, 0}, spin));
            c.smoothness = 0.8f;
            c.emissive = rgba(1.0f, 0.75f, 0.2f, 0.12f);
            out.opaque.push_back(c);
        }
    }
    if (d.timer) {
        Vec3 p, pd;
        d.pose(kStartDistance + 70, p, pd);
        MeshDraw c = d.thing(d.timer, p + Vec3{-2.0f, 1.4f, 0}, Quat::axisAngle({0, 1, 0}, spin * 0.6f));
        c.smoothness = 0.5f;
        out.opaque.push_back(c);
    }
    if (d.mine) {
        MeshDraw m = d.thing(d.mine, d.beside(kStartDistance + 60, -2.6f), Quat{});
        // Moves between 0 and 1 about once a second, which takes the glow's alpha from 0.15 to
        // 0.5.
        const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(t * 6.0));
        m.emissive = rgba(1.0f, 0.2f, 0.1f, 0.15f + 0.35f * pulse);
        out.opaque.push_back(m);
    }
    if (d.hasFire) out.fires.push_back({d.firePosition + Vec3{0, 0.2f, 0}, 0.7f, 2.4f, 1.0f, 0.3f});

    // Water with the moving texture of the water script: offset ping-pongs 0..15, tiling 3, alpha 0.5.
    if (d.water) {
        MeshDraw w;
        w.mesh = d.water;
        w.texture = d.waterTex;
        w.shading = Shading::Water;
        const double x = t * 0.7;
        // The remainder runs 0 to 200 and is folded into a triangle of 0 to 100 and back, then
        // scaled by 0.15. At t = 200, x is 140, the folded value 60 and the offset 9.
        double r = x - 200.0 * std::floor(x / 200.0);
        // Guards against rounding in the remainder.
        r = std::clamp(r, 0.0, 200.0);
        const float o = static_cast<float>((100.0 - std::fabs(r - 100.0)) * 0.15);
        w.uvOffset = {o, o};
        w.uvScale = {3, 3};
        w.tint = rgba(1, 1, 1, 0.5f);
        out.transparent.push_back(w);
    }
    d.buildUi(t, out);
}

// Any early return leaves rep.ok false, with what was gathered so far still in the report.
DemoReport renderDemoScene(const DemoAssets& assets, const DemoOptions& o) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    DemoReport rep;
    // The fonts bake on a thread of their own while the window and its context open.
    std::future<std::unique_ptr<FontAtlas>> fonts = std::async(std::launch::async, [files = o.renderer.fonts] {
        std::string ignored;  // a failure is baked again, and reported, by Renderer::create
        return FontAtlas::bake(files, ignored);
    });
    WindowOptions wo;
    wo.title = "Haulroad showcase";
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = o.hidden;
    wo.vsync = o.vsync;
    wo.msaaSamples = o.msaaSamples;
    wo.videoDriver = o.videoDriver;
    std::unique_ptr<Window> window = Window::open(wo, rep.error);
    // Returning here still waits for the font thread, since a future from std::async blocks in its
    // destructor.
    if (!window) return rep;
    rep.context = window->description();
    // get waits for the baking to finish, so time saved by the thread is what overlapped with
    // opening the window.
    std::unique_ptr<Renderer> renderer = Renderer::create(window->isGles(), o.renderer, fonts.get(), rep.error);
    if (!renderer) return rep;
    // Declared outside the block because the file is written after the scene is gone.
    eng::ImageData shot;
    {
        // The scene lives in a block of its own so that its uploads are released while the
        // renderer and window still exist.
        DemoScene scene(*renderer, assets);
        DrawList list;
        // At least one frame is drawn, whatever the option says.
        const int frames = std::max(o.frames, 1);
        for (int i = 0; i < frames; ++i) {
            const auto f0 = Clock::now();
            window->pumpEvents();
            int w = 0, h = 0;
            window->drawableSize(w, h);
            // Scene time comes from the frame number, not the clock, so a slow machine draws the
            // same pictures as a fast one.
            scene.build(static_cast<double>(i) * o.secondsPerFrame, w, h, list);
            renderer->drawFrame(list, w, h);
            rep.lastFrame = renderer->lastFrame();
            // Waits for the GPU, so the time at f1 covers the drawing itself and not just the
            // issuing of commands.
            glFinish();
            const auto f1 = Clock::now();
            // Read before the swap, after which the back buffer's contents are no longer
            // guaranteed.
            if (i == frames - 1 && !o.screenshotPath.empty()) shot = renderer->readPixels(w, h);
            const auto f2 = Clock::now();
            window->swap();
            const auto f3 = Clock::now();
            // Leaves out f1 to f2, the time spent reading pixels, so a screenshot does not distort
            // the last frame's figure.
            rep.frameMs.push_back(std::chrono::duration<double, std::milli>((f1 - f0) + (f3 - f2)).count());
            // Counted from the start of the function: window, fonts, renderer and uploads are
            // included, up to the end of the first swap.
            if (i == 0) rep.msToFirstFrame = std::chrono::duration<double, std::milli>(f3 - start).count();
        }
    }
    // A failed write returns with ok still false, though the timings are complete.
    if (!o.screenshotPath.empty() && !writePng(o.screenshotPath, shot, rep.error)) return rep;
    rep.ok = true;
    return rep;
}

}  // namespace sdlgl
