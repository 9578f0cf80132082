// The loops: the level's ambient wind and birds, the truck's engine hum, and the rumble of its wheels on
// the road's edge.
//
// Both repeat exactly. Everything in them is periodic over the loop: slow modulations run a whole
// number of cycles, the hum's partials a whole number of periods, events near the end are folded onto
// the start, and noise is filtered as a ring: the filter first runs over the loop's last quarter second
// (far longer than it remembers), then over the whole loop from its start, which is kept.
#include <algorithm>
#include <array>
#include <cmath>

#include "content/sound/engine_tone.hpp"
#include "content/sound/recipes.hpp"
#include "content/sound/synth.hpp"

namespace sound::recipes {

using namespace synth;

namespace {

constexpr double kAmbientLoop = 10.0;
constexpr std::size_t kRetuneEvery = 32;
constexpr std::size_t kWarmUp = 11008;  // a quarter second: the filters here forget within milliseconds

// The order in which a ring of `frames` is filtered: first its last kWarmUp frames, whose output is
// thrown away, then all of it from frame 0. ringFrame(n) is the n-th frame visited, of ringSteps().
struct RingWalk {
    std::size_t frames, warm;
    explicit RingWalk(std::size_t f) : frames(f), warm(std::min(kWarmUp, f)) {}
    std::size_t steps() const { return warm + frames; }
    std::size_t frame(std::size_t n) const { return n < warm ? frames - warm + n : n - warm; }
    bool keep(std::size_t n) const { return n >= warm; }
};

// How hard the wind blows, 0 to 1, over the ambient loop: three slow swells, periodic over the loop.
double gust(double t) {
    const double w = 2.0 * kPi / kAmbientLoop;
    return 0.5 + 0.28 * std::sin(w * t + 0.7) + 0.14 * std::sin(3.0 * w * t + 2.1) + 0.06 * std::sin(7.0 * w * t + 4.0);
}

// One channel of wind: a breathy band that opens as the gust grows, a low rumble and a faint
// rustle of leaves on the strongest gusts, all kept dark so the wind never hisses. `lag` shifts the
// gusts so they sweep across the channels.
Buffer wind(std::size_t frames, double lag, std::uint64_t seed) {
    Noise noise(seed);
    Buffer white(frames);
    for (float& v : white) v = noise.bipolar();
    Biquad breath = Biquad::bandpass(500.0, 0.9);
    Biquad dark = Biquad::lowpass(1000.0, 0.7);
    Biquad leaves = Biquad::bandpass(2800.0, 2.0);
    OnePoleLowpass rumble(110.0);
    Buffer out(frames);
    float breathGain = 0, rumbleGain = 0, leavesGain = 0;
    const RingWalk ring(frames);
    for (std::size_t n = 0; n < ring.steps(); ++n) {
        const std::size_t i = ring.frame(n);
        if (i % kRetuneEvery == 0) {
            const double g = std::clamp(gust(static_cast<double>(i) / kRate - lag), 0.0, 1.0);
            breath.retune(Biquad::bandpass(300.0 + 500.0 * g, 0.9));
            leaves.retune(Biquad::bandpass(2500.0 + 700.0 * g, 2.0));
            breathGain = static_cast<float>(2.0 * (0.25 + 0.75 * g * std::sqrt(g)));
            rumbleGain = static_cast<float>(1.6 * (0.5 + 0.5 * g));
            leavesGain = static_cast<float>(0.25 * g * g * g);
        }
        const float x = white[i];
        const float v = dark.process(breath.process(x)) * breathGain + rumble.process(x) * rumbleGain +
                        leaves.process(x) * leavesGain;
        if (ring.keep(n)) out[i] = v;
    }
    return out;
}

// A bird's phrase of a few chirps, panned to one side, written into the loop with wrap-around.
void addBirdPhrase(Buffer& left, Buffer& right, double start, Noise& noise) {
    const std::size_t frames = left.size();
    const int chirps = 2 + static_cast<int>(noise.uniform() * 4.0f);
    const int style = static_cast<int>(noise.uniform() * 3.0f);
    const double base = noise.range(2800.0f, 4200.0f);
    const double pan = noise.range(0.15f, 0.85f);
    const double gl = std::cos(pan * kPi / 2), gr = std::sin(pan * kPi / 2);
    const double gap = noise.range(0.09f, 0.16f);
    double at = start;
    Buffer chirp;
    for (int c = 0; c < chirps; ++c) {
        const double length = noise.range(0.05f, 0.11f);
        const double level = noise.range(0.6f, 1.0f);
        chirp.assign(framesFor(length), 0.0f);
        addHarmonicTone(
            chirp, 0.0, length, 1,
            [=](double t) {
                const double u = t / length;
                switch (style) {
                    case 0: return base * (1.3 - 0.4 * u);                                // falling whistle
                    case 1: return base * (1.0 + 0.06 * std::sin(2.0 * kPi * 28.0 * t));  // trill
                    default: return base * (0.8 + 0.35 * u * u);                          // rising call
                }
            },
            [=](double t) {
                const double e = std::sin(kPi * std::min(1.0, t / length));
                return level * e * e;
            },
            [](double) { return 0.0; });
        const std::size_t first = framesFor(at);
        for (std::size_t i = 0; i < chirp.size(); ++i) {
            const std::size_t k = (first + i) % frames;
            left[k] += static_cast<float>(chirp[i] * gl);
            right[k] += static_cast<float>(chirp[i] * gr);
        }
        at += length + gap;
    }
}

}  // namespace

Pcm ambient() {
    const std::size_t frames = framesFor(kAmbientLoop);
    Buffer left = wind(frames, 0.0, 0xA1B1);
    Buffer right = wind(frames, 0.35, 0xA1B2);
    // Birds are a garnish: quieter than the wind's swells, a handful of phrases in ten seconds, the last
    // one running over the end of the loop into its start.
    Buffer birdsL(frames, 0.0f), birdsR(frames, 0.0f);
    Noise noise(0xB12D);
    for (double at : {0.9, 3.1, 4.3, 6.8, 8.6, 9.7}) addBirdPhrase(birdsL, birdsR, at, noise);
    constexpr float kBirds = 0.15f;
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] += kBirds * birdsL[i];
        right[i] += kBirds * birdsR[i];
    }
    removeDc(left);
    removeDc(right);
    // The loops are beds under everything else, so they peak lower than the one-shots.
    Pcm pcm = toPcm(left, right, 0.3);
    pcm.loop = true;
    return pcm;
}

