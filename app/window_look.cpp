/*
 * Adds what the game knows to the window's draw list through a set of hooks. One hook changes
 * single mesh draws, chosen by mesh name, while another works on the whole list, adding truck
 * shadows and wheels and dimming the terrain. The trucks are looked up once per scene load and
 * kept in a state that carries the wheels' roll from frame to frame. The remaining functions read
 * the running application for the ad overlay and for what the arrow keys should do, and keep
 * nothing between calls.
 */
#include "app/window_look.hpp"

#include <array>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/art/trucks.hpp"
#include "content/assets.hpp"
#include "content/failure_replay.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/presentation/water_movement.hpp"
#include "game/state/cross_scene.hpp"
#include "packages/ads/ads_system.hpp"
#include "packages/ads/full_screen.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace hr {

namespace {

using eng::Quat;
using eng::Vec3;

// A factor on the terrain's red, green and blue; alpha stays at 1.
constexpr float kGroundLight = 0.78f;

// Meshes that are part of the ground: drawn with the terrain, under the blob shadows.
bool groundMesh(const std::string& name) {
    // Whole names are compared, so a new ground mesh must be added here, or it is drawn as an
    // ordinary object.
    return name == "road" || name == "lane lines" || name == "showcase.floor" || name == "showcase.platform";
}

// Which of the three looks a truck mesh is, or -1.
int truckLookOf(const std::string& mesh) {
    if (mesh == "truck.red") return 0;
    if (mesh == "truck.yellow") return 1;
    if (mesh == "truck.blue") return 2;
    return -1;
}

// The layouts are built on the first call and kept, so the returned reference stays valid. The
// array order must match the numbers truckLookOf gives, and the clamp turns its -1 into the first
// layout.
const art::TruckLayout& layoutOf(int look) {
    static const std::array<art::TruckLayout, 3> layouts{art::truckLayout(art::TruckLook::Red),
                                                         art::truckLayout(art::TruckLook::Yellow),
                                                         art::truckLayout(art::TruckLook::Blue)};
    return layouts[static_cast<std::size_t>(std::clamp(look, 0, 2))];
}

struct LookState {
    // Starts at the largest value, which no real load count reaches, so the first refresh always
    // scans.
    std::size_t loads = static_cast<std::size_t>(-1);
    struct Driven {
        // The object may go before the next scan, so get() is checked for null at each use.
        eng::Ref<vehicle::TruckController> controller;
        float roll = 0;  // degrees the wheels have turned
    };
    std::vector<Driven> driven;
    // Trucks that only stand (the menu's showcase): a shadow under each.
    std::vector<eng::Ref<eng::MeshRenderer>> standing;
    // The replay of a failure draws its stand-in truck's wheels here too.
    std::vector<eng::Ref<content::FailureReplay>> replays;
    // Game time at the previous decorate call, from which the wheels' time step is taken.
    double lastTime = 0;

