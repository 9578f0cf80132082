/*
 * Checks VoiceRenderer by calling render() directly, without an audio device or a thread, so the
 * output can be compared with exact arithmetic. The clips are made in memory: constants show gain
 * and length, sines show pitch, position and jumps. renderInto() asks for the sound in blocks and
 * appends it to an Output, so frame numbers run on across calls and a test can point at the frame
 * where it changed something. Clips are passed by address and have to stay alive for as long as
 * the voice may read them.
 */
#include "backends/sdl_gl/audio/voice_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

using sdlgl::ClipData;
using sdlgl::VoiceRenderer;

constexpr int kRate = 44100;

// Sets no channel count, so the clip is mono and one sample is one frame. A value other than 0
// makes every frame that plays count in soundingFrames().
ClipData constant(int frames, std::int16_t value, int rate = kRate) {
    ClipData c;
    c.rate = rate;
    c.samples.assign(static_cast<std::size_t>(frames), value);
    return c;
}

// A sine of `period` frames, `periods` times over.
ClipData sine(int period, int periods, double amplitude = 10000.0) {
    // Only whole periods are written, so the last sample leads smoothly into the first and a loop
    // has no step of its own.
    ClipData c;
    c.rate = kRate;
    for (int i = 0; i < period * periods; ++i)
        c.samples.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * i / period))));
    return c;
}

// Renders in blocks of `block` frames, the way the mixer's callback asks, into stereo frames.
struct Output {
    std::vector<std::int16_t> left, right;
};

using Bus = VoiceRenderer::Bus;
// Full volume with the pause on, so any silence comes from the pause alone.
constexpr Bus kPaused{1.0f, true};

// The given bus applies to every block of the call, and the default stands for normal playing. The
// last block may be short: 1500 frames are asked for as 512, 512 and 476.
void renderInto(Output& out, VoiceRenderer& v, std::size_t frames, std::size_t block = 512, int rate = kRate,
                Bus bus = {}) {
    std::vector<std::int16_t> buf;
    for (std::size_t done = 0; done < frames; done += block) {
        const std::size_t n = std::min(block, frames - done);
        buf.assign(2 * n, 12345);  // rubbish: the renderer must overwrite every sample
        v.render(buf.data(), n, 2, rate, bus);
        for (std::size_t i = 0; i < n; ++i) {
            out.left.push_back(buf[2 * i]);
            out.right.push_back(buf[2 * i + 1]);
        }
    }
}

// Counts samples other than 0. For a constant clip that is its length in the output; a sine also
// has zeros of its own, so with sines the tests only compare the count with 0.
std::size_t soundingFrames(const std::vector<std::int16_t>& x) {
    return static_cast<std::size_t>(std::count_if(x.begin(), x.end(), [](std::int16_t s) { return s != 0; }));
}

// A click shows up as a large difference between neighbouring samples. `from` is the later frame
// of the first pair compared, and it is raised to at least 1 because each step looks back by one.
int largestStep(const std::vector<std::int16_t>& x, std::size_t from = 1) {
    int m = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < x.size(); ++i) m = std::max(m, std::abs(x[i] - x[i - 1]));
    return m;
}

// Looks at pairs of neighbours within the range up to but not including `to`. Zero counts as
// positive, so touching zero from above is no crossing.
int zeroCrossings(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((x[i - 1] < 0) != (x[i] < 0)) ++n;
    return n;
}

TEST(VoiceRenderer, PlaysAMonoClipUnchangedOnBothChannelsThenFallsSilent) {
    ClipData clip = sine(100, 10);
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    renderInto(out, v, 1500);
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(out.left[i], clip.samples[i]) << i;
        ASSERT_EQ(out.right[i], clip.samples[i]) << i;
    }
    // The clip ends at frame 1000, inside the second block, so the renderer must also clear the
    // rest of a block it has only partly filled.
    EXPECT_EQ(soundingFrames({out.left.begin() + 1000, out.left.end()}), 0u);
    EXPECT_FALSE(v.sounding());
}

TEST(VoiceRenderer, KeepsTheChannelsOfAStereoClipApartAndFoldsThemForAMonoOutput) {
    ClipData clip;
    clip.rate = kRate;
    clip.channels = 2;
    for (int i = 0; i < 64; ++i) {
        clip.samples.push_back(1000);
        clip.samples.push_back(-3000);
    }
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    // Uses half of the 64 frames, so the mono render below still has clip left to read.
    renderInto(out, v, 32);
    EXPECT_EQ(out.left[10], 1000);
    EXPECT_EQ(out.right[10], -3000);
    std::vector<std::int16_t> mono(32);
    v.render(mono.data(), mono.size(), 1, kRate, Bus{});
    // A mono output gets the average of the two channels: (1000 - 3000) / 2 = -1000.
    EXPECT_EQ(mono[5], -1000);
}

