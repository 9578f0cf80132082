#pragma once
// The sound of one voice, rendered block by block for the mixer's audio thread: its clip read at the
// voice's pitch and volume and resampled to the output rate. Nothing here knows SDL, so it is tested
// frame by frame.
//
// Declicking: a voice never jumps. Its volume and pitch are eased over one block; the global volume
// and pause (the bus) move at most kBusFadeFrames from silence to full; a restart crossfades from
// the old sound into the new start, and a stop fades out, each over a few milliseconds.
//
// Pause: when the bus pauses, a voice fades out and then holds its place, reading nothing; a voice
// started while paused holds at its first frame. Either goes on from there when the pause is lifted.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdlgl {

// A loaded clip: 16-bit samples, interleaved when stereo, at the clip's own rate.
struct ClipData {
    std::vector<std::int16_t> samples;
    int rate = 0;
    int channels = 1;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

class VoiceRenderer {
public:
    // The mixer's global state, handed to every voice with every block.
    struct Bus {
        float volume = 1.0f;  // 0 to 1
        bool paused = false;
    };

    static constexpr int kRestartFadeFrames = 128;  // about 3 ms at 44.1 kHz
    static constexpr int kStopFadeFrames = 256;     // about 6 ms
    static constexpr int kBusFadeFrames = 256;
    static constexpr float kMinPitch = 1.0f / 16.0f;
    static constexpr float kMaxPitch = 8.0f;

    // Starts `clip` from its first frame (nullptr or an empty clip: the voice falls silent).
    void play(const ClipData* clip);
    void stop();
    void setLoop(bool loop) { loop_ = loop; }
    void setVolume(float volume);  // 0 to 1; anything else is clamped, not-a-number ignored
    void setPitch(float pitch);    // playback-rate factor, clamped to [kMinPitch, kMaxPitch]
    // Back to a fresh voice (volume 1, pitch 1, no loop), letting what it played fade out.
    void reset();
    // The clip is going away: nothing of it may be read after this returns.
    void drop(const ClipData* clip);

    bool sounding() const { return on_; }
    bool loop() const { return loop_; }

    // Overwrites `frames` frames of `channels` interleaved samples at `rate` Hz with the voice's sound
    // and moves it on by as much (unless held by the pause).
    void render(std::int16_t* out, std::size_t frames, int channels, int rate, Bus bus);

private:
    struct Head {
        const ClipData* clip = nullptr;
        double pos = 0.0;  // in the clip's frames
        bool loop = false;
        float gain = 1.0f;
        float pitch = 1.0f;
    };
    // Reads the clip at the head's position, with linear interpolation; past the end of a clip that
    // does not loop there is silence.
    static void read(const Head& h, float& left, float& right);
    // Moves the head on; false once a head that does not loop has run off its clip's end.
    static bool advance(Head& h, double step);
    void fadeOut(int frames);

    Head main_;
    bool on_ = false;
    Head tail_;  // what the voice played before, fading out
    int tailLeft_ = 0;
    int tailFrames_ = 1;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float busGain_ = 1.0f;  // the bus's volume as this voice has reached it; 0 while held
    bool fresh_ = false;    // started from silence: takes the bus as it is, without easing
};

}  // namespace sdlgl
