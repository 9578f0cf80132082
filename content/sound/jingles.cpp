// The jingles of a level's end: the sting of a lost level and the fanfare of a won one.
#include <algorithm>
#include <array>
#include <cmath>

#include "content/sound/recipes.hpp"
#include "content/sound/synth.hpp"

namespace sound::recipes {

using namespace synth;

namespace {

// Level of a note `length` seconds long: raised-cosine attack and release, flat between.
double noteLevel(double t, double length, double attack, double release) {
    if (t < 0.0 || t >= length) return 0.0;
    if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
    if (t > length - release) return 0.5 - 0.5 * std::cos(kPi * (length - t) / release);
    return 1.0;
}

// Vibrato that sets in gently after `onset` seconds.
double vibrato(double t, double depth, double rate, double onset) {
    const double grow = std::clamp((t - onset) / 0.25, 0.0, 1.0);
    return 1.0 + depth * grow * std::sin(2.0 * kPi * rate * t);
}

}  // namespace

Pcm failSting() {
    // Three falling half steps, each opening and closing like a muted horn, then a long low note
    // that wavers and sags: the friendly "wah wah wah waaah" of a lost round, not an alarm.
    Buffer b = silence(2.0);
    constexpr std::array<double, 3> kSteps{392.0, 369.99, 349.23};
    constexpr double kStep = 0.3;
    for (std::size_t k = 0; k < kSteps.size(); ++k) {
        const double hz = kSteps[k];
        addHarmonicTone(
            b, kStep * static_cast<double>(k), kStep + 0.04, 8, [hz](double) { return hz; },
            [](double t) { return 0.8 * noteLevel(t, kStep + 0.04, 0.025, 0.06); },
            [](double t) { return 0.25 + 0.4 * std::sin(kPi * std::min(1.0, t / kStep)); });
    }
    constexpr double kLast = 1.05;
    addHarmonicTone(
        b, 3 * kStep, kLast, 8,
        [](double t) {
            const double u = t / kLast;
            return 329.63 * vibrato(t, 0.012, 5.5, 0.2) * (1.0 - 0.035 * u * u);
        },
        [](double t) {
            const double u = t / kLast;
            return noteLevel(t, kLast, 0.025, 0.3) * (1.0 - 0.45 * u);
        },
        [](double t) { return 0.62 - 0.4 * (t / kLast); });
    fadeEdges(b, 0.001, 0.05);
    return toPcm(b, 0.55);
}

Pcm successFanfare() {
    // C, E, G in quick brass notes, then the high C held over the chord, with a sparkle on top.
    Buffer b = silence(1.85);
    constexpr std::array<double, 3> kRun{523.25, 659.26, 783.99};
    constexpr double kStep = 0.13;
    constexpr double kShort = 0.145;
    auto brass = [](double t) { return 0.5 + 0.22 * std::exp(-t / 0.08); };
    for (std::size_t k = 0; k < kRun.size(); ++k) {
        const double hz = kRun[k];
        addHarmonicTone(
            b, kStep * static_cast<double>(k), kShort, 8, [hz](double) { return hz; },
            [](double t) { return 0.7 * noteLevel(t, kShort, 0.012, 0.035); }, brass);
    }
    constexpr double kHold = 1.4;
    const double held = kStep * 3;
    addHarmonicTone(
        b, held, kHold, 8, [](double t) { return 1046.5 * vibrato(t, 0.006, 5.2, 0.3); },
        [](double t) { return 0.8 * noteLevel(t, kHold, 0.015, 0.5) * (1.0 - 0.15 * t / kHold); }, brass);
    for (double hz : kRun) {
        addHarmonicTone(
            b, held, kHold, 6, [hz](double) { return hz; },
            [](double t) { return 0.28 * noteLevel(t, kHold, 0.03, 0.55); }, [](double) { return 0.45; });
    }
    static constexpr std::array<Partial, 2> kSparkle{{{1.0, 1.0, 1.0}, {2.0, 0.2, 2.0}}};
    addBell(b, held, 2093.0, 0.18, 0.002, 0.3, kSparkle);
    fadeEdges(b, 0.001, 0.08);
    return toPcm(b, 0.6);
}

}  // namespace sound::recipes
