#include "game/level/timer_test.hpp"

#include <fmt/format.h>

#include <cmath>

#include "game/frontend/main_menu.hpp"

namespace {

// The white space that a whole-number parse skips at either end.
bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

const char* TimerTest::startingText(int level) {
    // Levels 8, 9 and 10 have the limits of 4, 5 and 6.
    static constexpr const char* kLimits[10] = {"140", "174", "153", "230", "152",
                                                "110", "156", "230", "152", "110"};
    return level >= 1 && level <= 10 ? kLimits[level - 1] : nullptr;
}

std::optional<std::int32_t> TimerTest::parseWhole(std::string_view s) {
    std::size_t i = 0, end = s.size();
    while (i < end && isBlank(s[i])) ++i;
    while (end > i && isBlank(s[end - 1])) --end;
    bool negative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == end) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        magnitude = magnitude * 10 + (s[i] - '0');
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void TimerTest::format00(float value, std::string& out) {
    out.clear();
    const double rounded = std::round(static_cast<double>(value));  // half away from zero
    if (rounded == 0 || std::isnan(rounded)) {
        out = "00";
        return;
    }
    fmt::format_to(std::back_inserter(out), "{}{:02.0f}", rounded < 0 ? "-" : "", std::fabs(rounded));
}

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
    format00(timer, shown.text);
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