    void refresh(eng::Application& app) {
        // Walking every object each frame would be wasteful, so the lists are rebuilt when the
        // load count changes. Trucks added later in the same scene are picked up at the next load,
        // and a rebuild starts the rolls again at 0.
        if (app.sceneLoads() == loads) return;
        loads = app.sceneLoads();
        driven.clear();
        standing.clear();
        replays.clear();
        if (!app.hasActiveScene()) return;
        app.activeScene().forEachObject([&](eng::GameObject& o) {
            if (auto* c = o.getComponent<vehicle::TruckController>()) driven.push_back({c, 0});
            if (auto* r = o.getComponent<content::FailureReplay>()) replays.push_back(r);
            auto* r = o.getComponent<eng::MeshRenderer>();
            if (r == nullptr || !r->mesh || truckLookOf(r->mesh->name) < 0) return;
            // A truck mesh below a controller is the body of a driven truck, which gets its shadow
            // in the driven loop. Listing it here too would darken the ground twice.
            for (const eng::GameObject* a = o.parent(); a != nullptr; a = a->parent())
                if (a->getComponent<vehicle::TruckController>() != nullptr) return;
            standing.push_back(r);
        });
    }
};

sdlgl::BlobShadow shadowUnder(const eng::Transform& t, const art::TruckLayout& l, float strength) {
    sdlgl::BlobShadow s;
    s.position = t.position();
    // The shadow reaches 20% past the body at the sides and 8% at the ends, so its edge shows
    // around the truck.
    s.halfSize = {l.bodyHalfExtents.x * 1.2f, l.bodyHalfExtents.z * 1.08f};
    s.strength = strength;
    // Both axes follow the truck's rotation, so the shadow tilts with it on a slope.
    s.normal = t.rotation() * Vec3{0, 1, 0};
    s.forward = t.rotation() * Vec3{0, 0, 1};
    // Centred under the body, which need not sit on the origin.
    s.position = t.transformPoint({l.bodyCentre.x, 0, l.bodyCentre.z});
    return s;
}

// The driven truck's shown body: the child whose renderer draws one of the three looks.
const eng::MeshRenderer* shownBody(const eng::GameObject& truck) {
    for (const eng::GameObject* c : truck.children()) {
        // Hidden looks stay in the hierarchy as inactive children, so the first active one with an
        // enabled renderer decides the layout.
        if (!c->activeSelf()) continue;
        const auto* r = c->getComponent<eng::MeshRenderer>();
        if (r != nullptr && r->enabled() && r->mesh && truckLookOf(r->mesh->name) >= 0) return r;
    }
    return nullptr;
}

// The drawn wheels sit in the body's arches; the front pair turns with the steering, all roll.
void drawWheels(const eng::Transform& bt, const art::TruckLayout& l, float steer, float roll, sdlgl::MeshHandle wheel,
                sdlgl::DrawList& out) {
    const Quat rot = bt.rotation();
    for (std::size_t i = 0; i < l.wheels.size(); ++i) {
        const bool right = l.wheels[i].x < 0;
        // Relies on the layout listing the front pair first, at indices 0 and 1.
        const bool front = i < 2;
        // The order of the products matters: the rightmost turn acts first, so the wheel rolls
        // about its own axle before it is steered and then carried along with the body.
        Quat q = rot * Quat::axisAngle({0, 1, 0}, front ? steer : 0);
        if (right) q = q * Quat::axisAngle({0, 1, 0}, 180);
        // The half turn points a right wheel's axle the other way, so its roll is negated. Turning
        // by -30 degrees about the reversed axle is the same as 30 about the body's, and both
        // sides roll forward together.
        q = q * Quat::axisAngle({1, 0, 0}, right ? -roll : roll);
        sdlgl::MeshDraw w;
        w.mesh = wheel;
        w.model = sdlgl::Mat4::trs(bt.transformPoint(l.wheels[i]), q, bt.lossyScale());
        w.smoothness = 0.2f;
        out.opaque.push_back(w);
    }
}

void decorate(LookState& st, eng::Application& app, sdlgl::ResourceCache& cache, sdlgl::DrawList& out) {
    st.refresh(app);
    // The ground faces the sun squarely: at the full light its bright layers (snow, sand) would burn out to
    // plain white, so it takes a little less, like a matte surface.
    for (sdlgl::TerrainDraw& t : out.terrains) t.tint = {kGroundLight, kGroundLight, kGroundLight, 1};
    const double now = app.time().time;
    // A clock that has gone back gives a step of 0, so the wheels don't jump backwards.
    const float dt = static_cast<float>(std::max(0.0, now - st.lastTime));
    st.lastTime = now;
    for (const auto& r : st.standing) {
        const eng::MeshRenderer* m = r.get();
        if (m == nullptr || !m->gameObject().activeInHierarchy()) continue;
        out.shadows.push_back(shadowUnder(m->transform(), layoutOf(truckLookOf(m->mesh->name)), 0.6f));
    }
    const sdlgl::MeshHandle wheel = cache.mesh(content::assets().mesh("truck.wheel"));
    for (LookState::Driven& d : st.driven) {
        const vehicle::TruckController* c = d.controller.get();
        if (c == nullptr || !c->gameObject().activeInHierarchy()) continue;
        const eng::MeshRenderer* body = shownBody(c->gameObject());
        if (body == nullptr) continue;
        const art::TruckLayout& l = layoutOf(truckLookOf(body->mesh->name));
        out.shadows.push_back(shadowUnder(c->transform(), l, 0.7f));
        // Without a wheel mesh the truck still keeps its shadow, which was added above.
        if (!wheel) continue;
        // The drawn wheels sit in the body's arches; they roll with the truck's speed, and the front pair
        // turns with the steered wheels of the vehicle underneath.
        d.roll += c->speed() * dt / std::max(l.wheelRadius, 0.1f) * eng::kRadToDeg;
        // The step above is distance over radius, in radians, turned into degrees: speed 10 for
        // 0.02 s on a radius of 0.5 gives 0.4 radians, about 22.9 degrees. The remainder keeps the
        // float small, so that little steps aren't lost to rounding on a long drive; reversing
        // gives negative angles, which work as well.
        d.roll = std::fmod(d.roll, 360.0f);
        float steer = 0;
        if (const vehicle::Truck* t = c->truck(); t != nullptr && t->wheelCount() > 0) {
            // Wheel 0's axle is brought into the truck's own frame, so the truck's heading drops
            // out and the steering is left.
            const Vec3 axle = c->transform().rotation().inverse() * (t->wheelPose(0).rotation * Vec3{1, 0, 0});
            // A turn of 30 degrees about the up axis takes the axle to (0.866, 0, -0.5), and
            // atan2(0.5, 0.866) gives the 30 back.
            steer = std::atan2(-axle.z, axle.x) * eng::kRadToDeg;
            if (std::fabs(steer) > 60) steer = 0;  // an axle turned round: not a steering angle
        }
        drawWheels(body->transform(), l, steer, d.roll, wheel, out);
    }
    for (const auto& ref : st.replays) {
        const content::FailureReplay* r = ref.get();
        if (r == nullptr || !r->playing() || !r->ghostBody) continue;
        const eng::MeshRenderer& body = *r->ghostBody;
        if (!body.gameObject().activeInHierarchy() || !body.mesh || truckLookOf(body.mesh->name) < 0) continue;
        const art::TruckLayout& l = layoutOf(truckLookOf(body.mesh->name));
        out.shadows.push_back(shadowUnder(r->ghostTruck->transform(), l, 0.7f));
        // Steering and roll come from the replay itself, so nothing is added up here as it is for
        // driven trucks.
        if (wheel) drawWheels(body.transform(), l, r->ghostSteer(), r->ghostRoll(), wheel, out);
    }
}

// The tests run in order and the first two return, so a ground mesh is not looked at for water or
// for the name rules below. The renderer must have a mesh, since its name is read at once.
void adjust(const eng::Application& app, const eng::GameObject& o, const eng::MeshRenderer& r, sdlgl::MeshDraw& d) {
    const std::string& name = r.mesh->name;
    if (groundMesh(name)) {
        d.ground = true;
        // Taking the larger value raises a dull road without lowering one that is already
        // smoother.
        if (name == "road") d.smoothness = std::max(d.smoothness, 0.12f);
        return;
    }
    // The WaterMovement component is what tells real water from other surfaces drawn with water
    // shading.
    if (d.shading == sdlgl::Shading::Water && o.getComponent<WaterMovement>() == nullptr) {
        // A see-through zone painted on the ground (the finish), not water.
        d.shading = sdlgl::Shading::Unlit;
        return;
    }
    if (name == "mine") {
        // A warning that pulses.
        const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(app.time().unscaledTime * 5.0));
        // The sine is shifted from -1..1 to 0..1, so the last component swings between 0.12 and
        // 0.42, about once every 1.26 s. Unscaled time drives it, so the beat does not follow the
        // game's time scale.
        d.emissive = {1.0f, 0.18f, 0.1f, 0.12f + 0.3f * pulse};
        d.cullDistance = 220;
    } else if (name == "coin" || name == "timer") {
        d.smoothness = 0.8f;
        d.cullDistance = 220;
    } else if (name.rfind("stone.", 0) == 0 || name == "crate" || name == "barrel" || name == "log") {
        d.cullDistance = 260;
    } else if (truckLookOf(name) >= 0) {
        d.smoothness = std::max(d.smoothness, 0.35f);
    }
}

}  // namespace

