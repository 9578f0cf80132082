/*
 * Measures the synthesized sound clips sample by sample and checks the curve that turns driving
 * speed into engine pitch and volume. One table of expected formats and lengths feeds three
 * parameterized suites: the whole table, its one-shots and its loops, which obey opposite rules at
 * their ends. The clips are made once and shared read-only, and one test makes them afresh to
 * prove that the result repeats. Further tests tie the table's size to the clip count and the
 * hum's loop to the idle note.
 */
#include "content/sound/clips.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "content/sound/engine_tone.hpp"

namespace {

using sound::Clip;
using sound::Pcm;

// Synthesized on the first call and kept for the rest of the run; const keeps one test from
// changing what the next one measures.
const sound::SoundBank& bank() {
    static const sound::SoundBank b = sound::SoundBank::synthesizeAll();
    return b;
}

// Samples are interleaved: in a stereo clip, frame 3 of channel 1 sits at index 3 * 2 + 1 = 7.
std::vector<int> channel(const Pcm& p, int c) {
    std::vector<int> out(p.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = p.samples[i * static_cast<std::size_t>(p.channels) + static_cast<std::size_t>(c)];
    return out;
}

// Covers from up to but not including to. The range must not be empty, or 0 / 0 gives NaN.
double rms(const std::vector<int>& x, std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
    return std::sqrt(e / static_cast<double>(to - from));
}

struct Expected {
    Clip clip;
    int channels;
    bool loop;
    double minSeconds, maxSeconds;
};

// What the game expects of each clip: a click is over at once, a jingle takes a second or two, loops
// are long enough not to be heard repeating in a hurry.
const Expected kExpected[] = {
    {Clip::Click, 1, false, 0.02, 0.10},          {Clip::Coin, 1, false, 0.3, 0.8},
    {Clip::Checkpoint, 1, false, 0.6, 1.6},       {Clip::TimerPickup, 1, false, 0.4, 1.2},
    {Clip::TypewriterKey, 1, false, 0.03, 0.09},  {Clip::TypewriterLoop, 1, true, 1.0, 4.0},
    {Clip::FailSting, 1, false, 1.0, 2.5},        {Clip::SuccessFanfare, 1, false, 1.0, 2.5},
    {Clip::FireBurst, 1, false, 0.8, 2.5},        {Clip::GateOpen, 1, false, 1.0, 3.0},
    {Clip::Ambient, 2, true, 8.0, 20.0},          {Clip::EngineHum, 1, true, 0.5, 4.0},
    {Clip::EdgeRumble, 1, true, 0.5, 2.0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected.
void PrintTo(const Expected& e, std::ostream* os) { *os << sound::clipName(e.clip); }

class EachClip : public testing::TestWithParam<Expected> {};

TEST_P(EachClip, HasItsFormatAndLength) {
    const Expected& e = GetParam();
    const Pcm& p = bank()[e.clip];
    EXPECT_EQ(p.rate, sound::kSampleRate);
    EXPECT_EQ(p.channels, e.channels);
    EXPECT_EQ(p.loop, e.loop);
    ASSERT_FALSE(p.samples.empty());
    EXPECT_EQ(p.samples.size() % static_cast<std::size_t>(p.channels), 0u);
    EXPECT_GE(p.seconds(), e.minSeconds);
    EXPECT_LE(p.seconds(), e.maxSeconds);
}

TEST_P(EachClip, IsLoudEnoughWithHeadroomAndNeverClips) {
    const Pcm& p = bank()[GetParam().clip];
    int peak = 0;
    int atFullScale = 0;
    for (std::int16_t s : p.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (s <= -32767 || s >= 32767) ++atFullScale;
    }
    EXPECT_EQ(atFullScale, 0);
    // On the 16-bit scale the peak has to lie between 8191 and 26213, both included.
    EXPECT_LE(peak, static_cast<int>(0.8 * 32767)) << "several clips at once must not overload the mix";
    EXPECT_GE(peak, static_cast<int>(0.25 * 32767));
}

TEST_P(EachClip, IsNotHarsh) {
    // The power-weighted mean frequency, from the ratio of the first difference's power to the
    // signal's: a clip full of fizz or hiss climbs far above the few kilohertz these have.
    const Pcm& p = bank()[GetParam().clip];
    double signal = 0, change = 0;
    for (int c = 0; c < p.channels; ++c) {
        const std::vector<int> x = channel(p, c);
        for (std::size_t i = 1; i < x.size(); ++i) {
            signal += static_cast<double>(x[i]) * x[i];
            const double d = x[i] - x[i - 1];
            change += d * d;
        }
    }
    // For a pure tone of f Hz the power ratio is 4 sin^2(pi f / rate), so half its root is a sine
    // and asin leads back to f. A ratio of 1 gives asin(0.5) = pi / 6, a sixth of the sample rate.
    // A silent clip gives NaN, which fails the comparison.
    const double meanHz = std::asin(std::sqrt(change / signal) / 2.0) * sound::kSampleRate / 3.14159265358979;
    EXPECT_LT(meanHz, 3500.0);
}

std::vector<Expected> whereLoopIs(bool loop) {
    std::vector<Expected> out;
    for (const Expected& e : kExpected)
        if (e.loop == loop) out.push_back(e);
    return out;
}

// A parameterized suite runs its tests on all its values, so rules for one kind of clip need a
// fixture of their own.
class EachOneShot : public EachClip {};
class EachLoop : public EachClip {};

TEST_P(EachOneShot, StartsAndEndsOnSilence) {
    const Pcm& p = bank()[GetParam().clip];
    for (int c = 0; c < p.channels; ++c) {
        const std::vector<int> x = channel(p, c);
        EXPECT_EQ(x.front(), 0);
        EXPECT_EQ(x.back(), 0);
        // And it gets there gently: the last 2 ms hold nothing louder than a whisper.
        const std::size_t tail = static_cast<std::size_t>(0.002 * p.rate);
        // The subtraction is unsigned, so the clip must last at least 2 ms; the table asks 20 ms
        // of the shortest.
        for (std::size_t i = x.size() - tail; i < x.size(); ++i) EXPECT_LE(std::abs(x[i]), 200) << "frame " << i;
    }
}

TEST_P(EachLoop, RunsOnIntoItsStartWithoutASeam) {
    const Pcm& p = bank()[GetParam().clip];
    for (int c = 0; c < p.channels; ++c) {
        const std::vector<int> x = channel(p, c);
        std::vector<int> steps;
        for (std::size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99.9th percentile, not the maximum, so a few freak jumps inside the clip don't
        // excuse a jump at the seam: of 10000 sorted steps it takes index 9990, with nine above
        // it.
        const int usualLargeStep = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(x.front() - x.back()), usualLargeStep) << "channel " << c;
        // No fade at either end: a loop that swells in or dies out pumps on every repeat.
        const std::size_t w = static_cast<std::size_t>(0.1 * p.rate);
        const double whole = rms(x, 0, x.size());
        EXPECT_GT(rms(x, 0, w), 0.25 * whole) << "channel " << c;
        EXPECT_GT(rms(x, x.size() - w, x.size()), 0.25 * whole) << "channel " << c;
        // Nor an offset, which would click each time the loop starts or stops.
        double sum = 0;
        for (int v : x) sum += v;
        EXPECT_LT(std::fabs(sum / static_cast<double>(x.size())), 0.005 * 32767) << "channel " << c;
    }
}

// Synthesis must not depend on state left by earlier calls, such as a random generator that runs
// on.
TEST_P(EachClip, IsTheSameOnEveryRun) {
    const Clip clip = GetParam().clip;
    const Pcm again = sound::synthesize(clip);
    EXPECT_EQ(again.samples, bank()[clip].samples);
    EXPECT_EQ(again.channels, bank()[clip].channels);
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, hence the swap of
// hyphens.
std::string nameOf(const testing::TestParamInfo<Expected>& info) {
    std::string name(sound::clipName(info.param.clip));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Clips, EachClip, testing::ValuesIn(kExpected), nameOf);
INSTANTIATE_TEST_SUITE_P(Clips, EachOneShot, testing::ValuesIn(whereLoopIs(false)), nameOf);
INSTANTIATE_TEST_SUITE_P(Clips, EachLoop, testing::ValuesIn(whereLoopIs(true)), nameOf);

TEST(Clips, EveryClipHasItsOwnNameAndAnExpectation) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < sound::kClipCount; ++i) {
        const std::string name(sound::clipName(static_cast<Clip>(i)));
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // A clip added to the enum and its count but not to the table would escape the suites above;
    // this makes it fail here.
    EXPECT_EQ(std::size(kExpected), sound::kClipCount);
}

TEST(EngineHum, HoldsAWholeNumberOfIdlePeriodsAndSoundsTheIdleNote) {
    const Pcm& p = bank()[Clip::EngineHum];
    // Frames / rate * idle Hz is the number of cycles, whole when the remainder is 0. At 1000
    // frames a second and 40 Hz, 75 frames hold 3 cycles, while 80 leave a remainder of 200.
    EXPECT_EQ(p.frames() * sound::kEngineIdleHz % static_cast<std::size_t>(p.rate), 0u);
    // The waveform repeats every idle period (up to the small cycle-to-cycle wobble), and not
    // after half of one: the fundamental is the idle note, not an octave above it.
    const std::vector<int> x = channel(p, 0);
    // Normalized correlation of the clip with itself lag frames later: 1 for the same shape, near
    // 0 for unrelated ones, whatever the loudness.
    auto similarity = [&](std::size_t lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i + lag < x.size(); ++i) {
            xy += static_cast<double>(x[i]) * x[i + lag];
            xx += static_cast<double>(x[i]) * x[i];
            yy += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        return xy / std::sqrt(xx * yy);
    };
    const std::size_t period = static_cast<std::size_t>(p.rate / sound::kEngineIdleHz);
    EXPECT_GT(similarity(period), 0.8);
    // For a note an octave up, half the idle period would be a full period and score as high as
    // the line above.
    EXPECT_LT(similarity(period / 2), 0.5);
}

TEST(EngineTone, RisesWithSpeedFromIdleToTheTopNoteAndStaysThere) {
    EXPECT_FLOAT_EQ(sound::engineTone(0.0f).pitch, 1.0f);
    float last = 0.0f;
    // Steps of 0.5 are exact in binary, so the loop does reach 40. Equal pitches pass, as the
    // curve may go flat at the top.
    for (float v = 0.0f; v <= 40.0f; v += 0.5f) {
        const sound::EngineTone t = sound::engineTone(v);
        EXPECT_GE(t.pitch, last) << v;
        EXPECT_GE(t.volume, 0.0f);
        EXPECT_LE(t.volume, 1.0f);
        last = t.pitch;
    }
    EXPECT_FLOAT_EQ(sound::engineTone(sound::kEngineTopSpeed).pitch, sound::kEngineTopPitch);
    EXPECT_FLOAT_EQ(sound::engineTone(100.0f).pitch, sound::kEngineTopPitch);
    // Halfway up the speed range, most of the climb is done.
    EXPECT_GT(sound::engineTone(sound::kEngineTopSpeed / 2).pitch, 1.0f + 0.5f * (sound::kEngineTopPitch - 1.0f));
}

TEST(EngineTone, ReversingSoundsLikeDrivingForwardAndNonsenseSoundsLikeIdle) {
    EXPECT_FLOAT_EQ(sound::engineTone(-8.0f).pitch, sound::engineTone(8.0f).pitch);
    // NaN fails every ordered comparison, so it can slip through a plain clamp and needs its own
    // answer. Infinite reverse speed is merely very fast and gets the top pitch.
    EXPECT_FLOAT_EQ(sound::engineTone(std::nanf("")).pitch, 1.0f);
    EXPECT_FLOAT_EQ(sound::engineTone(-INFINITY).pitch, sound::kEngineTopPitch);
}

}  // namespace
