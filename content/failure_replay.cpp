// The failure replay while the level runs: the ring filled each frame in which game time passed, the
// witnesses' contacts kept, and the playback moved along once WATCH AGAIN has started it.
#include "content/failure_replay.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "game/level/timer_test.hpp"
#include "packages/vehicle/truck.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content {

using eng::Vec3;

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
    // The 33rd entry makes the oldest 16 go and leaves 17, so the list is shifted once in a while
    // and not at each contact.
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
    // The fire's object is looked for again only when the truck's children change.
    const std::vector<eng::GameObject*>& children = c.gameObject().children();
    if (children.size() != fireSearchedAmong_ || (fire_.get() == nullptr) != fireMissing_ ||
        (fire_.get() != nullptr && fire_->parent() != &c.gameObject())) {
        eng::GameObject* found = nullptr;
        for (eng::GameObject* ch : children)
            if (ch->getComponent<eng::FireEffect>() != nullptr) found = ch;
        fire_ = found;
        fireMissing_ = found == nullptr;
        fireSearchedAmong_ = children.size();
    }
    const eng::GameObject* fire = fire_.get();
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
    const double at = position();
    const double length = frames_.back().time - frames_.front().time;
    if (at > length + kHold * kSpeed) {
        Back();
        return;
    }
    show(std::min(at, length));
    if (progress) progress->setFillAmount(length > 0 ? static_cast<float>(std::min(at, length) / length) : 1.0f);
    if (skipButton) skipButton->interactable = frames_.front().time + at < causeAt_ - kSkipLands;
}

double FailureReplay::position() const {
    return (app().time().unscaledTime - startedAt_) * kSpeed + skipped_;
}

void FailureReplay::Skip() {
    if (!playing_) return;
    const double target = causeAt_ - kSkipLands - frames_.front().time;
    const double at = position();
    if (at >= target) return;
    skipped_ += target - at;
    app().log().info(fmt::format("replay: skipped {:.1f} s, to {:.1f} s before the cause", target - at, kSkipLands));
    show(target);
}

void FailureReplay::onDisable() {
    // Only a scene load hides the replay's object, and it takes everything that was hidden with it.
    playing_ = false;
}

}  // namespace content
