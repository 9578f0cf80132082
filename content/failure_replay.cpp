#include "content/failure_replay.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/assets.hpp"
#include "content/gameplay_scene.hpp"
#include "content/gameplay_world.hpp"
#include "content/ui/widgets.hpp"
#include "engine/render/mesh_data.hpp"
#include "game/level/player_script.hpp"
#include "game/level/terrain_collusion.hpp"
#include "game/level/timer_test.hpp"
#include "packages/vehicle/truck.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content {

namespace {

using eng::Quat;
using eng::Vec3;

// Far enough to the right that nothing of the HUD is on the screen or under a pointer.
constexpr float kOutOfSight = 4000;

Quat nlerp(const Quat& a, Quat b, float t) {
    // The shorter way round.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    const Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return q.normalized();
}

// The centre, turn and size of what a collider covers, in the world.
struct Bounds {
    Vec3 centre;
    Quat rotation;
    Vec3 size{2, 2, 2};
};

// The first mesh renderer at or under an object.
const eng::MeshRenderer* meshUnder(const eng::GameObject& o) {
    if (const auto* r = o.getComponent<eng::MeshRenderer>()) return r;
    for (const eng::GameObject* c : o.children())
        if (const auto* r = meshUnder(*c)) return r;
    return nullptr;
}

Bounds boundsOf(const eng::GameObject& o) {
    Bounds b;
    const eng::Transform& t = o.transform();
    b.rotation = t.rotation();
    b.centre = t.position();
    const Vec3 s = t.lossyScale();
    if (const auto* box = o.getComponent<eng::BoxCollider>()) {
        b.centre = t.transformPoint(box->center);
        b.size = box->size.mul(s);
    } else if (const auto* sphere = o.getComponent<eng::SphereCollider>()) {
        b.centre = t.transformPoint(sphere->center);
        const float d = 2 * sphere->radius * std::max({s.x, s.y, s.z});
        b.size = {d, d, d};
    } else if (const auto* cyl = o.getComponent<eng::CylinderCollider>()) {
        b.centre = t.transformPoint(cyl->center);
        b.size = Vec3{2 * cyl->radius, cyl->height, 2 * cyl->radius}.mul(s);
    } else if (const auto* cap = o.getComponent<eng::CapsuleCollider>()) {
        b.centre = t.transformPoint(cap->center);
        b.size = Vec3{2 * cap->radius, cap->height, 2 * cap->radius}.mul(s);
    }
    // A stone's sphere reaches well round the rock that is drawn, and above it: the box goes round the
    // rock the player sees (where its mesh has vertices: in a window).
    if (o.compareTag("stone"))
        if (const eng::MeshRenderer* r = meshUnder(o); r != nullptr && r->mesh && r->mesh->data) {
            const eng::Transform& m = r->transform();
            const eng::Bounds drawn = r->mesh->data->bounds;
            b.centre = m.transformPoint(drawn.centre());
            b.rotation = m.rotation();
            b.size = drawn.size().mul(m.lossyScale());
        }
    // A little larger than the shape, so the box shows round it rather than inside it.
    b.size = b.size + Vec3{0.3f, 0.3f, 0.3f};
    return b;
}

// The shown body of the truck: the child that draws one of the three looks.
const eng::MeshRenderer* shownBodyOf(const eng::GameObject& truck) {
    for (const eng::GameObject* c : truck.children()) {
        if (!c->activeSelf()) continue;
        const auto* r = c->getComponent<eng::MeshRenderer>();
        if (r != nullptr && r->mesh && r->mesh->name.rfind("truck.", 0) == 0 && r->mesh->name != "truck.wheel")
            return r;
    }
    return nullptr;
}

}  // namespace

FailureCause causeOfReason(std::string_view r) {
    if (r == PlayerScript::kGroundReason) return FailureCause::Ground;
    if (r == PlayerScript::kWaterReason) return FailureCause::Water;
    if (r == PlayerScript::kFireReason) return FailureCause::Mine;
    if (r == PlayerScript::kStoneReason) return FailureCause::Stone;
    if (r == TimerTest::kReason) return FailureCause::Time;
    if (r == TerrainCollusion::kReason) return FailureCause::Cargo;
    return FailureCause::None;
}