// The last field is outRate / (clipRate * pitch): a 22050 Hz clip at pitch 1 on a 44100 Hz output
// spends 2 output frames on each of its own.
struct Speed {
    const char* what;
    int clipRate, outRate;
    float pitch;
    double outputFramesPerClipFrame;
};

void PrintTo(const Speed& s, std::ostream* os) { *os << s.what; }

class VoiceSpeed : public testing::TestWithParam<Speed> {};

TEST_P(VoiceSpeed, ClipLastsAsLongAsItsRateAndPitchSay) {
    const Speed& s = GetParam();
    ClipData clip = constant(2000, 8000, s.clipRate);
    VoiceRenderer v;
    v.setPitch(s.pitch);
    v.play(&clip);
    Output out;
    // The longest case lasts 4000 frames, so each clip ends well within this render.
    renderInto(out, v, 20000, 512, s.outRate);
    const double expected = 2000 * s.outputFramesPerClipFrame;
    // The clip's end rarely falls exactly on an output frame: at 48000 Hz the 2000 frames last
    // about 2176.9. The tolerance allows for that.
    EXPECT_NEAR(static_cast<double>(soundingFrames(out.left)), expected, 1.5) << s.what;
    EXPECT_FALSE(v.sounding());
}

INSTANTIATE_TEST_SUITE_P(VoiceRenderer, VoiceSpeed,
                         testing::Values(Speed{"same rate", kRate, kRate, 1.0f, 1.0},
                                         Speed{"twice the pitch", kRate, kRate, 2.0f, 0.5},
                                         Speed{"half the pitch", kRate, kRate, 0.5f, 2.0},
                                         Speed{"a 22050 Hz clip", 22050, kRate, 1.0f, 2.0},
                                         Speed{"a 22050 Hz clip pitched up", 22050, kRate, 2.0f, 1.0},
                                         Speed{"a 48000 Hz output", kRate, 48000, 1.0f, 48000.0 / kRate}));

TEST(VoiceRenderer, PitchMovesTheNoteAndALoopRunsOnWithoutASeam) {
    // 441 Hz at pitch 1.5 is 661.5 Hz: 132.3 zero crossings in a tenth of a second.
    ClipData clip = sine(100, 3);
    VoiceRenderer v;
    v.setLoop(true);
    v.setPitch(1.5f);
    v.play(&clip);
    Output out;
    renderInto(out, v, 44100);
    // Measured in the first and in the last tenth of the second, so a pitch that drifts as the
    // loop wraps would show. The 300-frame clip lasts 200 output frames at pitch 1.5.
    EXPECT_NEAR(zeroCrossings(out.left, 0, 4410), 132, 2);
    EXPECT_NEAR(zeroCrossings(out.left, 44100 - 4410, 44100), 132, 2);
    // The loop wraps over 130 times in this second; a sine moving at most 0.95 * 2π/66.7 per frame
    // never steps further than that.
    EXPECT_LE(largestStep(out.left), static_cast<int>(10000 * 2 * M_PI / 66.7) + 2);
    EXPECT_TRUE(v.sounding());
}

TEST(VoiceRenderer, StoppingFadesOutWithinAFewMillisecondsWithoutAJump) {
    ClipData clip = constant(100000, 20000);
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    renderInto(out, v, 1000);
    v.stop();
    // False at once, although the fade is still to be rendered: the voice counts as stopped while
    // its tail rings out.
    EXPECT_FALSE(v.sounding());
    renderInto(out, v, 2000);
    // An even fade from 20000 to 0 moves by at most this much per frame; the extra 1 is for
    // rounding.
    EXPECT_LE(largestStep(out.left), 20000 / VoiceRenderer::kStopFadeFrames + 1);
    EXPECT_EQ(soundingFrames({out.left.begin() + 1000 + VoiceRenderer::kStopFadeFrames, out.left.end()}), 0u);
}