Pcm engineHum() {
    // A diesel at idle: a rich harmonic tone on kEngineIdleHz, each firing cycle a little stronger or
    // weaker than the last, a breath of noise on every firing stroke and a low half-speed throb.
    constexpr std::size_t kPeriod = kSampleRate / kEngineIdleHz;
    static_assert(kPeriod * kEngineIdleHz == kSampleRate, "the hum's period must be a whole number of frames");
    constexpr std::size_t kCycles = 2 * kEngineIdleHz;  // two seconds
    constexpr std::size_t frames = kPeriod * kCycles;
    Noise noise(0xE461);

    // One period of the tone, built from its partials; the loop repeats it.
    constexpr int kPartials = 30;
    std::array<double, kPartials + 1> phases{};
    for (double& p : phases) p = 2.0 * kPi * noise.uniform();
    Buffer period(kPeriod, 0.0f);
    for (int n = 1; n <= kPartials; ++n) {
        const double hz = n * static_cast<double>(kEngineIdleHz);
        // Soft above 650 Hz; the fundamental held back, since small speakers cannot play it and it
        // would only eat the headroom; even partials a little stronger, for the firing pairs.
        const double level = std::pow(n, -0.85) / (1.0 + (hz / 650.0) * (hz / 650.0)) * (n == 1 ? 0.5 : n % 2 == 0 ? 1.3 : 1.0);
        for (std::size_t j = 0; j < kPeriod; ++j) {
            const double theta = 2.0 * kPi * static_cast<double>(j) / kPeriod;
            period[j] += static_cast<float>(level * std::sin(n * theta + phases[static_cast<std::size_t>(n)]));
        }
    }

    // The strength of each cycle, eased from one cycle's middle to the next, around the ring; and
    // within a period, where the firing strokes fall. Both depend only on the frame's place in its
    // period, so they are tables.
    std::array<double, kCycles> strength{};
    for (double& s : strength) s = noise.range(0.88f, 1.12f);
    std::array<double, kPeriod> ease{}, stroke{};
    for (std::size_t j = 0; j < kPeriod; ++j) {
        const double u = static_cast<double>(j) / kPeriod;  // place in the period
        const double fromMiddle = u < 0.5 ? u + 0.5 : u - 0.5;
        ease[j] = 0.5 - 0.5 * std::cos(kPi * fromMiddle);
        const double half = 0.5 + 0.5 * std::cos(4.0 * kPi * u);
        stroke[j] = half * half * half * half;
    }
    auto strengthAt = [&](std::size_t i) {
        const std::size_t cycle = i / kPeriod, j = i % kPeriod;
        // Before the period's middle the ease runs from the previous cycle to this one, after it from
        // this one to the next.
        const std::size_t from = j < kPeriod / 2 ? (cycle + kCycles - 1) % kCycles : cycle;
        return strength[from] * (1.0 - ease[j]) + strength[(from + 1) % kCycles] * ease[j];
    };
    std::array<float, 2 * kPeriod> throb{};
    for (std::size_t j = 0; j < throb.size(); ++j) throb[j] = static_cast<float>(std::sin(kPi * static_cast<double>(j) / kPeriod));

    Buffer white(frames);
    for (float& v : white) v = noise.bipolar();
    Buffer breath(frames);
    Biquad lp = Biquad::lowpass(500.0, 0.7);
    const RingWalk ring(frames);
    for (std::size_t n = 0; n < ring.steps(); ++n) {
        const std::size_t i = ring.frame(n);
        const float v = lp.process(white[i]);
        if (ring.keep(n)) breath[i] = v;
    }

    Buffer b(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t j = i % kPeriod;
        b[i] = static_cast<float>(strengthAt(i) * period[j] + 1.4 * breath[i] * stroke[j] + 0.12 * throb[i % throb.size()]);
    }
    removeDc(b);
    Pcm pcm = toPcm(b, 0.35);
    pcm.loop = true;
    return pcm;
}

