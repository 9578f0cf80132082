// Sounds of things happening in a level: the mine's fire burst and a gate opening.
#include <algorithm>
#include <cmath>

#include "content/sound/recipes.hpp"
#include "content/sound/synth.hpp"

namespace sound::recipes {

using namespace synth;

namespace {

double riseThenDecay(double t, double attack, double decay) {
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    return rise * std::exp(-std::max(0.0, t - attack) / decay);
}

// Filters are retuned every this many frames while they sweep: smooth to the ear, cheap to compute.
constexpr std::size_t kRetuneEvery = 32;

}  // namespace

Pcm fireBurst() {
    // A soft thump, a roar of noise whose brightness dies away quickly, and crackles in the tail.
    Buffer b = silence(1.8);
    Noise noise(0xF1AE);
    Biquad roar = Biquad::lowpass(5000.0, 0.7);
    OnePoleLowpass body(380.0);
    float roarLevel = 0.0f, bodyLevel = 0.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i % kRetuneEvery == 0) {
            const double t = static_cast<double>(i) / kRate;
            roar.retune(Biquad::lowpass(250.0 + 4750.0 * std::exp(-t / 0.3), 0.7));
        }
        if (i % kControlFrames == 0) {
            const double t = static_cast<double>(i) / kRate;
            roarLevel = static_cast<float>(0.8 * riseThenDecay(t, 0.004, 0.42));
            bodyLevel = static_cast<float>(2.2 * riseThenDecay(t, 0.02, 0.6));
        }
        b[i] += roar.process(noise.bipolar()) * roarLevel;
        b[i] += body.process(noise.bipolar()) * bodyLevel;
    }
    addHarmonicTone(
        b, 0.0, 1.75, 2, [](double t) { return 38.0 + 57.0 * std::exp(-t / 0.12); },
        [](double t) { return 0.9 * riseThenDecay(t, 0.003, 0.25); }, [](double) { return 0.3; });
    // Crackles: sparse pops, thinning out as the flames settle.
    for (std::size_t i = framesFor(0.05); i < framesFor(1.5); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double perSecond = 55.0 * std::exp(-t / 0.6);
        if (noise.uniform() < perSecond / kRate) {
            const double level = noise.range(0.1f, 0.35f) * std::exp(-t / 0.7);
            addNoiseBurst(b, t, Biquad::bandpass(noise.range(1800.0f, 4000.0f), 1.5), level, 0.0002, 0.0015, noise);
        }
    }
    fadeEdges(b, 0.0005, 0.25);
    return toPcm(b, 0.7);
}

Pcm gateOpen() {
    // An electric motor spinning up under load with the whirr of its gears, then the barrier
    // stopping against its end with a low clunk.
    Buffer b = silence(2.2);
    Noise noise(0x6A7E);
    constexpr double kRun = 1.6;
    auto motorLevel = [](double t) {
        if (t >= kRun) return 0.0;
        const double in = std::min(1.0, t / 0.15), out = std::min(1.0, (kRun - t) / 0.18);
        const double edge = (0.5 - 0.5 * std::cos(kPi * in)) * (0.5 - 0.5 * std::cos(kPi * out));
        return edge * (1.0 + 0.22 * std::sin(2.0 * kPi * 13.0 * t));
    };
    auto motorHz = [](double t) { return 92.0 + 26.0 * std::pow(t / kRun, 0.7); };
    addHarmonicTone(b, 0.0, kRun, 7, motorHz, [&](double t) { return 0.7 * motorLevel(t); }, [](double) { return 0.55; });
    // The gears' whine, eleven teeth to a turn of the motor.
    addHarmonicTone(
        b, 0.0, kRun, 2, [&](double t) { return 11.0 * motorHz(t); }, [&](double t) { return 0.07 * motorLevel(t); },
        [](double) { return 0.3; });
    Biquad hiss = Biquad::bandpass(1400.0, 0.9);
    Biquad soften = Biquad::lowpass(2500.0, 0.7);
    float hissLevel = 0.0f;
    for (std::size_t i = 0; i < framesFor(kRun); ++i) {
        if (i % kControlFrames == 0) hissLevel = static_cast<float>(0.2 * motorLevel(static_cast<double>(i) / kRate));
        b[i] += soften.process(hiss.process(noise.bipolar())) * hissLevel;
    }
    constexpr double kStop = 1.66;
    addPartial(b, kStop, 82.0, 0.9, 0.002, 0.06);
    addPartial(b, kStop, 410.0, 0.3, 0.001, 0.025);
    addNoiseBurst(b, kStop, Biquad::lowpass(900.0, 0.7), 0.6, 0.0005, 0.012, noise);
    fadeEdges(b, 0.001, 0.1);
    return toPcm(b, 0.5);
}

}  // namespace sound::recipes
