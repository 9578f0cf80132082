// The mixer on a real SDL2_mixer device: SDL's disk driver, which writes the mixed output to a file
// as 16-bit stereo in real time, so a test hears what was played. Where a test needs "before" and
// "after", it marks how much of the file exists at the moment of a call: everything in the file by
// then was mixed before the call.
#include "backends/sdl_gl/audio/audio_mixer.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.hpp"

namespace {

namespace fs = std::filesystem;
using sdlgl::AudioClipHandle;
using sdlgl::AudioMixer;
using sdlgl::VoiceHandle;

// SetUp asserts that the device opened at this rate, because the tests turn seconds into frames
// with it: 0.1 s is 4410 frames.
constexpr int kRate = 44100;
// Peak of the generated tones, well below the 16-bit limit of 32767, so a voice at full volume is
// not clipped and the expected peaks are plain fractions of this number.
constexpr double kAmplitude = 10000.0;
// Frames that may be mixed before a call but reach the file only after it: the buffer being mixed
// and the file's own write buffer, with room to spare.
constexpr std::size_t kInFlight = 4096;

// SDL keeps a little state until it is quit; the tests quit it at the end so leak checks stay quiet.
struct QuitSdl : testing::Environment {
    void TearDown() override { SDL_Quit(); }
};
// GoogleTest takes ownership of the environment and runs its TearDown after the last test. The
// variable exists only so that the registration happens during static initialisation, before the
// tests run.
const auto* const g_quitSdl = testing::AddGlobalTestEnvironment(new QuitSdl);

// Sets an environment variable for as long as it lives, then puts back what was there, so the
// driver chosen here does not leak into other tests of the same process.
class ScopedEnv {
public:
    // Keeps the name as a bare pointer, so it has to outlive the object; the callers here pass
    // string literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may no longer hold it once the variable has changed.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    // Empty means the variable was not set at all, which the destructor must tell apart from a
    // variable set to an empty string.
    std::optional<std::string> old_;
};

// Mono sine that starts at phase zero, so its first sample is 0. At the default 441 Hz one period
// is exactly 100 frames.
std::vector<std::int16_t> tone(double seconds, double hz = 441.0) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate)));
    return s;
}

// The recording split into its two channels. Both vectors have the same length, which the methods
// rely on when they index right by the size of left.
struct Heard {
    std::vector<std::int16_t> left, right;

    // Frames from the first to the last that is not silent, on either channel (0 if none).
    std::size_t span(std::size_t from = 0) const {
        // The length of left serves as "nothing found yet", since no real index can reach it; the
        // return below turns it into a span of 0.
        std::size_t first = left.size(), last = 0;
        for (std::size_t i = from; i < left.size(); ++i)
            if (left[i] != 0 || right[i] != 0) {
                first = std::min(first, i);
                last = i;
            }
        // Zeros between the first and the last sounding frame are counted too, so the zero
        // crossings of a sine do not shorten the span.
        return first == left.size() ? 0 : last - first + 1;
    }
    // Checks the half-open range from `from` up to `to`, cut off at the end of the recording. An
    // empty range counts as silent.
    bool silent(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < std::min(to, left.size()); ++i)
            if (left[i] != 0 || right[i] != 0) return false;
        return true;
    }
    // std::abs works on int here, so even a sample of -32768 has a correct absolute value.
    int peak(std::size_t from = 0) const {
        int p = 0;
        for (std::size_t i = from; i < left.size(); ++i) p = std::max({p, std::abs(left[i]), std::abs(right[i])});
        return p;
    }
    // Frequency from the zero crossings of the left channel, over its sounding part.
    double hz() const {
        // N crossings enclose N - 1 half periods. With crossings at frames 50, 100 and 150, that
        // is 2 / 2 periods over 100 frames, or 44100 / 100 = 441 Hz. A zero sample counts as
        // positive, so the silence before a tone that rises from zero adds no crossing.
        int crossings = 0;
        std::size_t first = 0, last = 0;
        for (std::size_t i = 1; i < left.size(); ++i)
            if ((left[i - 1] < 0) != (left[i] < 0)) {
                if (crossings++ == 0) first = i;
                last = i;
            }
        return crossings < 2 ? 0.0 : (crossings - 1) / 2.0 * kRate / static_cast<double>(last - first);
    }
};

