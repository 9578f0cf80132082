// The chimes of the truck's pickups: coin, checkpoint and timer.
#include <array>
#include <cmath>

#include "content/sound/recipes.hpp"
#include "content/sound/synth.hpp"

namespace sound::recipes {

using namespace synth;

namespace {

// A glassy chime: mostly the fundamental, an octave that dies sooner, and a faint inharmonic
// partial for the shimmer of struck metal.
constexpr std::array<Partial, 4> kChime{{{1.0, 1.0, 1.0}, {2.0, 0.22, 1.8}, {3.0, 0.05, 3.0}, {4.16, 0.04, 4.0}}};

}  // namespace

Pcm coin() {
    // Two quick notes a fourth apart, E6 then A6 sounding over it: the classic bright "ting-ting".
    Buffer b = silence(0.6);
    addBell(b, 0.0, 1318.5, 0.8, 0.002, 0.07, kChime);
    addBell(b, 0.07, 1760.0, 1.0, 0.002, 0.16, kChime);
    fadeEdges(b, 0.0005, 0.06);
    return toPcm(b, 0.5);
}

Pcm checkpoint() {
    // A rising G major arpeggio that rings on: reaching a checkpoint is a bigger moment than a coin.
    Buffer b = silence(1.3);
    constexpr std::array<double, 4> kNotes{783.99, 987.77, 1174.66, 1567.98};
    for (std::size_t k = 0; k < kNotes.size(); ++k) {
        const double decay = k + 1 == kNotes.size() ? 0.38 : 0.24;
        addBell(b, 0.085 * static_cast<double>(k), kNotes[k], 0.75 + 0.08 * static_cast<double>(k), 0.003, decay, kChime);
    }
    fadeEdges(b, 0.0005, 0.12);
    return toPcm(b, 0.5);
}

Pcm timerPickup() {
    // Tick, tock, then a short rising sweep that lands on a bell: time has been won back.
    Buffer b = silence(0.9);
    Noise noise(0x71CC);
    addPartial(b, 0.0, 2350.0, 0.55, 0.0004, 0.006);
    addNoiseBurst(b, 0.0, Biquad::bandpass(3400.0, 1.2), 0.3, 0.0002, 0.0015, noise);
    addPartial(b, 0.11, 1650.0, 0.55, 0.0004, 0.007);
    addNoiseBurst(b, 0.11, Biquad::bandpass(2500.0, 1.2), 0.3, 0.0002, 0.0015, noise);
    constexpr double kSweep = 0.16;
    addHarmonicTone(
        b, 0.22, kSweep, 2, [](double t) { return 700.0 * std::pow(2.0, t / kSweep); },
        [](double t) {
            const double u = t / kSweep;
            return 0.3 * std::sin(kPi * u) * std::sin(kPi * u);
        },
        [](double) { return 0.25; });
    addBell(b, 0.35, 1760.0, 0.9, 0.002, 0.2, kChime);
    fadeEdges(b, 0.0003, 0.08);
    return toPcm(b, 0.5);
}

}  // namespace sound::recipes
