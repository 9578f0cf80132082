// The audio model: sources that restart, loop while shown and stop when hidden; the global volume and
// pause, which never change each other; what a sound device is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"

using namespace eng;

namespace {

// A sound device that writes down what it is asked to do.
class RecordingDevice : public AudioBackend {
  public:
    std::vector<std::string> calls;
    std::uint32_t nextVoice = 1;
    std::uint32_t openVoice() override {
        calls.push_back("open " + std::to_string(nextVoice));
        return nextVoice++;
    }
    void closeVoice(std::uint32_t v) override { calls.push_back("close " + std::to_string(v)); }
    void play(std::uint32_t v, const AudioClip& c, bool loop, float, float) override {
        calls.push_back("play " + std::to_string(v) + " " + c.name + (loop ? " loop" : ""));
    }
    void stop(std::uint32_t v) override { calls.push_back("stop " + std::to_string(v)); }
    void setVoice(std::uint32_t, float, float) override {}
    bool playing(std::uint32_t) const override { return true; }
    void setGlobal(float volume, bool paused) override {
        calls.push_back("global " + std::to_string(volume).substr(0, 3) + (paused ? " paused" : ""));
    }
};

struct AudioFixture : ::testing::Test {
    Application app;
    GameObject* shot = nullptr;  // a one-shot of one second
    GameObject* hum = nullptr;   // a looping source that plays when shown
    void SetUp() override {
        installEngineSystems(app);
        app.registerScene(0, "Audio", [this](Scene& s) {
            shot = &s.create("Shot");
            shot->addComponent<AudioSource>().clip = std::make_shared<AudioClip>("horn", 1.0f);
            hum = &s.create("Hum");
            auto& src = hum->addComponent<AudioSource>();
            src.clip = std::make_shared<AudioClip>("engine", 0.5f);
            src.loop = true;
            src.playOnAwake = true;
        });
        app.start(0);
    }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) app.frame(1.0 / 60);
    }
    AudioSource& source(GameObject* o) { return *o->getComponent<AudioSource>(); }
};

}  // namespace

TEST_F(AudioFixture, PlayRestartsTheClipFromItsBeginning) {
    AudioSource& s = source(shot);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    seconds(0.5);
    s.Play();  // restarted: it now ends one second from here, not from the first start
    EXPECT_EQ(s.playCount(), 2u);
    seconds(0.75);
    EXPECT_TRUE(s.isPlaying());
    seconds(0.35);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioFixture, ALoopingSourceThatPlaysWhenShownPlaysForAsLongAsItIsShown) {
    AudioSource& s = source(hum);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1u);
    seconds(3);  // far beyond the clip's length
    EXPECT_TRUE(s.isPlaying());
    hum->setActive(false);
    EXPECT_FALSE(s.isPlaying());
    seconds(1);
    EXPECT_FALSE(s.isPlaying());
    hum->setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 2u);
    EXPECT_FALSE(source(shot).isPlaying());  // without playOnAwake nothing starts by itself
}

TEST_F(AudioFixture, VolumeAndPauseAreIndependent) {
    AudioSystem& a = audio();
    EXPECT_EQ(a.volume(), 1.0f);
    EXPECT_FALSE(a.paused());
    a.setPaused(true);
    EXPECT_EQ(a.volume(), 1.0f);
    a.setVolume(0.25f);
    EXPECT_TRUE(a.paused());
    EXPECT_EQ(a.volume(), 0.25f);
    a.setPaused(false);
    EXPECT_EQ(a.volume(), 0.25f);
    a.setVolume(0);
    EXPECT_FALSE(a.paused());
    a.setVolume(2);
    EXPECT_EQ(a.volume(), 1.0f);
    a.setVolume(-1);
    EXPECT_EQ(a.volume(), 0.0f);
    // Sources keep playing in the model through both: only the device makes them silent.
    source(shot).Play();
    a.setPaused(true);
    EXPECT_TRUE(source(shot).isPlaying());
    EXPECT_TRUE(source(hum).isPlaying());
}

TEST_F(AudioFixture, TheDeviceHearsEveryChangeWithBothGlobalsAndOneVoiceASource) {
    RecordingDevice dev;
    audio().setBackend(&dev);
    audio().setVolume(0.5f);
    audio().setPaused(true);
    AudioSource& s = source(shot);
    s.Play();
    s.Play();  // a restart reuses the voice
    audio().setPaused(false);
    shot->destroy();
    app.frame(1.0 / 60);
    const std::vector<std::string> want = {"global 1.0", "global 0.5",  "global 0.5 paused",
                                           "open 1",     "play 1 horn", "play 1 horn",
                                           "global 0.5", "stop 1",      "close 1"};
    EXPECT_EQ(dev.calls, want);
    audio().setBackend(nullptr);
}

TEST(AudioRuns, ANewRunStartsAtFullVolumeAndUnpaused) {
    {
        Application first;
        installEngineSystems(first);
        audio().setVolume(0.1f);
        audio().setPaused(true);
    }
    Application second;
    installEngineSystems(second);
    EXPECT_EQ(audio().volume(), 1.0f);
    EXPECT_FALSE(audio().paused());
}
