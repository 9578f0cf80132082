#include "game/level/player_script.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/physics/physics.hpp"
#include "game/level/gate_open.hpp"
#include "game/level/timer_test.hpp"

namespace {

// The counters hold whole values and print without decimals (0, 10, 20); any other value would print
// as the shortest text that reads back the same, independent of the machine's locale.
void writeNumber(eng::Text& text, float value) {
    text.text.clear();
    fmt::format_to(std::back_inserter(text.text), "{}", value);
}

}  // namespace

void PlayerScript::start() {
    coins = 0;
    checkPoint = 0;
    timer = 0;
    isComplete = false;
    completeImg->setFillAmount(0);
}

void PlayerScript::update() {
    writeNumber(*coinsCounter, coins);
    writeNumber(*checkPointCounter, checkPoint);
}

void PlayerScript::pick(eng::GameObject& volume) {
    // Restarting the one source: pickups in quick succession cut each other's sound short.
    pickSound->Play();
    // Hidden in the same notification, so a pickup cannot be entered twice.
    volume.setActive(false);
}

void PlayerScript::onTriggerEnter(eng::GameObject& other) {
    // Independent tests, not a chain: an object has one tag, so at most one applies.
    if (other.compareTag(kCoin)) {
        pick(other);
        coins += 10;
    }
    if (other.compareTag(kCheckpoint)) {
        pick(other);
        checkPoint += 1;
    }
    if (other.compareTag(kTimer)) {
        pick(other);
        // A weak reference: a level without a countdown is a scene fault, never a freed countdown.
        TimerTest::Instance->timer += 5;
    }
    if (other.compareTag(kGate)) {
        GateOpen::isGate = true;
        other.setActive(false);
    }
    if (other.compareTag(kGround)) {
        logLeftRoad(other);
        levelFail(kGroundReason);
    }
    if (other.compareTag(kWater)) {
        logLeftRoad(other);
        levelFail(kWaterReason);
    }
    if (other.compareTag(kFire)) {
        // The fire volume stays: entering it again starts a second fire of its own.
        FireObj->setActive(true);
        startRoutine(fireWait());
    }
}

std::string PlayerScript::touchingParts() const {
    const eng::PhysicsSystem* physics = app().system<eng::PhysicsSystem>();
    const eng::Contact* heard = physics != nullptr ? physics->contact() : nullptr;
    if (heard == nullptr || heard->self != &gameObject()) return {};
    std::string parts;
    heard->selfShapes.forEach([&](int shape) {
        if (!parts.empty()) parts += " and ";
        parts += physics->shapeName(gameObject(), shape);
    });
    return parts;
}

void PlayerScript::logLeftRoad(const eng::GameObject& volume) {
    const std::optional<RoadContact> where = whereOnRoad ? whereOnRoad(volume) : std::nullopt;
    const std::string parts = touchingParts();
    const std::string part = parts.empty() ? std::string() : fmt::format(" (its {})", parts);
    if (!where) {
        app().log().infof("left the road: '{}'{} touched the \"{}\" volume '{}'", gameObject().name(), part,
                          volume.tag(), volume.name());
        return;
    }
    app().log().infof(
        "left the road: '{}'{} touched the \"{}\" volume '{}' {:.1f} m along the route; the truck was {:.1f} m {} of "
        "the centre line",
        gameObject().name(), part, volume.tag(), volume.name(), where->along, std::fabs(where->across),
        where->across >= 0 ? "left" : "right");
}

eng::Routine PlayerScript::fireWait() {
    co_await eng::waitSeconds(kFireDelay);
    levelFail(kFireReason);
}

void PlayerScript::onTriggerStay(eng::GameObject& other) {
    // The finish: once inside a "comp1" volume, standing in a "comp2" volume fills the bar and starts a
    // completion on every notification; the first one started decides the moment.
    if (other.compareTag(kComp1)) isComplete = true;
    if (other.compareTag(kComp2) && isComplete) {
        completeImg->setFillAmount(completeImg->fillAmount() + kFillStep * app().timeScale());
        startRoutine(levelComplete());
    }
}

void PlayerScript::onCollisionEnter(eng::GameObject& other) {
    if (other.compareTag(kStone)) levelFail(kStoneReason);
}

eng::Routine PlayerScript::levelComplete() {
    co_await eng::waitSeconds(kCompleteDelay);
    app().setTimeScale(0);
    levelCompletePanel->setActive(true);
}

void PlayerScript::levelFail(std::string_view reason) {
    levelFailReason->text = reason;
    app().setTimeScale(0);
    levelFailPanel->setActive(true);
}
