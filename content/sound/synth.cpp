/*
 * Builds clips by mixing into a caller's float buffer: decaying sines and filtered noise are added
 * to what is already there, the buffer is then faded or centred on zero, and toPcm turns it into
 * 16-bit samples. The adders never resize the buffer, so a sound that runs past its end is cut
 * there. Since toPcm scales to the loudest sample, it comes last, and the levels given to the
 * adders matter only relative to each other.
 */
#include "content/sound/synth.hpp"

#include <algorithm>

namespace sound::synth {

namespace {

// Below this a decaying partial is inaudible under everything else of the clip (-80 dB).
constexpr double kInaudible = 1e-4;

struct Coefficients {
    double b0, b1, b2, a0, a1, a2;
};

// Kind 0 is low-pass, 1 high-pass, anything else band-pass. The clamp keeps hz between 10 and
// 19845, so w0 stays inside (0, pi) and, for a positive q, alpha is positive and a0 above 1, which
// makes the callers' division by a0 sound.
Coefficients cookbook(double hz, double q, int kind) {
    const double w0 = 2.0 * kPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
    const double cosw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    switch (kind) {
        case 0: return {(1 - cosw) / 2, 1 - cosw, (1 - cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha};
        case 1: return {(1 + cosw) / 2, -(1 + cosw), (1 + cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha};
        default: return {alpha, 0, -alpha, 1 + alpha, -2 * cosw, 1 - alpha};
    }
}

}  // namespace

void addPartial(Buffer& out, double start, double hz, double amp, double attack, double decay) {
    // At or above half the sample rate a sine would alias to a wrong, lower pitch, so it is
    // dropped.
    if (hz <= 0.0 || hz >= kRate / 2) return;
    const std::size_t first = framesFor(start);
    // At least one frame, so the ramp never divides by zero and the first sample is zero.
    const std::size_t attackFrames = std::max<std::size_t>(1, framesFor(attack));
    const double w = 2.0 * kPi * hz / kRate;
    const double cr = std::cos(w), sr = std::sin(w);
    // Factor per frame: a decay of 0.07 s takes 3087 frames to fall to 1/e, and about 9.2 times
    // that to reach the cutoff.
    const double fall = std::exp(-1.0 / (decay * kRate));
    // The partial is a phasor turned by a fixed angle per frame: no sine per sample. Double precision
    // keeps it on the unit circle for the few seconds a note lasts.
    double x = 1.0, y = 0.0, env = amp;
    // An amp of zero or less fails the test at once and adds nothing.
    for (std::size_t i = 0; first + i < out.size() && env > kInaudible * amp; ++i) {
        double shape = 1.0;
        if (i < attackFrames) shape = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / attackFrames);
        out[first + i] += static_cast<float>(y * env * shape);
        const double nx = x * cr - y * sr;
        y = x * sr + y * cr;
        x = nx;
        if (i >= attackFrames) env *= fall;
    }
}

void addBell(Buffer& out, double start, double hz, double amp, double attack, double decay,
             std::span<const Partial> partials) {
    // A larger decayScale shortens the ring: 0.16 s with a scale of 1.8 gives about 0.089 s.
    for (const Partial& p : partials) addPartial(out, start, hz * p.ratio, amp * p.level, attack, decay / p.decayScale);
}

Biquad Biquad::lowpass(double hz, double q) {
    const Coefficients c = cookbook(hz, q, 0);
    Biquad f;
    // Dividing by a0 makes the output's own coefficient 1, the form process() assumes.
    f.b0_ = static_cast<float>(c.b0 / c.a0);
    f.b1_ = static_cast<float>(c.b1 / c.a0);
    f.b2_ = static_cast<float>(c.b2 / c.a0);
    f.a1_ = static_cast<float>(c.a1 / c.a0);
    f.a2_ = static_cast<float>(c.a2 / c.a0);
    return f;
}

Biquad Biquad::highpass(double hz, double q) {
    const Coefficients c = cookbook(hz, q, 1);
    Biquad f;
    f.b0_ = static_cast<float>(c.b0 / c.a0);
    f.b1_ = static_cast<float>(c.b1 / c.a0);
    f.b2_ = static_cast<float>(c.b2 / c.a0);
    f.a1_ = static_cast<float>(c.a1 / c.a0);
    f.a2_ = static_cast<float>(c.a2 / c.a0);
    return f;
}

Biquad Biquad::bandpass(double hz, double q) {
    const Coefficients c = cookbook(hz, q, 2);
    Biquad f;
    f.b0_ = static_cast<float>(c.b0 / c.a0);
    f.b1_ = static_cast<float>(c.b1 / c.a0);
    f.b2_ = static_cast<float>(c.b2 / c.a0);
    f.a1_ = static_cast<float>(c.a1 / c.a0);
    f.a2_ = static_cast<float>(c.a2 / c.a0);
    return f;
}

// The delay values z1_ and z2_ are left alone; resetting them mid-sound would make a step.
void Biquad::retune(const Biquad& shape) {
    b0_ = shape.b0_;
    b1_ = shape.b1_;
    b2_ = shape.b2_;
    a1_ = shape.a1_;
    a2_ = shape.a2_;
}

// The filter is a copy, so each burst starts from the state passed in, but the noise source is
// shared and advances one value per rendered frame. Reordering bursts or changing a decay
// therefore alters the noise of later ones.
void addNoiseBurst(Buffer& out, double start, Biquad filter, double amp, double attack, double decay, Noise& noise) {
    const std::size_t first = framesFor(start);
    const std::size_t attackFrames = std::max<std::size_t>(1, framesFor(attack));
    const double fall = std::exp(-1.0 / (decay * kRate));
    double env = amp;
    for (std::size_t i = 0; first + i < out.size() && env > kInaudible * amp; ++i) {
        double shape = 1.0;
        if (i < attackFrames) shape = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / attackFrames);
        out[first + i] += static_cast<float>(filter.process(noise.bipolar()) * env * shape);
        if (i >= attackFrames) env *= fall;
    }
}

void fadeEdges(Buffer& buf, double in, double out) {
    const std::size_t n = buf.size();
    // Capped at the buffer's length, so short buffers get overlapping fades and an empty one is
    // left untouched.
    const std::size_t inFrames = std::min(n, std::max<std::size_t>(1, framesFor(in)));
    const std::size_t outFrames = std::min(n, std::max<std::size_t>(1, framesFor(out)));
    for (std::size_t i = 0; i < inFrames; ++i)
        buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / inFrames));
    for (std::size_t i = 0; i < outFrames; ++i)
        buf[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / outFrames));
}

