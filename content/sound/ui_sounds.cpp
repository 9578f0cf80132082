// The click of a UI button and the typewriter of the mission briefing.
#include <cmath>

#include "content/sound/recipes.hpp"
#include "content/sound/synth.hpp"

namespace sound::recipes {

using namespace synth;

namespace {

// One key strike, added at `start`: the type bar hitting the platen (a bright noise snap), the
// body of the machine (a lower, longer noise and a thump) and a faint ring of metal. `tune` shifts
// all of it a little so a run of keys does not sound like one sample repeated.
void addKeyStrike(Buffer& out, double start, double tune, double level, Noise& noise) {
    addNoiseBurst(out, start, Biquad::bandpass(2900.0 * tune, 1.3), 2.5 * level, 0.0003, 0.0035, noise);
    addNoiseBurst(out, start, Biquad::bandpass(1250.0 * tune, 2.0), 1.0 * level, 0.0006, 0.008, noise);
    addPartial(out, start, 185.0 * tune, 0.3 * level, 0.0012, 0.008);
    addPartial(out, start + 0.0005, 3650.0 * tune, 0.10 * level, 0.0004, 0.006);
    // The key bottoming out a few milliseconds after the strike.
    addNoiseBurst(out, start + 0.009, Biquad::bandpass(2000.0 * tune, 1.5), 0.8 * level, 0.0003, 0.0025,
                  noise);
}

// Takes the fizz off the strikes: heard ten times a second through a whole briefing, a clack must be
// crisp, not sharp.
void soften(Buffer& b) {
    OnePoleLowpass lowpass(4500.0);
    for (float& v : b) v = lowpass.process(v);
}

}  // namespace

Pcm click() {
    // A soft "tock": two damped partials and a tiny tick of noise, over in 60 ms.
    Buffer b = silence(0.06);
    Noise noise(0xC11C);
    addPartial(b, 0.0, 1650.0, 1.0, 0.0005, 0.007);
    addPartial(b, 0.0, 2780.0, 0.3, 0.0004, 0.004);
    addPartial(b, 0.0, 880.0, 0.45, 0.0008, 0.011);
    addNoiseBurst(b, 0.0, Biquad::bandpass(3200.0, 1.0), 0.35, 0.0002, 0.0012, noise);
    fadeEdges(b, 0.0003, 0.012);
    return toPcm(b, 0.5);
}

Pcm typewriterKey() {
    Buffer b = silence(0.07);
    Noise noise(0x7E1E);
    addKeyStrike(b, 0.0, 1.0, 1.0, noise);
    soften(b);
    fadeEdges(b, 0.0002, 0.015);
    return toPcm(b, 0.45);
}

Pcm typewriterLoop() {
    // Twenty strikes in two seconds, each a little early or late, softer or harder, higher or lower.
    // Strikes are rendered into a longer buffer and folded back onto the loop, so the ones near the
    // end ring on into its start and the loop has no seam.
    constexpr double kLoop = 2.0;
    constexpr int kStrikes = 20;
    Buffer wide = silence(kLoop + 0.1);
    Noise noise(0x7E1F);
    for (int k = 0; k < kStrikes; ++k) {
        const double at = 0.02 + k * (kLoop / kStrikes) + noise.range(-0.012f, 0.012f);
        const double tune = noise.range(0.93f, 1.07f);
        const double level = noise.range(0.7f, 1.0f);
        addKeyStrike(wide, at, tune, level, noise);
    }
    soften(wide);
    Buffer b = silence(kLoop);
    for (std::size_t i = 0; i < wide.size(); ++i) b[i % b.size()] += wide[i];
    removeDc(b);
    Pcm pcm = toPcm(b, 0.4);
    pcm.loop = true;
    return pcm;
}

}  // namespace sound::recipes