const char* causeName(FailureCause c) {
    switch (c) {
        case FailureCause::Ground: return "ground";
        case FailureCause::Water: return "water";
        case FailureCause::Mine: return "mine";
        case FailureCause::Stone: return "stone";
        case FailureCause::Time: return "time";
        case FailureCause::Cargo: return "cargo";
        case FailureCause::None: break;
    }
    return "none";
}

// ---- the ring ----

ReplayRing::ReplayRing(double seconds, std::size_t capacity) : seconds_(seconds), slots_(std::max<std::size_t>(capacity, 1)) {}

ReplayFrame& ReplayRing::push(double time) {
    while (count_ > 0 && time - (*this)[0].time > seconds_) {
        first_ = (first_ + 1) % slots_.size();
        --count_;
    }
    if (count_ == slots_.size()) {
        first_ = (first_ + 1) % slots_.size();
        --count_;
    }
    ReplayFrame& f = slots_[(first_ + count_) % slots_.size()];
    ++count_;
    f.time = time;
    f.cargo.clear();  // keeps its capacity
    return f;
}

// ---- the replay ----

void FailureReplay::start() {
    ring_.clear();
    contacts_.clear();
    if (stage) stage->setActive(false);
    if (view) view->setActive(false);
}

void FailureReplay::noteContact(FailureCause c, eng::GameObject& other, int piece) {
    Contact k;
    k.cause = c;
    k.time = app().time().time;
    k.other = &other;
    k.piece = piece;
    contacts_.push_back(std::move(k));
    // Only the last few matter: the one that failed the level is among the newest.
    if (contacts_.size() > 32) contacts_.erase(contacts_.begin(), contacts_.begin() + 16);
}

void FailureReplay::record() {
    const vehicle::TruckController& c = *truck;
    ReplayFrame& f = ring_.push(app().time().time);
    const eng::Transform& t = c.transform();
    f.truck = {t.position(), t.rotation()};
    f.speed = c.speed();
    f.steer = 0;
    if (const vehicle::Truck* v = c.truck(); v != nullptr && v->wheelCount() > 0) {
        const Vec3 axle = t.rotation().inverse() * (v->wheelPose(0).rotation * Vec3{1, 0, 0});
        f.steer = std::atan2(-axle.z, axle.x) * eng::kRadToDeg;
        if (std::fabs(f.steer) > 60) f.steer = 0;  // an axle turned round is no steering angle
    }
    const TimerTest* countdown = TimerTest::Instance.get();
    f.countdown = countdown != nullptr ? countdown->timer : 0;
    const eng::GameObject* fire = nullptr;
    for (const eng::GameObject* ch : c.gameObject().children())
        if (ch->getComponent<eng::FireEffect>() != nullptr) fire = ch;
    f.fire = fire != nullptr && fire->activeInHierarchy();
    f.cargoSet = -1;
    for (long i = 0; i < cargoSets.length(); ++i) {
        const eng::GameObject* set = cargoSets.get(i);
        if (set == nullptr || !set->activeInHierarchy()) continue;
        f.cargoSet = static_cast<int>(i);
        for (const eng::GameObject* p : set->children())
            f.cargo.push_back({p->transform().position(), p->transform().rotation()});
        break;
    }
}

void FailureReplay::update() {
    // Frames in which no game time passed show nothing new: a stopped level is not recorded twice.
    const eng::Time& time = app().time();
    if (!playing_ && (time.deltaTime > 0 || ring_.empty())) record();
    if (watchButton) watchButton->interactable = !ring_.empty();
    if (!playing_) return;
    // A panel shown above this one (the finish during the countdown's last seconds) ends the playback.
    if (completePanel && completePanel->activeInHierarchy()) {
        Back();
        return;
    }
    const double at = (time.unscaledTime - startedAt_) * kSpeed;
    const double length = frames_.back().time - frames_.front().time;
    if (at > length + kHold * kSpeed) {
        Back();
        return;
    }
    show(std::min(at, length));
    if (progress) progress->setFillAmount(length > 0 ? static_cast<float>(std::min(at, length) / length) : 1.0f);
}

