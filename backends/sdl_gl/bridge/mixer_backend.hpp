#pragma once
// The engine's sound device in a window: eng::AudioBackend over the AudioMixer. The engine's clips are
// handles with a name; the sound of each is added here under that name (the game synthesizes them while
// the first frames draw). A clip whose sound is not there yet plays as silence; a loop asked for meanwhile
// starts when its sound arrives, so a level's hum and ambience are not lost to a quick start.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "backends/sdl_gl/audio/audio_mixer.hpp"
#include "engine/audio/audio.hpp"

namespace sdlgl {

class MixerBackend : public eng::AudioBackend {
public:
    explicit MixerBackend(AudioMixer& mixer) : mixer_(mixer) {}
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    // The samples of the clips named `name` (16-bit, 1 or 2 channels); replaces an earlier sound of that
    // name. False when the mixer refuses the data (it logs why).
    bool addClip(const std::string& name, std::span<const std::int16_t> samples, int rate, int channels);
    bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }
    std::size_t voiceCount() const { return voices_.size(); }

    std::uint32_t openVoice() override;
    void closeVoice(std::uint32_t voice) override;
    void play(std::uint32_t voice, const eng::AudioClip& clip, bool loop, float volume, float pitch) override;
    void stop(std::uint32_t voice) override;
    void setVoice(std::uint32_t voice, float volume, float pitch) override;
    bool playing(std::uint32_t voice) const override;
    void setGlobal(float volume, bool paused) override;

private:
    VoiceHandle find(std::uint32_t voice) const;

    AudioMixer& mixer_;
    std::unordered_map<std::string, AudioClipHandle> clips_;
    std::unordered_map<std::uint32_t, VoiceHandle> voices_;
    std::unordered_map<std::uint32_t, std::string> waiting_;  // voices looping a clip that has no sound yet
    std::uint32_t next_ = 1;
};

}  // namespace sdlgl