// Gives each test an open mixer, a one-shot clip, a loopable clip and one voice. A test drives the
// mixer, lets real time pass with hear(), and then calls finish() to get the recording. Questions
// to the mixer itself must come before finish(), which destroys it.
class DiskMixer : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel from writing into the
        // same file.
        dir_ = fs::temp_directory_path() / ("hr-audio-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterised test contains a slash, so the path can be more than one
        // level deep and needs create_directories.
        fs::create_directories(dir_);
        file_ = dir_ / "out.raw";
        // Both variables must be in place before the mixer is built, because SDL reads them when
        // it opens the audio device.
        driver_.emplace("SDL_AUDIODRIVER", "disk");
        output_.emplace("SDL_DISKAUDIOFILE", file_.string());
        mixer_.emplace(log_);
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // again that there is a device.
        ASSERT_FALSE(mixer_->silent()) << "the disk driver must open";
        ASSERT_EQ(mixer_->sampleRate(), kRate);
        oneShot_ = mixer_->loadClip(tone(0.1), kRate, 1);
        loop_ = mixer_->loadClip(tone(0.1, 440.0), kRate, 1);  // 44 whole periods: a clean loop
        voice_ = mixer_->createVoice();
        ASSERT_TRUE(oneShot_ && loop_ && voice_);
        // Set outright, so the one-shot tests do not depend on what a new voice starts with.
        mixer_->setLoop(voice_, false);
    }
    void TearDown() override {
        // The mixer goes first, so the device is closed before the environment changes back and
        // before its output directory is deleted. After finish() this reset has nothing left to
        // do.
        mixer_.reset();
        output_.reset();
        driver_.reset();
        // With an error_code, remove_all reports a failed cleanup here instead of throwing, so it
        // cannot fail a test that passed.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Length of the file in frames: a stereo frame of 16-bit samples takes 4 bytes. A file that
    // does not exist yet counts as 0 frames.
    std::size_t written() const {
        std::error_code e;
        const auto bytes = fs::file_size(file_, e);
        return e ? 0 : static_cast<std::size_t>(bytes / 4);
    }
    // Waits until `seconds` more of output have reached the file.
    void hear(double seconds) {
        // Counted from what is in the file now, not from when the last call to the mixer took
        // effect, so part of the wait may be spent on frames mixed earlier.
        const std::size_t target = written() + static_cast<std::size_t>(seconds * kRate);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (written() < target) {
            // Ends the wait if the output stalls. A fatal assertion in a helper returns from the
            // helper only, so the test itself still carries on.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the disk driver stopped writing";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Closes the device and reads everything it wrote.
    Heard finish() {
        // The device must be closed first, so that the last buffers reach the file before it is
        // read.
        mixer_.reset();
        std::ifstream in(file_, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Heard h;
        // Stops before an incomplete last frame. memcpy puts each sample together from raw bytes
        // without assuming that they are aligned.
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            std::int16_t l, r;
            std::memcpy(&l, &bytes[i], 2);
            std::memcpy(&r, &bytes[i + 2], 2);
            h.left.push_back(l);
            h.right.push_back(r);
        }
        return h;
    }

    // Declared before mixer_, so it is destroyed after the mixer that was built with it.
    eng::Log log_;
    fs::path dir_, file_;
    // Optionals let SetUp and TearDown choose the exact moment at which each variable is set and
    // restored.
    std::optional<ScopedEnv> driver_, output_;
    std::optional<AudioMixer> mixer_;
    AudioClipHandle oneShot_, loop_;
    VoiceHandle voice_;
};

TEST_F(DiskMixer, AClipThatPlaysIsHeardWholeOnBothChannelsAndThenStops) {
    // Puts some silence ahead of the clip, so the span is measured from a start inside the
    // recording.
    hear(0.05);
    ASSERT_TRUE(mixer_->play(voice_, oneShot_));
    EXPECT_TRUE(mixer_->playing(voice_));
    // Four times the clip's length, which leaves time for the buffers before the voice is expected
    // to have ended.
    hear(0.4);
    EXPECT_FALSE(mixer_->playing(voice_));
    const Heard h = finish();
    // The tone's first sample is 0, so of its 4410 frames span() sees 4409; the tolerance of 2
    // covers that.
    EXPECT_NEAR(static_cast<double>(h.span()), 0.1 * kRate, 2.0);
    EXPECT_NEAR(h.peak(), kAmplitude, 2.0);
    EXPECT_EQ(h.left, h.right);
    EXPECT_NEAR(h.hz(), 441.0, 3.0);
}

struct Levels {
    const char* what;
    float global, voice;
    double heard;  // fraction of the clip's amplitude
};

// GoogleTest finds this overload by argument type and prints the case by its description instead
// of as raw bytes.
void PrintTo(const Levels& l, std::ostream* os) { *os << l.what; }

// DiskMixer is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DiskMixerLevels : public DiskMixer, public testing::WithParamInterface<Levels> {};

TEST_P(DiskMixerLevels, GlobalAndVoiceVolumeScaleWhatIsHeard) {
    const Levels& l = GetParam();
    // Both volumes are set before play, so the recording holds no earlier sound at another level
    // that would raise the peak.
    mixer_->setGlobalVolume(l.global);
    mixer_->setVolume(voice_, l.voice);
    mixer_->setLoop(voice_, true);
    mixer_->play(voice_, loop_);
    hear(0.3);
    EXPECT_TRUE(mixer_->playing(voice_));
    const Heard h = finish();
    // Volume 0 must give exact zeros, while the other levels may be off by 2 % of full amplitude:
    // a quarter is 2500, give or take 200.
    if (l.heard == 0.0) {
        EXPECT_EQ(h.peak(), 0) << l.what;
    } else {
        EXPECT_NEAR(h.peak(), l.heard * kAmplitude, 0.02 * kAmplitude) << l.what;
    }
}

INSTANTIATE_TEST_SUITE_P(DiskMixer, DiskMixerLevels,
                         testing::Values(Levels{"full", 1.0f, 1.0f, 1.0}, Levels{"half globally", 0.5f, 1.0f, 0.5},
                                         Levels{"half on the voice", 1.0f, 0.5f, 0.5},
                                         Levels{"both halved", 0.5f, 0.5f, 0.25},
                                         Levels{"global volume 0", 0.0f, 1.0f, 0.0},
                                         Levels{"voice volume 0", 1.0f, 0.0f, 0.0}));

TEST_F(DiskMixer, ASoundStartedWhilePausedWaitsSilentlyAtItsStartForTheResume) {
    mixer_->setGlobalPause(true);
    const VoiceHandle fresh = mixer_->createVoice();  // its channel is new, started under the pause
    mixer_->play(fresh, oneShot_);
    EXPECT_TRUE(mixer_->playing(fresh)) << "a paused sound is still playing";
    // Three times the clip's length: a voice that moved on during the pause would have nothing
    // left to play afterwards.
    hear(0.3);
    // Marked before the pause is lifted, so the frames up to here were mixed under it. Marked
    // later, the index could already lie past the clip's first frames.
    const std::size_t resumedAt = written();
    mixer_->setGlobalPause(false);
    hear(0.4);
    const Heard h = finish();
    EXPECT_TRUE(h.silent(0, resumedAt));
    EXPECT_NEAR(static_cast<double>(h.span(resumedAt)), 0.1 * kRate, 2.0) << "the whole clip, from its start";
}

TEST_F(DiskMixer, PausingSilencesWhatPlaysAndResumingGoesOnFromThere) {
    mixer_->setLoop(voice_, true);
    mixer_->play(voice_, loop_);
    hear(0.2);
    mixer_->setGlobalPause(true);
    // Marked after the pause is set, but frames mixed before it can still be on their way to the
    // file, which is why the check below skips kInFlight frames. The 0.3 s heard next are 13230
    // frames, so more than 9000 remain to be checked.
    const std::size_t pausedAt = written();
    hear(0.3);
    const std::size_t resumedAt = written();
    mixer_->setGlobalPause(false);
    hear(0.2);
    const Heard h = finish();
    EXPECT_GT(h.peak(), 0.9 * kAmplitude);
    EXPECT_TRUE(h.silent(pausedAt + kInFlight, resumedAt));
    EXPECT_GT(h.peak(resumedAt), 0.9 * kAmplitude);
}

TEST_F(DiskMixer, VolumeAndPauseAreIndependent) {
    mixer_->setGlobalVolume(0.5f);
    mixer_->setGlobalPause(true);
    EXPECT_FLOAT_EQ(mixer_->globalVolume(), 0.5f) << "pausing keeps the volume";
    mixer_->setGlobalVolume(1.0f);
    EXPECT_TRUE(mixer_->globalPaused()) << "a volume change does not lift the pause";
    mixer_->setLoop(voice_, true);
    mixer_->play(voice_, loop_);
    hear(0.2);
    const std::size_t resumedAt = written();
    mixer_->setGlobalPause(false);
    hear(0.2);
    const Heard h = finish();
    EXPECT_TRUE(h.silent(0, resumedAt));
    // If the change made under the pause had been lost, the peak would be about 5000.
    EXPECT_NEAR(h.peak(resumedAt), kAmplitude, 0.02 * kAmplitude) << "the volume set while paused";
}

TEST_F(DiskMixer, PitchTwoPlaysAnOctaveUpInHalfTheTime) {
    mixer_->setPitch(voice_, 2.0f);
    mixer_->play(voice_, oneShot_);
    hear(0.3);
    const Heard h = finish();
    // Two clip frames are used for each output frame, so 4410 frames last 2205, and the 441 Hz
    // tone sounds at 882 Hz.
    EXPECT_NEAR(static_cast<double>(h.span()), 0.05 * kRate, 2.0);
    EXPECT_NEAR(h.hz(), 882.0, 6.0);
}

TEST_F(DiskMixer, StoppingOrUnloadingEndsALoopAtOnce) {
    const VoiceHandle other = mixer_->createVoice();
    mixer_->setLoop(voice_, true);
    mixer_->setLoop(other, true);
    mixer_->play(voice_, loop_);
    // The two voices loop different clips, so stop() ends one of them and unloadClip() has to end
    // the other.
    mixer_->play(other, oneShot_);
    hear(0.2);
    mixer_->stop(voice_);
    mixer_->unloadClip(oneShot_);
    const std::size_t stoppedAt = written();
    EXPECT_FALSE(mixer_->playing(voice_));
    EXPECT_FALSE(mixer_->playing(other));
    EXPECT_FALSE(mixer_->valid(oneShot_));
    EXPECT_FALSE(mixer_->play(other, oneShot_));
    hear(0.3);
    const Heard h = finish();
    // Shows that there was something to end; without it, a mixer that made no sound at all would
    // pass the silence check.
    EXPECT_GT(h.peak(), 0);
    EXPECT_TRUE(h.silent(stoppedAt + kInFlight, h.left.size()));
}

TEST_F(DiskMixer, ADestroyedVoicesHandleDoesNotReachTheVoiceThatTakesItsPlace) {
    mixer_->destroyVoice(voice_);
    // Created straight after the destroy, when the old voice's place is free to be used again.
    const VoiceHandle next = mixer_->createVoice();
    EXPECT_FALSE(mixer_->valid(voice_));
    EXPECT_TRUE(mixer_->valid(next));
    EXPECT_NE(next, voice_);
    EXPECT_FALSE(mixer_->play(voice_, oneShot_));
    ASSERT_TRUE(mixer_->play(next, oneShot_));
    // Neither call may have an effect through the stale handle. Had they reached the new voice,
    // the peak below would be missing.
    mixer_->setVolume(voice_, 0.0f);
    mixer_->stop(voice_);
    hear(0.3);
    const Heard h = finish();
    EXPECT_NEAR(h.peak(), kAmplitude, 2.0) << "the new voice kept its volume and its sound";
}

TEST_F(DiskMixer, ManyVoicesPlayTogether) {
    // More voices than the mixer starts with channels for.
    // Started under the pause, so they all start on the same frame and their peaks add up.
    std::vector<VoiceHandle> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(mixer_->createVoice());
    mixer_->setGlobalPause(true);
    for (const VoiceHandle& v : voices) {
        // 40 voices at 0.02 of 10000 give 200 each and 8000 together, which stays within the
        // 16-bit range, so the sum is not clipped.
        mixer_->setVolume(v, 0.02f);
        mixer_->setLoop(v, true);
        ASSERT_TRUE(mixer_->play(v, loop_));
    }
    mixer_->setGlobalPause(false);
    hear(0.3);
    for (const VoiceHandle& v : voices) EXPECT_TRUE(mixer_->playing(v));
    const Heard h = finish();
    EXPECT_NEAR(h.peak(), 40 * 0.02 * kAmplitude, 0.03 * kAmplitude);
}

TEST(AudioMixerWithoutDevice, RunsSilentWithOneLogLineAndTakesEveryCall) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // Lives outside the inner block, so the check after the block also covers anything the mixer
    // logs while it is destroyed.
    eng::Log log;
    {
        AudioMixer mixer(log);
        EXPECT_TRUE(mixer.silent());
        EXPECT_EQ(mixer.sampleRate(), 0);
        const auto lines = log.since(0);
        // Fatal, because the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("silent"), std::string::npos) << lines[0].text;
        EXPECT_EQ(log.errorCount(), 0u);

        const std::vector<std::int16_t> samples = tone(0.1);
        // Clips and voices are still handed out and tracked without a device, so callers need no
        // special case for a silent mixer.
        const AudioClipHandle clip = mixer.loadClip(samples, kRate, 1);
        const VoiceHandle voice = mixer.createVoice();
        EXPECT_TRUE(mixer.valid(clip));
        EXPECT_TRUE(mixer.valid(voice));
        mixer.setLoop(voice, true);
        mixer.setVolume(voice, 0.5f);
        mixer.setPitch(voice, 1.5f);
        // True means that both handles were accepted, not that sound comes out; playing() answers
        // that.
        EXPECT_TRUE(mixer.play(voice, clip));
        EXPECT_FALSE(mixer.playing(voice)) << "nothing plays without a device";
        mixer.setGlobalVolume(0.0f);
        mixer.setGlobalPause(true);
        EXPECT_FLOAT_EQ(mixer.globalVolume(), 0.0f);
        EXPECT_TRUE(mixer.globalPaused());
        mixer.stop(voice);
        mixer.destroyVoice(voice);
        mixer.unloadClip(clip);
        EXPECT_FALSE(mixer.valid(clip));
        EXPECT_FALSE(mixer.valid(voice));
    }
    EXPECT_EQ(log.since(0).size(), 1u);
}

TEST(AudioMixerWithoutDevice, ASecondMixerRunsSilentWhileTheFirstHoldsTheDevice) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    eng::Log log;
    // An optional, so that the test can release the device at a chosen point while the log and the
    // driver setting stay in place.
    std::optional<AudioMixer> first(std::in_place, log);
    ASSERT_FALSE(first->silent());
    // Lines from here on come after the first mixer's construction, so the count below covers the
    // second mixer alone.
    const std::uint64_t mark = log.nextSeq();
    {
        AudioMixer second(log);
        EXPECT_TRUE(second.silent());
        EXPECT_EQ(log.since(mark).size(), 1u);
    }
    EXPECT_FALSE(first->silent()) << "the second mixer leaves the first one's device alone";
    first.reset();
    AudioMixer third(log);
    EXPECT_FALSE(third.silent()) << "the device is free again";
}