TEST(VoiceRenderer, APauseFadesOutHoldsTheVoicesPlaceAndGoesOnFromThereWhenLifted) {
    ClipData clip = sine(100, 100);
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    renderInto(out, v, 1000);
    renderInto(out, v, 2000, 512, kRate, kPaused);
    // Out within the fade, without a jump, and silent for the rest of the pause.
    EXPECT_EQ(soundingFrames({out.left.begin() + 1000 + VoiceRenderer::kBusFadeFrames, out.left.end()}), 0u);
    // The steepest step of the sine itself is about 628, so neither the fade nor the hold may add
    // a jump to it.
    EXPECT_LE(largestStep(out.left), static_cast<int>(10000 * 2 * M_PI / 100) + 2);
    EXPECT_TRUE(v.sounding()) << "a paused voice is still playing";
    renderInto(out, v, 2000);
    EXPECT_LE(largestStep(out.left), static_cast<int>(10000 * 2 * M_PI / 100) + 2);
    // Once faded in again, the clip goes on from where the fade-out left it: it read the frames it
    // was fading over, and not one while held.
    const std::size_t resumed = 3000 + VoiceRenderer::kBusFadeFrames;
    // With F for the fade's length, the fade-out reads F - 1 clip frames before the hold, and the
    // fade-in reads F more before full level. Output frame 3000 + F therefore matches clip frame
    // 1000 + 2F - 1.
    const std::size_t readBeforeTheHold = 1000 + VoiceRenderer::kBusFadeFrames - 1;
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(out.left[resumed + i], clip.samples[readBeforeTheHold + VoiceRenderer::kBusFadeFrames + i]) << i;
}

TEST(VoiceRenderer, AVoiceStartedWhilePausedHoldsAtItsFirstFrame) {
    ClipData clip = sine(100, 100);
    VoiceRenderer v;
    Output out;
    // Rendered before play, so the pause is already fully in force when the voice starts and there
    // is no fade-out to use up frames of the clip.
    renderInto(out, v, 100, 512, kRate, kPaused);
    v.play(&clip);
    renderInto(out, v, 2000, 512, kRate, kPaused);
    EXPECT_EQ(soundingFrames(out.left), 0u);
    // A new Output, so index 0 is the first frame after the pause and matches clip frame 0.
    Output after;
    renderInto(after, v, 2000);
    // Eased in from the very first frame of the clip.
    for (std::size_t i = 0; i < 2000; ++i) {
        // Gain rises evenly and reaches 1 at frame kBusFadeFrames - 1. The first frame already has
        // one step of gain, hence i + 1.
        const float ease = std::min(1.0f, static_cast<float>(i + 1) / VoiceRenderer::kBusFadeFrames);
        ASSERT_NEAR(after.left[i], clip.samples[i] * ease, 1.0) << i;
    }
}

TEST(VoiceRenderer, AVoiceStoppedDuringThePauseIsNotHeardAgain) {
    ClipData clip = sine(100, 100);
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    renderInto(out, v, 1000);
    renderInto(out, v, 1000, 512, kRate, kPaused);
    v.stop();
    // A second sound starts and stops while nothing can be heard. Neither it nor the one before
    // may leave a tail that comes out once the pause is lifted.
    v.play(&clip);
    v.stop();
    Output after;
    renderInto(after, v, 1000);
    EXPECT_EQ(soundingFrames(after.left), 0u);
    EXPECT_FALSE(v.sounding());
}

TEST(VoiceRenderer, TheGlobalVolumeEasesButHoldsExactlyFromAFreshStart) {
    ClipData clip = constant(100000, 20000);
    VoiceRenderer v;
    Output out;
    // Renders with no clip playing, so the voice has already taken on volume 0.5 when the sound
    // starts.
    renderInto(out, v, 512, 512, kRate, Bus{0.5f, false});
    v.play(&clip);
    renderInto(out, v, 512, 512, kRate, Bus{0.5f, false});
    EXPECT_EQ(out.left[512], 10000) << "a sound started at volume 0.5 does not ease in from 1";
    renderInto(out, v, 1024, 512, kRate, Bus{0.0f, false});
    // Starts at 513 to leave out the step from silence to 10000 at frame 512, where the clip
    // begins.
    EXPECT_LE(largestStep(out.left, 513), 20000 / VoiceRenderer::kBusFadeFrames + 1);
    EXPECT_EQ(soundingFrames({out.left.begin() + 1024 + VoiceRenderer::kBusFadeFrames, out.left.end()}), 0u);
    renderInto(out, v, 1024, 512, kRate, Bus{1.0f, false});
    // Back at exactly full level, so easing down and up again leaves no rounding error in the
    // gain.
    EXPECT_EQ(out.left.back(), 20000);
    EXPECT_LE(largestStep(out.left, 513), 20000 / VoiceRenderer::kBusFadeFrames + 1);
}

TEST(VoiceRenderer, RestartingCrossfadesIntoTheClipsStart) {
    ClipData clip = sine(100, 50);
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    // Frame 1025 would be a quarter into a period, at the peak of 10000, while the clip starts at
    // 0. A hard restart would jump by nearly the full amplitude.
    renderInto(out, v, 1025);  // stop mid-phase, far from a zero crossing
    v.play(&clip);
    EXPECT_TRUE(v.sounding());
    renderInto(out, v, 2000);
    // The old sound is gone after the crossfade: from then on it is the clip from its start.
    for (std::size_t i = VoiceRenderer::kRestartFadeFrames; i < 2000; ++i)
        ASSERT_EQ(out.left[1025 + i], clip.samples[i]) << i;
    // And the restart itself does not jump: at most a sine's step plus the fading tail's.
    EXPECT_LE(largestStep(out.left), static_cast<int>(2 * 10000 * 2 * M_PI / 100) + 10000 / VoiceRenderer::kRestartFadeFrames + 2);
}

