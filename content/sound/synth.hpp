#pragma once
// Building blocks of the clip recipes: a seeded noise source, decaying partials, harmonic tones with a
// moving pitch, filters, edge fades and the conversion to 16-bit PCM. Everything works on mono float
// buffers at kSampleRate, with a fixed seed per recipe, so a clip is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/sound/pcm.hpp"

namespace sound::synth {

using Buffer = std::vector<float>;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRate = kSampleRate;

inline std::size_t framesFor(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
inline Buffer silence(double seconds) { return Buffer(framesFor(seconds), 0.0f); }

// xorshift64*: cheap, and the same sequence on every machine.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed == 0 ? 0x9E3779B97F4A7C15ull : seed) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float bipolar() { return uniform() * 2.0f - 1.0f; }                                 // [-1, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

// One partial of a bell-like note: frequency ratio to the note, level, and how much faster than the
// note's own decay it dies away (higher partials ring shorter, which keeps a chime soft).
struct Partial {
    double ratio = 1.0;
    double level = 1.0;
    double decayScale = 1.0;
};

// A sine partial starting at `start` seconds: raised-cosine attack over `attack` seconds, then an
// exponential decay with time constant `decay` seconds, until it has fallen 80 dB or the buffer ends.
void addPartial(Buffer& out, double start, double hz, double amp, double attack, double decay);
void addBell(Buffer& out, double start, double hz, double amp, double attack, double decay,
             std::span<const Partial> partials);

// Second-order filter sections (the audio cookbook's forms). retune() keeps the state, so a filter can
// sweep while it runs.
class Biquad {
public:
    static Biquad lowpass(double hz, double q);
    static Biquad highpass(double hz, double q);
    static Biquad bandpass(double hz, double q);  // 0 dB at the centre
    void retune(const Biquad& shape);
    float process(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0;
};

class OnePoleLowpass {
public:
    explicit OnePoleLowpass(double hz) : a_(static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / kRate))) {}
    float process(float x) { return y_ += a_ * (x - y_); }

private:
    float a_;
    float y_ = 0;
};

// Filtered noise with an attack and an exponential decay, added from `start` until it has fallen
// 80 dB (about nine time constants), so it never stops on a step.
void addNoiseBurst(Buffer& out, double start, Biquad filter, double amp, double attack, double decay, Noise& noise);

// A harmonic tone from `start` for `length` seconds whose pitch, level and brightness follow the
// given functions of the time since its start. Harmonic n sounds at brightness^(n-1) / n of the
// fundamental; up to 16 harmonics, those above 15 kHz left out. The phase runs on, so glides are smooth.
// The three functions are read every kControlFrames frames and eased linearly in between (fast
// enough for any vibrato or envelope a clip has); the fundamental's phasor is turned by a short
// series for the step's sine and cosine, so the loop has no transcendental call per frame.
inline constexpr std::size_t kControlFrames = 16;

template <class Hz, class Level, class Brightness>
void addHarmonicTone(Buffer& out, double start, double length, int harmonics, Hz hz, Level level,
                     Brightness brightness) {
    const std::size_t first = framesFor(start);
    const std::size_t count = std::min(framesFor(length), out.size() > first ? out.size() - first : 0);
    double c = 1.0, s = 0.0;  // cos and sin of the fundamental's phase
    double f0 = hz(0.0), a0 = level(0.0), b0 = brightness(0.0);
    constexpr int kMaxHarmonics = 16;
    harmonics = std::clamp(harmonics, 1, kMaxHarmonics);
    double inverse[kMaxHarmonics + 1];
    for (int k = 1; k <= harmonics; ++k) inverse[k] = 1.0 / k;
    for (std::size_t block = 0; block < count; block += kControlFrames) {
        const double tEnd = static_cast<double>(block + kControlFrames) / kRate;
        const double f1 = hz(tEnd), a1 = level(tEnd), b1 = brightness(tEnd);
        const std::size_t n = std::min(kControlFrames, count - block);
        const double top = std::max(f0, f1);
        const int audible = std::clamp(static_cast<int>(15000.0 / std::max(top, 1.0)), 1, harmonics);
        for (std::size_t j = 0; j < n; ++j) {
            const double u = static_cast<double>(j) / kControlFrames;
            const double f = f0 + (f1 - f0) * u, a = a0 + (a1 - a0) * u, b = b0 + (b1 - b0) * u;
            const double c2 = 2.0 * c;
            double sPrev = 0.0, sn = s, sum = 0.0, weight = 1.0;
            for (int k = 1; k <= audible; ++k) {
                sum += weight * inverse[k] * sn;
                const double sNext = c2 * sn - sPrev;  // sin((k+1)θ) from sin(kθ) and sin((k-1)θ)
                sPrev = sn;
                sn = sNext;
                weight *= b;
            }
            out[first + block + j] += static_cast<float>(a * sum);
            const double d = 2.0 * kPi * f / kRate, d2 = d * d;
            const double cd = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
            const double sd = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
            const double nc = c * cd - s * sd;
            s = s * cd + c * sd;
            c = nc;
        }
        const double r = 1.0 / std::sqrt(c * c + s * s);  // keep the phasor on the unit circle
        c *= r;
        s *= r;
        f0 = f1;
        a0 = a1;
        b0 = b1;
    }
}

// Raised-cosine fades at both ends: a one-shot starts and ends on zero, so it never clicks.
void fadeEdges(Buffer& buf, double in, double out);
void removeDc(Buffer& buf);
// Scales so the largest magnitude is `peak` of full scale (0 < peak < 1) and rounds to 16 bits.
Pcm toPcm(const Buffer& mono, double peak);
Pcm toPcm(const Buffer& left, const Buffer& right, double peak);

}  // namespace sound::synth