void FailureReplay::Watch() {
    if (playing_ || ring_.empty() || !failPanel || !failPanel->activeInHierarchy()) return;
    frames_.clear();
    for (std::size_t i = 0; i < ring_.size(); ++i) frames_.push_back(ring_[i]);
    // The rolling of the drawn wheels, summed along the frames.
    roll_.assign(frames_.size(), 0);
    const eng::MeshRenderer* body = shownBodyOf(truck->gameObject());
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        const double dt = frames_[i].time - frames_[i - 1].time;
        roll_[i] = roll_[i - 1] + static_cast<float>(frames_[i].speed * dt / 0.5 * eng::kRadToDeg);
    }

    // What the panel says decides what is shown: the newest contact of that kind.
    cause_ = causeOfReason(failReason ? std::string_view(failReason->text) : std::string_view());
    shownContact_ = {};
    for (auto it = contacts_.rbegin(); it != contacts_.rend(); ++it)
        if (it->cause == cause_ && it->other) {
            shownContact_ = *it;
            break;
        }

    // The stand-ins take the look of the real truck and its cargo.
    if (body != nullptr) {
        ghostBody->mesh = body->mesh;
        ghostBody->setSharedMaterial(body->sharedMaterial());
        ghostBody->transform().setLocalPose(body->transform().localPosition(), body->transform().localRotation());
        ghostBody->transform().setLocalScale(body->transform().localScale());
        ghostBody->gameObject().setActive(true);
    } else {
        ghostBody->gameObject().setActive(false);
    }
    const int set = frames_.back().cargoSet;
    const eng::GameObject* cargo = set >= 0 ? cargoSets.get(set) : nullptr;
    for (long i = 0; i < ghostCargo.length(); ++i) {
        eng::GameObject& g = ghostCargo.at(i);
        const eng::MeshRenderer* real = nullptr;
        if (cargo != nullptr && static_cast<std::size_t>(i) < cargo->children().size())
            real = meshUnder(*cargo->children()[static_cast<std::size_t>(i)]);
        g.setActive(real != nullptr);
        if (real == nullptr || g.children().empty()) continue;
        auto* r = g.children().front()->getComponent<eng::MeshRenderer>();
        r->mesh = real->mesh;
        r->setSharedMaterial(real->sharedMaterial());
        r->transform().setLocalPose(real->transform().localPosition(), real->transform().localRotation());
        r->transform().setLocalScale(real->transform().localScale());
        g.transform().setLocalScale(cargo->children()[static_cast<std::size_t>(i)]->transform().localScale());
        if (cause_ == FailureCause::Cargo && shownContact_.piece == i) {
            eng::Material& m = r->material();
            m.color = eng::Color::rgb(0xff3b30);
            m.shading = eng::Shading::Emissive;
        }
    }

    // Out of sight: the real truck's drawing, the panel's card and buttons, the HUD and the mission text.
    // Nothing is hidden that a rule reads: renderers are switched off, the card's objects carry no
    // scripts, and the other panels only move aside (hiding them would run their scripts' disable steps).
    hidden_ = {};
    eng::GameObject& real = truck->gameObject();
    std::vector<eng::GameObject*> todo{&real};
    while (!todo.empty()) {
        eng::GameObject* o = todo.back();
        todo.pop_back();
        for (const auto& comp : o->components()) {
            eng::Component* k = comp.get();
            if (!k->enabled()) continue;
            if (dynamic_cast<eng::MeshRenderer*>(k) != nullptr || dynamic_cast<eng::FireEffect*>(k) != nullptr) {
                k->setEnabled(false);
                hidden_.drawn.emplace_back(k);
            }
        }
        for (eng::GameObject* ch : o->children()) todo.push_back(ch);
    }
    for (eng::GameObject* ch : failPanel->children()) {
        if (ch == view.get() || !ch->activeSelf()) continue;
        ch->setActive(false);
        hidden_.panelChildren.emplace_back(ch);
    }
    if (auto* cover = failPanel->getComponent<eng::Image>()) {
        hidden_.cover = cover->color;
        cover->color.a = 0;
    }
    if (canvas)
        for (eng::GameObject* ch : canvas->children()) {
            auto* r = ch->getComponent<eng::UiRect>();
            if (ch == failPanel.get() || ch == completePanel.get() || r == nullptr) continue;
            hidden_.moved.push_back({r, r->offsetMin, r->offsetMax});
            r->offsetMin.x += kOutOfSight;
            r->offsetMax.x += kOutOfSight;
        }

    if (caption) caption->text = failReason ? failReason->text : std::string();
    if (clock) clock->color = cause_ == FailureCause::Time ? ui::palette::bad : ui::palette::text;
    if (progress) progress->setFillAmount(0);
    highlight->gameObject().setActive(cause_ != FailureCause::Time && cause_ != FailureCause::None &&
                                      shownContact_.other.get() != nullptr);
    stage->setActive(true);
    view->setActive(true);
    playing_ = true;
    startedAt_ = app().time().unscaledTime;
    app().log().info(fmt::format("replay: {} frames, {:.1f} s, the cause: {}", frames_.size(),
                                 frames_.back().time - frames_.front().time, causeName(cause_)));
    show(0);
}