// Shifts every sample by the mean, so running it after fadeEdges would lift the faded ends off
// zero.
void removeDc(Buffer& buf) {
    if (buf.empty()) return;
    double sum[4] = {0, 0, 0, 0};  // four running sums, so the additions do not wait on each other
    std::size_t i = 0;
    for (; i + 4 <= buf.size(); i += 4)
        for (std::size_t k = 0; k < 4; ++k) sum[k] += buf[i + k];
    for (; i < buf.size(); ++i) sum[0] += buf[i];
    const auto mean = static_cast<float>((sum[0] + sum[1] + sum[2] + sum[3]) / static_cast<double>(buf.size()));
    for (float& v : buf) v -= mean;
}

namespace {

double largest(const Buffer& buf) {
    float m = 0.0f;
    for (float v : buf) m = std::max(m, std::fabs(v));
    return m;
}

std::int16_t quantize(float v, double scale) {
    // To nearest, halves away from zero; without a branch, since noise flips its sign at random.
    const double s = std::clamp(v * scale, -32767.0, 32767.0);
    // The cast drops the fraction, so -2.6 becomes -3.1 and then -3; at the clamp limit 32767.5
    // still gives 32767.
    return static_cast<std::int16_t>(s + std::copysign(0.5, s));
}

}  // namespace

Pcm toPcm(const Buffer& mono, double peak) {
    const double m = largest(mono);
    // With peak 0.4 and a largest sample of 2.0 the scale is 6553.4, so that sample becomes 13107.
    // Silence takes scale 0 instead of dividing by zero.
    const double scale = m > 0.0 ? peak * 32767.0 / m : 0.0;
    Pcm pcm;
    pcm.channels = 1;
    pcm.samples.resize(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) pcm.samples[i] = quantize(mono[i], scale);
    return pcm;
}

Pcm toPcm(const Buffer& left, const Buffer& right, double peak) {
    // One scale for both channels keeps their balance.
    const double m = std::max(largest(left), largest(right));
    const double scale = m > 0.0 ? peak * 32767.0 / m : 0.0;
    const std::size_t n = std::min(left.size(), right.size());
    Pcm pcm;
    pcm.channels = 2;
    pcm.samples.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        pcm.samples[2 * i] = quantize(left[i], scale);
        pcm.samples[2 * i + 1] = quantize(right[i], scale);
    }
    return pcm;
}

}  // namespace sound::synth