sdlgl::BridgeHooks gameLook() {
    const content::Assets& art = content::assets();
    // The hook below holds a share of this state, so it lives as long as some copy of the hook
    // does.
    auto state = std::make_shared<LookState>();
    sdlgl::BridgeHooks h;
    h.skyDome = art.mesh("sky");
    h.adjustMesh = [](const eng::GameObject& o, const eng::MeshRenderer& r, sdlgl::MeshDraw& d) {
        adjust(o.app(), o, r, d);
    };
    h.decorate = [state](eng::Application& app, sdlgl::ResourceCache& cache, sdlgl::DrawList& out) {
        decorate(*state, app, cache, out);
    };
    const eng::Texture* card = art.texture("ui.card").get();
    const eng::Texture* button = art.texture("ui.button").get();
    const float cardBorder = static_cast<float>(art.cardBorder());
    const float buttonBorder = static_cast<float>(art.buttonBorder());
    // Textures are told apart by address, not by name, so the pointers taken above must still be
    // those of the textures drawn. Other textures get 0, which means no border.
    h.sliceBorder = [=](const eng::Texture& t) {
        if (&t == card) return cardBorder;
        if (&t == button) return buttonBorder;
        return 0.0f;
    };
    h.ads = adOverlayOf;
    return h;
}