Pcm edgeRumble() {
    // Tyres drumming over a rumble strip: twenty thumps a second, each a low knock on 48, 96 and 150 Hz
    // (whole numbers of cycles in the one-second loop) with a rasp of gravel, over well before the next.
    constexpr double kLoop = 1.0, kSlot = 0.05;
    const std::size_t frames = framesFor(kLoop);
    Noise noise(0xED6E);
    Buffer grit(frames);
    Biquad lp = Biquad::lowpass(700.0, 0.7);
    const RingWalk ring(frames);
    for (std::size_t n = 0; n < ring.steps(); ++n) {
        const std::size_t i = ring.frame(n);
        const float v = lp.process(noise.bipolar());
        if (ring.keep(n)) grit[i] = v;
    }
    Buffer b(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double slot = std::fmod(t, kSlot);
        const double env = std::min(slot / 0.003, 1.0) * std::exp(-slot / 0.011);
        const double knock = std::sin(2 * kPi * 48 * t) + 0.6 * std::sin(2 * kPi * 96 * t + 1.0) +
                             0.3 * std::sin(2 * kPi * 150 * t + 2.0);
        b[i] = static_cast<float>(env * (knock + 1.2 * grit[i]));
    }
    removeDc(b);
    Pcm pcm = toPcm(b, 0.5);
    pcm.loop = true;
    return pcm;
}

}  // namespace sound::recipes