void FailureReplay::show(double at) {
    const double t = frames_.front().time + at;
    std::size_t i = 0;
    while (i + 1 < frames_.size() && frames_[i + 1].time <= t) ++i;
    shownIndex_ = i;
    const ReplayFrame& a = frames_[i];
    const ReplayFrame& b = frames_[std::min(i + 1, frames_.size() - 1)];
    const double gap = b.time - a.time;
    const float k = gap > 0 ? static_cast<float>(std::clamp((t - a.time) / gap, 0.0, 1.0)) : 0.0f;

    const Vec3 at3 = eng::lerpUnclamped(a.truck.position, b.truck.position, k);
    const Quat rot = nlerp(a.truck.rotation, b.truck.rotation, k);
    ghostTruck->transform().setPose(at3, rot);
    ghostSteer_ = a.steer + (b.steer - a.steer) * k;
    ghostRoll_ = std::fmod(roll_[i] + (roll_[std::min(i + 1, roll_.size() - 1)] - roll_[i]) * k, 360.0f);
    if (ghostFire) ghostFire->setActive(a.fire);
    for (long p = 0; p < ghostCargo.length(); ++p) {
        eng::GameObject& g = ghostCargo.at(p);
        const auto n = static_cast<std::size_t>(p);
        if (n >= a.cargo.size() || n >= b.cargo.size()) continue;
        g.transform().setPose(eng::lerpUnclamped(a.cargo[n].position, b.cargo[n].position, k),
                              nlerp(a.cargo[n].rotation, b.cargo[n].rotation, k));
    }
    if (clock) clock->text = fmt::format("{:.1f}", std::max(0.0f, a.countdown + (b.countdown - a.countdown) * k));
    placeHighlight(t);

    // The camera circles the truck once every 24 real seconds, a little above it, looking at it.
    const double turn = (app().time().unscaledTime - startedAt_) * 15.0;
    const Vec3 f = rot * Vec3{0, 0, 1};
    const float heading = std::atan2(f.x, f.z) * eng::kRadToDeg + 150.0f + static_cast<float>(turn);
    const Quat look = Quat::euler(0, heading, 0) * Quat::euler(24, 0, 0);
    const Vec3 target = at3 + Vec3{0, 1.2f, 0};
    camera->transform().setPose(target - (look * Vec3{0, 0, 1}) * 15.0f, look);
}