sdlgl::AdOverlay adOverlayOf(eng::Application& app) {
    sdlgl::AdOverlay out;
    auto* ads = app.system<ads::AdsSystem>();
    if (ads == nullptr) return out;
    for (const ads::mobile::BannerState& b : ads->networks().mobile().banners()) {
        // Hidden banners are skipped; a shown one is listed with its loaded flag, so the overlay
        // can tell the two cases apart.
        if (!b.shown) continue;
        out.banners.push_back({{b.rect.x, b.rect.y, b.rect.w, b.rect.h}, b.loaded, "Test ad  \xC2\xB7  " + b.name});
    }
    if (const auto& f = ads->networks().fullScreenAd()) {
        sdlgl::AdOverlay::FullScreen fs;
        // Interstitials are matched by the start of the name, so a longer name counts too, while
        // the rewarded video must match in full.
        if (f->object.rfind("mobile.interstitial", 0) == 0)
            fs.title = "Test interstitial";
        else if (f->object == "mobile.rewardedVideo")
            fs.title = "Test rewarded video";
        else
            fs.title = "Test video ad";
        // The placement is added when there is one; otherwise the object's name stands alone.
        fs.detail = f->placement.empty() ? f->object : f->object + "  \xC2\xB7  " + f->placement;
        const ads::Rect c = ads->networks().closeButton();
        fs.close = {c.x, c.y, c.w, c.h};
        out.fullScreen = fs;
    }
    return out;
}

std::optional<eng::Vec2> adCloseButtonOf(eng::Application& app) {
    auto* ads = app.system<ads::AdsSystem>();
    if (ads == nullptr || !ads->fullScreenUp()) return std::nullopt;
    const ads::Rect c = ads->networks().closeButton();
    // Half the size is added to the corner: x 100 with width 40 gives 120.
    return eng::Vec2{c.x + c.w * 0.5f, c.y + c.h * 0.5f};
}

eng::Button* showcaseStep(eng::Application& app, int dx) {
    if (!app.hasActiveScene() || app.activeSceneIndex() != scenes::MenuScene || dx == 0) return nullptr;
    eng::Button* found = nullptr;
    app.activeScene().forEachObject([&](eng::GameObject& o) {
        // Once an arrow is found the remaining objects are passed over, as the walk itself has no
        // early stop.
        auto* m = found == nullptr ? o.getComponent<MainMenu>() : nullptr;
        if (m == nullptr) return;
        // The arrows leading away from the shown truck are the shown ones; at the end of the row there is
        // none that way.
        const std::array<eng::GameObject*, 2> arrows =
            dx > 0 ? std::array<eng::GameObject*, 2>{m->right1.get(), m->right2.get()}
                   : std::array<eng::GameObject*, 2>{m->left1.get(), m->left2.get()};
        // An arrow that is missing, inactive or without a Button is passed over. If both arrows of
        // the pair are up, the second one wins.
        for (eng::GameObject* a : arrows)
            if (a != nullptr && a->activeInHierarchy())
                if (auto* b = a->getComponent<eng::Button>()) found = b;
    });
    return found;
}

bool arrowsDrive(eng::Application& app) {
    // A time scale of 0 stops the level's time, so the arrows then go back to moving the focus.
    return app.activeSceneIndex() == scenes::GameplayScene && app.timeScale() > 0;
}

}  // namespace hr