TEST(VoiceRenderer, VolumeGlidesAcrossOneBlock) {
    ClipData clip = constant(100000, 20000);
    VoiceRenderer v;
    v.play(&clip);
    Output out;
    renderInto(out, v, 512);
    v.setVolume(0.0f);
    renderInto(out, v, 512);  // one block: 20000 down to 0
    renderInto(out, v, 512);
    // The glide is spread over the 512 frames of the block, so a step is about 39. A change
    // applied at once would step by 20000.
    EXPECT_LE(largestStep(out.left), 20000 / 512 + 1);
    // The last frame of the block has reached the target itself, so the next block starts at the
    // new volume.
    EXPECT_EQ(out.left[1023], 0);
    EXPECT_EQ(soundingFrames({out.left.begin() + 1024, out.left.end()}), 0u);
    EXPECT_TRUE(v.sounding()) << "a voice at volume 0 still plays";
}

TEST(VoiceRenderer, AVolumeSetBeforePlayHoldsFromTheFirstFrame) {
    ClipData clip = constant(1000, 20000);
    VoiceRenderer v;
    v.setVolume(0.25f);
    v.play(&clip);
    Output out;
    renderInto(out, v, 100);
    // 20000 * 0.25 = 5000 from frame 0 on: with nothing sounding yet, there is no old level to
    // glide from.
    EXPECT_EQ(out.left[0], 5000);
    EXPECT_EQ(out.left[99], 5000);
}

TEST(VoiceRenderer, TurningTheLoopOffLetsTheClipRunToItsEnd) {
    ClipData clip = constant(1000, 8000);
    VoiceRenderer v;
    v.setLoop(true);
    v.play(&clip);
    Output out;
    renderInto(out, v, 2500);
    EXPECT_TRUE(v.sounding());
    // By now the voice has read the clip twice and is 500 frames into the third pass. That pass
    // runs to its end, which makes 3000 sounding frames in all.
    v.setLoop(false);
    renderInto(out, v, 2000);
    EXPECT_FALSE(v.sounding());
    EXPECT_EQ(soundingFrames(out.left), 3000u);
}

TEST(VoiceRenderer, ADroppedClipIsNeverReadAgain) {
    ClipData a = constant(100000, 8000), b = constant(100000, 4000);
    VoiceRenderer v;
    v.play(&a);
    Output out;
    renderInto(out, v, 100);
    v.play(&b);  // a is now the fading tail
    v.drop(&a);
    Output after;
    renderInto(after, v, 100);
    // Exactly b's level. A tail of a still in the mix would raise it above 4000.
    EXPECT_EQ(after.left[0], 4000);
    // Dropping the clip that is playing ends the sound without a fade, since a fade would have to
    // go on reading the clip.
    v.drop(&b);
    EXPECT_FALSE(v.sounding());
    Output silent;
    renderInto(silent, v, 100);
    EXPECT_EQ(soundingFrames(silent.left), 0u);
}

TEST(VoiceRenderer, OutOfRangeSettingsAreClampedAndNotANumberIsIgnored) {
    ClipData clip = constant(1000, 8000);
    VoiceRenderer v;
    // A pitch of 0 would never move through the clip, so it is raised to the lowest pitch allowed.
    v.setPitch(0.0f);
    v.setVolume(7.0f);
    v.play(&clip);
    Output out;
    renderInto(out, v, 100);
    EXPECT_EQ(out.left[0], 8000) << "volume clamps to 1";
    // NaN fails every comparison, so clamping alone would let it through. Both setters have to
    // leave the earlier value in place, which is why the level below is still 8000.
    v.setPitch(std::nanf(""));
    v.setVolume(std::nanf(""));
    renderInto(out, v, 100);
    EXPECT_EQ(out.left.back(), 8000);
    // At the lowest pitch, 200 output frames have read 200 / 16 clip frames: far from the end.
    EXPECT_TRUE(v.sounding());
    ClipData empty;
    empty.rate = kRate;
    // A clip without frames replaces the sound that was playing and leaves the voice not sounding,
    // as a null clip does below.
    v.play(&empty);
    EXPECT_FALSE(v.sounding());
    v.play(nullptr);
    EXPECT_FALSE(v.sounding());
}

}  // namespace