// One clip to refuse: `samples` counts single 16-bit values rather than frames, and `named` is the
// text the error line must contain.
struct BadClip {
    const char* what;
    std::size_t samples;
    int rate, channels;
    const char* named;
};

void PrintTo(const BadClip& b, std::ostream* os) { *os << b.what; }

class AudioMixerRefuses : public testing::TestWithParam<BadClip> {};

TEST_P(AudioMixerRefuses, BadClipDataWithAnErrorLineThatNamesTheFault) {
    // Without a device the checks still have to run, so bad data is refused the same way on a
    // machine that has no sound.
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    const BadClip& b = GetParam();
    eng::Log log;
    AudioMixer mixer(log);
    // Taken after construction, so the line about running silent is not counted as the refusal.
    const std::uint64_t mark = log.nextSeq();
    const std::vector<std::int16_t> samples(b.samples, 100);
    EXPECT_FALSE(mixer.loadClip(samples, b.rate, b.channels)) << b.what;
    const auto lines = log.since(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, eng::LogLevel::Error);
    EXPECT_NE(lines[0].text.find(b.named), std::string::npos) << lines[0].text;
}

// Each case breaks one rule. 301 samples in two channels, for instance, make 150 frames and one
// sample left over.
INSTANTIATE_TEST_SUITE_P(AudioMixer, AudioMixerRefuses,
                         testing::Values(BadClip{"no samples", 0, kRate, 1, "no samples"},
                                         BadClip{"three channels", 300, kRate, 3, "1 or 2 channels"},
                                         BadClip{"no channels", 300, kRate, 0, "1 or 2 channels"},
                                         BadClip{"half a stereo frame", 301, kRate, 2, "whole frames"},
                                         BadClip{"a rate of 0", 300, 0, 1, "rate must"},
                                         BadClip{"an absurd rate", 300, 10'000'000, 1, "rate must"}));

}  // namespace
