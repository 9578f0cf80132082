#pragma once
// The audio model: clips as handles a backend fills, sources that play (restarting), stop and loop,
// the global volume and the global pause. Volume and pause are independent; a sound started while
// everything is paused stays silent until the pause is lifted. Headless runs keep the model only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.hpp"

namespace eng {

class AudioClip {
public:
    explicit AudioClip(std::string name, float lengthSeconds = 0) : name(std::move(name)), length(lengthSeconds) {}
    std::string name;
    float length;
    std::uint32_t backendId = 0;  // set by the backend that loaded the samples; 0 = silent
};

// What a sound device does with the model; absent headless.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::uint32_t openVoice() = 0;
    virtual void closeVoice(std::uint32_t voice) = 0;
    virtual void play(std::uint32_t voice, const AudioClip& clip, bool loop, float volume, float pitch) = 0;
    virtual void stop(std::uint32_t voice) = 0;
    virtual void setVoice(std::uint32_t voice, float volume, float pitch) = 0;
    virtual bool playing(std::uint32_t voice) const = 0;
    virtual void setGlobal(float volume, bool paused) = 0;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    // Plays when the object is shown; a looping one then plays for as long as it stays shown.
    bool playOnAwake = false;
    float volume = 1;
    float pitch = 1;

    // Starts the clip from its beginning (restarting it if it plays).
    void Play();
    void Stop();
    bool isPlaying() const;
    // Pushes volume and pitch changes to the device.
    void apply();
    std::uint64_t playCount() const { return plays_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    std::uint32_t voice_ = 0;
    bool playing_ = false;
    double startedAt_ = 0;
    std::uint64_t plays_ = 0;
};

class AudioSystem : public System {
public:
    // The global volume, 0 to 1 (1 at application start).
    float volume() const { return volume_; }
    void setVolume(float v);
    bool paused() const { return paused_; }
    void setPaused(bool p);

    void setBackend(AudioBackend* b);
    AudioBackend* backend() const { return backend_; }
    // Every play request, for snapshots and tests: "clip@object".
    std::uint64_t plays() const { return plays_; }
    void countPlay() { ++plays_; }

private:
    float volume_ = 1;
    bool paused_ = false;
    AudioBackend* backend_ = nullptr;
    std::uint64_t plays_ = 0;
};

AudioSystem& audio();

}  // namespace eng
