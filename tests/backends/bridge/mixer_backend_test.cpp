// The engine's audio model over the mixer: sources play the sound added under their clip's name, loops
// asked for before their sound arrived start when it does, and the global volume and pause reach the
// mixer. SDL's dummy driver plays in real time without a sound card.
#include "backends/sdl_gl/bridge/mixer_backend.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "tests/backends/bridge/bridge_support.hpp"

namespace {

// Runs the engine's audio calls through a MixerBackend into a real AudioMixer and checks what
// plays, what waits and what is refused. The fixture opens the mixer on SDL's dummy driver and
// builds the backend over it; tests then add generated tones as clips and either play sources in a
// scene or work with voices directly. The engine's audio object outlives a test, so one that
// attaches the backend must detach it before the fixture destroys it. SDL itself is shut down
// once, after the last test.
struct QuitSdl : testing::Environment {
    void TearDown() override { SDL_Quit(); }
};
// Initializing this variable registers the environment before the tests run. GoogleTest takes
// ownership of the object, so it is not deleted here.
const auto* const g_quitSdl = testing::AddGlobalTestEnvironment(new QuitSdl);

// Mono samples at 44100 a second, so 0.5 gives 22050 of them. A step of 0.06 radians makes a tone
// of about 421 Hz, and the peak of 8000 stays well inside the 16-bit range.
std::vector<std::int16_t> tone(double seconds) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.06));
    return s;
}

class MixerBackend : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The driver variable has to be set before this line, because the mixer opens the audio
        // device when it is built.
        mixer_ = std::make_unique<sdlgl::AudioMixer>(log_);
        // Skipping leaves backend_ null. TearDown still runs, and resetting a null pointer does
        // nothing.
        if (mixer_->silent()) GTEST_SKIP() << "SDL's dummy audio driver does not open here";
        backend_ = std::make_unique<sdlgl::MixerBackend>(*mixer_);
    }
    void TearDown() override {
        // The backend was built on a reference to the mixer, so it has to go first.
        backend_.reset();
        mixer_.reset();
        ::unsetenv("SDL_AUDIODRIVER");
    }
    eng::Log log_;
    std::unique_ptr<sdlgl::AudioMixer> mixer_;
    std::unique_ptr<sdlgl::MixerBackend> backend_;
};

TEST_F(MixerBackend, SourcesPlayTheSoundAddedUnderTheirClipsName) {
    const auto samples = tone(1.0);
    ASSERT_TRUE(backend_->addClip("click", samples, 44100, 1));
    eng::AudioSource* click = nullptr;
    eng::AudioSource* other = nullptr;
    bridgetest::SceneRun run([&](eng::Scene& s) {
        click = &s.create("Menu").addComponent<eng::AudioSource>();
        click->clip = std::make_shared<eng::AudioClip>("click", 1.0f);
        other = &s.create("Other").addComponent<eng::AudioSource>();
        other->clip = std::make_shared<eng::AudioClip>("unknown", 1.0f);
    });
    eng::audio().setBackend(backend_.get());
    click->Play();
    other->Play();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_FALSE(other->isPlaying()) << "a clip without a sound is silence";
    click->Stop();
    EXPECT_FALSE(click->isPlaying());
    // The source with the unknown clip holds a voice too, although it makes no sound.
    EXPECT_EQ(backend_->voiceCount(), 2u);
    // Detached while the backend still exists; the scene is destroyed after this line and must not
    // reach it any more.
    eng::audio().setBackend(nullptr);
}

TEST_F(MixerBackend, ALoopAskedForBeforeItsSoundArrivesStartsWhenItDoes) {
    const auto samples = tone(0.5);
    const std::uint32_t hum = backend_->openVoice();
    const std::uint32_t ping = backend_->openVoice();
    const std::uint32_t stopped = backend_->openVoice();
    backend_->play(hum, eng::AudioClip("engine"), true, 0.4f, 1.2f);
    backend_->play(ping, eng::AudioClip("coin"), false, 1, 1);
    backend_->play(stopped, eng::AudioClip("engine"), true, 1, 1);
    // Stopping has to cancel the waiting loop as well, or the sound's arrival below would start
    // it.
    backend_->stop(stopped);
    EXPECT_FALSE(backend_->playing(hum));
    ASSERT_TRUE(backend_->addClip("engine", samples, 44100, 1));
    ASSERT_TRUE(backend_->addClip("coin", samples, 44100, 1));
    EXPECT_TRUE(backend_->playing(hum)) << "the level's hum is not lost to a quick start";
    EXPECT_FALSE(backend_->playing(ping)) << "a one-shot that missed its moment stays missed";
    EXPECT_FALSE(backend_->playing(stopped)) << "stopped meanwhile: stays stopped";
}

TEST_F(MixerBackend, TheGlobalVolumeAndPauseReachTheMixer) {
    bridgetest::SceneRun run([](eng::Scene&) {});
    // Set before the backend is attached, so the value can reach the mixer only by being handed
    // over at that moment.
    eng::audio().setVolume(0.25f);
    eng::audio().setBackend(backend_.get());  // takes the state the engine has
    EXPECT_FLOAT_EQ(mixer_->globalVolume(), 0.25f);
    eng::audio().setPaused(true);
    EXPECT_TRUE(mixer_->globalPaused());
    EXPECT_FLOAT_EQ(mixer_->globalVolume(), 0.25f) << "pause and volume are independent";
    // Changed while paused, so the checks after unpausing show that the pause does not bring an
    // older volume back.
    eng::audio().setVolume(0);
    eng::audio().setPaused(false);
    EXPECT_FALSE(mixer_->globalPaused());
    EXPECT_FLOAT_EQ(mixer_->globalVolume(), 0);
    eng::audio().setBackend(nullptr);
}

TEST_F(MixerBackend, ClosedVoicesAndBadDataAreRefusedQuietly) {
    const std::uint32_t v = backend_->openVoice();
    backend_->closeVoice(v);
    backend_->play(v, eng::AudioClip("engine"), true, 1, 1);  // nothing to play on
    EXPECT_FALSE(backend_->playing(v));
    const std::vector<std::int16_t> none;
    EXPECT_FALSE(backend_->addClip("empty", none, 44100, 3)) << "three channels";
    // A refused clip must leave no entry under its name.
    EXPECT_FALSE(backend_->hasClip("empty"));
}

}  // namespace
