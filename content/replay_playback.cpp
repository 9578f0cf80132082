// The failure replay's playback: the stand-ins take the look of the truck and its cargo and move through the
// recorded frames, the cause is marked, the camera circles; and everything is put back as it was.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/failure_replay.hpp"
#include "content/ui/widgets.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/text/text.hpp"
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

void FailureReplay::Watch() {
    if (playing_ || ring_.empty() || !failPanel || !failPanel->activeInHierarchy()) return;
    // What the panel says decides what is shown: the newest contact of that kind.
    cause_ = causeOfReason(failReason ? std::string_view(failReason->text) : std::string_view());
    shownContact_ = {};
    for (auto it = contacts_.rbegin(); it != contacts_.rend(); ++it)
        if (it->cause == cause_ && it->other) {
            shownContact_ = *it;
            break;
        }

    // From a little before the cause to the end: the seconds that show what happened, not the drive up to
    // them (a truck standing while the countdown runs out, ten seconds of a straight road).
    causeAt_ = ring_.back().time;
    if (shownContact_.other) {
        causeAt_ = shownContact_.time;
    } else if (cause_ == FailureCause::Time) {
        // The countdown fails the level on the first frame that shows "00".
        for (std::size_t i = 0; i < ring_.size(); ++i)
            if (eng::format00(ring_[i].countdown) == "00") {
                causeAt_ = ring_[i].time;
                break;
            }
    }
    std::size_t first = 0;
    while (first + 1 < ring_.size() && ring_[first + 1].time <= causeAt_ - kBeforeCause) ++first;
    frames_.clear();
    for (std::size_t i = first; i < ring_.size(); ++i) frames_.push_back(ring_[i]);
    skipped_ = 0;

    // The rolling of the drawn wheels, summed along the frames.
    roll_.assign(frames_.size(), 0);
    const eng::MeshRenderer* body = shownBodyOf(truck->gameObject());
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        const double dt = frames_[i].time - frames_[i - 1].time;
        roll_[i] = roll_[i - 1] + static_cast<float>(frames_[i].speed * dt / 0.5 * eng::kRadToDeg);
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
    if (skipButton) skipButton->interactable = frames_.front().time < causeAt_ - kSkipLands;
    app().log().info(fmt::format("replay: {} frames, {:.1f} s, the cause: {} {:.1f} s in", frames_.size(),
                                 frames_.back().time - frames_.front().time, causeName(cause_),
                                 causeAt_ - frames_.front().time));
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

    // The camera circles the truck once every 24 real seconds, a little above it, looking at it; from the
    // second before the cause on, it takes in the marked cause too (the truck may have driven on past it),
    // looking between the two from far enough back to hold both.
    const double turn = (app().time().unscaledTime - startedAt_) * 15.0;
    const Vec3 f = rot * Vec3{0, 0, 1};
    const float heading = std::atan2(f.x, f.z) * eng::kRadToDeg + 150.0f + static_cast<float>(turn);
    const Quat look = Quat::euler(0, heading, 0) * Quat::euler(24, 0, 0);
    Vec3 target = at3 + Vec3{0, 1.2f, 0};
    float distance = 15;
    if (highlight->gameObject().activeSelf()) {
        const float w = static_cast<float>(std::clamp(t - (causeAt_ - 1.0), 0.0, 1.0));
        const Vec3 mark = highlight->transform().position();
        const Vec3 mid = eng::lerpUnclamped(target, mark, 0.5f);
        target = eng::lerpUnclamped(target, mid, w);
        distance += w * 1.2f * (mark - at3).length();
    }
    camera->transform().setPose(target - (look * Vec3{0, 0, 1}) * distance, look);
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

}  // namespace content
