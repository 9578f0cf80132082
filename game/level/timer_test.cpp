#include "game/level/timer_test.hpp"

#include "engine/text/text.hpp"

#include <fmt/format.h>

#include <cmath>

#include "game/frontend/main_menu.hpp"

const char* TimerTest::startingText(int level) {
    // Levels 8, 9 and 10 have the limits of 4, 5 and 6.
    static constexpr const char* kLimits[10] = {"140", "174", "153", "230", "152",
                                                "110", "156", "230", "152", "110"};
    return level >= 1 && level <= 10 ? kLimits[level - 1] : nullptr;
}

std::optional<std::int32_t> TimerTest::parseWhole(std::string_view s) {
    const eng::ParsedInt p = eng::parseInt32(s);
    return p.ok ? std::optional<std::int32_t>(p.value) : std::nullopt;
}

void TimerTest::format00(float value, std::string& out) { out = eng::format00(value); }

void TimerTest::awake() {
    Instance = this;
}

void TimerTest::LevelsTimer() {
    if (const char* text = startingText(MainMenu::levelNo)) levelTime->text = text;
}

void TimerTest::start() {
    LevelsTimer();
    str = levelTime->text;
    const std::optional<std::int32_t> limit = parseWhole(str);
    // A starting text that is no whole number leaves the countdown unarmed: it never ends the level.
    if (!limit)
        throw eng::SceneFault("levelTime", -1,
                              fmt::format("starting text \"{}\" is not a whole number", str));
    timer = static_cast<float>(*limit);
    isTimer = true;
}

void TimerTest::update() {
    timer -= app().time().deltaTime;
    eng::Text& shown = *levelTime;
    // The text follows the whole seconds only: written again when they change (or someone else wrote it).
    const double whole = std::round(static_cast<double>(timer));
    if (!(whole == shownWhole_) || shown.text != shownText_) {
        format00(timer, shown.text);
        shownWhole_ = whole;
        shownText_ = shown.text;
    }
    // Tested on the shown text: the level fails on the first frame with less than half a second left.
    if (shown.text == "00" && isTimer) {
        reason->text = kReason;
        isTimer = false;
        startRoutine(loadFail());
    }
}

eng::Routine TimerTest::loadFail() {
    LevelFailPanel->setActive(true);
    // The level runs on meanwhile: the truck still moves and meets pickups and hazards.
    co_await eng::waitSeconds(kStopDelay);
    app().setTimeScale(0);
}