void FailureReplay::placeHighlight(double t) {
    eng::MeshRenderer& h = *highlight;
    if (!h.gameObject().activeSelf()) return;
    Bounds b;
    if (cause_ == FailureCause::Cargo && shownContact_.piece >= 0) {
        eng::GameObject* g = ghostCargo.get(shownContact_.piece);
        const eng::GameObject* set = cargoSets.get(frames_.back().cargoSet);
        if (g == nullptr || set == nullptr || static_cast<std::size_t>(shownContact_.piece) >= set->children().size())
            return;
        b = boundsOf(*set->children()[static_cast<std::size_t>(shownContact_.piece)]);
        b.centre = g->transform().position();
        b.rotation = g->transform().rotation();
    } else if (eng::GameObject* o = shownContact_.other.get()) {
        b = boundsOf(*o);
    }
    h.transform().setPose(b.centre, b.rotation);
    h.transform().setLocalScale(b.size);
    // Faint until the moment of the contact, then bright and pulsing.
    const bool hit = t >= shownContact_.time - 1e-6;
    const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(app().time().unscaledTime * 8.0));
    eng::Material& m = h.material();
    m.color = eng::Color::rgb(0xff2a1f, hit ? 0.45f + 0.3f * pulse : 0.22f);
}

void FailureReplay::Back() {
    if (!playing_) return;
    restore();
    app().log().info("replay: back to the panel");
}

void FailureReplay::restore() {
    playing_ = false;
    for (auto& r : hidden_.drawn)
        if (eng::Component* k = r.get()) k->setEnabled(true);
    if (view) view->setActive(false);
    for (auto& r : hidden_.panelChildren)
        if (eng::GameObject* o = r.get()) o->setActive(true);
    if (failPanel)
        if (auto* cover = failPanel->getComponent<eng::Image>()) cover->color = hidden_.cover;
    for (auto& m : hidden_.moved)
        if (eng::UiRect* r = m.rect.get()) {
            r->offsetMin = m.min;
            r->offsetMax = m.max;
        }
    if (stage) stage->setActive(false);
    // The marked piece gets its own look back with the next playback.
    for (long i = 0; i < ghostCargo.length(); ++i)
        if (eng::GameObject* g = ghostCargo.get(i); g != nullptr && !g->children().empty())
            if (auto* r = g->children().front()->getComponent<eng::MeshRenderer>())
                r->setSharedMaterial(r->sharedMaterial());
    hidden_ = {};
    frames_.clear();
}

void FailureReplay::onDisable() {
    // Only a scene load hides the replay's object, and it takes everything that was hidden with it.
    playing_ = false;
}

// ---- the witnesses ----

void ReplayWitness::onTriggerEnter(eng::GameObject& other) {
    if (piece >= 0) return;
    const std::string& tag = other.tag();
    FailureCause c = FailureCause::None;
    if (tag == PlayerScript::kGround) c = FailureCause::Ground;
    else if (tag == PlayerScript::kWater) c = FailureCause::Water;
    else if (tag == PlayerScript::kFire) c = FailureCause::Mine;
    if (c != FailureCause::None) replay->noteContact(c, other);
}

void ReplayWitness::onCollisionEnter(eng::GameObject& other) {
    if (piece < 0) {
        if (other.tag() == PlayerScript::kStone) replay->noteContact(FailureCause::Stone, other);
        return;
    }
    if (other.getComponent<TerrainCollusion>() != nullptr) replay->noteContact(FailureCause::Cargo, other, piece);
}

// ---- the scene ----

