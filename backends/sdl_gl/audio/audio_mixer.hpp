#pragma once
// The sound output on SDL2_mixer: clips loaded from PCM, voices that play them, a global volume and a
// global pause. The engine's audio model drives it through handles; nothing of SDL shows here.
//
// - A voice plays one clip at a time: play() starts it from the beginning (restarting whatever the
//   voice played), stop() ends it, setLoop() makes it repeat; each voice has its own volume and pitch
//   (a pitch of 2 plays twice as fast, an octave up, and ends in half the time).
// - Global volume and global pause are independent: pausing keeps the volume, a volume change while
//   paused is heard after the pause, and a sound started while paused stays silent, at its start,
//   until the pause is lifted. Both take effect within a few milliseconds, eased so they never click.
// - Without a sound device (a server, CI) the mixer runs silent: it writes one line to the log, and
//   every call is accepted and does nothing audible. It never fails.
// - Handles carry a generation: one whose clip was unloaded or whose voice was destroyed is ignored.
//
// Call it from one thread (the main thread). Only one mixer holds the device at a time; a second
// one, while the first lives, runs silent.
#include <cstdint>
#include <memory>
#include <span>

namespace eng {
class Log;
}

namespace sdlgl {

struct AudioClipHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no clip
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const AudioClipHandle&, const AudioClipHandle&) = default;
};

struct VoiceHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

struct AudioMixerOptions {
    int sampleRate = 44100;
    // Frames per device buffer: the latency (about 23 ms at 1024) against the risk of gaps when a
    // frame runs long.
    int bufferFrames = 1024;
};

class AudioMixer {
public:
    explicit AudioMixer(eng::Log& log, AudioMixerOptions options = {});
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // True when there is no device and nothing is heard.
    bool silent() const;
    // The device's rate, 0 when silent.
    int sampleRate() const;

    // Copies 16-bit PCM (interleaved when stereo; 1 or 2 channels, 8000 to 192000 Hz). Bad data is
    // refused with an error line in the log and an empty handle.
    AudioClipHandle loadClip(std::span<const std::int16_t> samples, int sampleRate, int channels);
    // Voices playing the clip fall silent at once.
    void unloadClip(AudioClipHandle clip);
    bool valid(AudioClipHandle clip) const;

    // A new voice: volume 1, pitch 1, not looping, silent.
    VoiceHandle createVoice();
    // What the voice was playing fades out in a few milliseconds.
    void destroyVoice(VoiceHandle voice);
    bool valid(VoiceHandle voice) const;

    // From the clip's start; false when either handle is stale or empty.
    bool play(VoiceHandle voice, AudioClipHandle clip);
    void stop(VoiceHandle voice);
    // Takes effect on the sound that is playing, too: turning it off lets the clip run to its end.
    void setLoop(VoiceHandle voice, bool loop);
    void setVolume(VoiceHandle voice, float volume);  // 0 to 1
    void setPitch(VoiceHandle voice, float pitch);    // playback-rate factor, 1/16 to 8
    // Whether the voice is playing a clip (a paused one counts); always false when silent.
    bool playing(VoiceHandle voice) const;

    void setGlobalVolume(float volume);  // 0 to 1; 0 is silence
    float globalVolume() const;
    void setGlobalPause(bool paused);
    bool globalPaused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sdlgl