FailureReplay& buildFailureReplay(eng::Scene& s, const GameplayWorld& w, const GameplayUiRefs& ui,
                                  eng::Button* watchButton, eng::GameObject* canvas) {
    const Assets& a = assets();
    // The stand-ins carry no names: they are no part of the level, and snapshots list named objects.
    auto& stage = s.create("");
    auto& replay = stage.addComponent<FailureReplay>();
    replay.truck = w.truck->getComponent<vehicle::TruckController>();
    for (auto* c : w.cargoSets) replay.cargoSets.push_back(c);
    replay.failPanel = ui.failPanel;
    replay.failReason = ui.failReason;
    replay.completePanel = ui.completePanel;
    replay.canvas = canvas;
    replay.watchButton = watchButton;

    auto& ghosts = s.create("", &stage);
    replay.stage = &ghosts;
    auto& truck = s.create("", &ghosts);
    replay.ghostTruck = &truck;
    auto& body = s.create("", &truck);
    replay.ghostBody = &body.addComponent<eng::MeshRenderer>();
    auto& fire = s.create("", &truck);
    fire.transform().setLocalPosition({0, 1.5f, 0});
    fire.addComponent<eng::FireEffect>().size = 4;
    fire.setActive(false);
    replay.ghostFire = &fire;
    // As many stand-in pieces as the largest cargo set has.
    std::size_t pieces = 0;
    for (const auto* set : w.cargoSets) pieces = std::max(pieces, set->children().size());
    for (std::size_t i = 0; i < pieces; ++i) {
        auto& piece = s.create("", &ghosts);
        s.create("", &piece).addComponent<eng::MeshRenderer>();
        replay.ghostCargo.push_back(&piece);
    }
    auto& box = s.create("", &ghosts);
    auto& hr = box.addComponent<eng::MeshRenderer>();
    hr.mesh = a.mesh("box");
    hr.setSharedMaterial(a.material("", eng::Color::rgb(0xff2a1f, 0.4f), eng::Shading::Transparent));
    replay.highlight = &hr;
    auto& cam = s.create("", &ghosts);
    auto& c = cam.addComponent<eng::Camera>();
    c.fieldOfView = 50;
    c.depth = 100;  // above the level's own cameras while it plays
    replay.camera = &c;
    ghosts.setActive(false);

    // The witnesses.
    w.truck->addComponent<ReplayWitness>().replay = &replay;
    for (auto* set : w.cargoSets) {
        int i = 0;
        for (eng::GameObject* p : set->children()) {
            auto& wit = p->addComponent<ReplayWitness>();
            wit.replay = &replay;
            wit.piece = i++;
        }
    }

    // The overlay, inside the fail panel so that it goes with it: clear, taking every press.
    if (ui.failPanel != nullptr) {
        using ui::Box;
        eng::Image& view = ui::cover(*ui.failPanel, "Replay", ui::palette::clear);
        replay.view = &view.gameObject();
        eng::Image& band = ui::panel(view.gameObject(), "Band", Box::anchored({0.5f, 0}, {0, 62}, 900, 100));
        ui::text(band.gameObject(), "Title", "REPLAY", Box::anchored({0, 0.5f}, {110, -18}, 180, 40), 30,
                 eng::TextAlign::Center, ui::palette::accent, true);
        replay.caption = &ui::text(band.gameObject(), "Reason", "", Box::anchored({0.5f, 0.5f}, {40, 18}, 640, 40),
                                   ui::kBodyText, eng::TextAlign::Center, ui::palette::text);
        replay.clock = &ui::text(band.gameObject(), "Clock", "", Box::anchored({0.5f, 0.5f}, {40, -22}, 200, 44), 36,
                                 eng::TextAlign::Center, ui::palette::text, true);
        replay.progress = &ui::fillBar(view.gameObject(), "Progress", Box::anchored({0.5f, 0}, {0, 126}, 900, 10),
                                       ui::palette::accent);
        eng::Button& back = ui::button(view.gameObject(), "Back", "BACK", Box::anchored({1, 0}, {-110, 62}, 160, 96),
                                       ui::Look::Quiet);
        eng::Ref<FailureReplay> ref(&replay);
        ref.setFieldName("binding");
        back.bind("FailureReplay.Back", [ref] { ref.require().Back(); });
        view.gameObject().setActive(false);
    }
    if (watchButton != nullptr) {
        eng::Ref<FailureReplay> ref(&replay);
        ref.setFieldName("binding");
        watchButton->bind("FailureReplay.Watch", [ref] { ref.require().Watch(); });
    }
    return replay;
}

}  // namespace content
