#pragma once
// The game's sound clips, synthesized in code when the game starts.
//
// Format: signed 16-bit PCM at 44100 Hz (kSampleRate), mono, except the ambient loop, which is
// stereo (its wind and birds sit apart in the two channels). One-shots start and end on silence;
// loops repeat without a seam. The same clip comes out on every run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/sound/pcm.hpp"

namespace sound {

enum class Clip : std::uint8_t {
    Click,           // a UI button
    Coin,            // coin pickup chime
    Checkpoint,      // checkpoint chime
    TimerPickup,     // the clock ticks, then a rising ding
    TypewriterKey,   // one key of the typewriter
    TypewriterLoop,  // the typewriter typing a key every 0.1 s or so (the briefing's default pace), a loop
    FailSting,       // a level is lost
    SuccessFanfare,  // a level is won
    FireBurst,       // the mine goes up in flames
    GateOpen,        // a gate's motor lifting the barrier, and the stop at the top
    Ambient,         // the level's wind and birds, a stereo loop
    EngineHum,       // the truck's engine at idle, a loop: pitch it up with speed (see engine_tone.hpp)
    EdgeRumble,      // the wheels drumming on the road's edge, a loop
    Count
};

inline constexpr std::size_t kClipCount = static_cast<std::size_t>(Clip::Count);

// A short lower-case name: "click", "coin", "checkpoint", "timer", "typewriter-key", "typewriter",
// "fail", "success", "fire", "gate", "ambient", "engine", "rumble".
std::string_view clipName(Clip clip);

// Renders one clip. Deterministic: the same samples on every call.
Pcm synthesize(Clip clip);

// All clips, indexed by Clip.
class SoundBank {
public:
    static SoundBank synthesizeAll();
    const Pcm& operator[](Clip clip) const { return clips_[static_cast<std::size_t>(clip)]; }

private:
    std::array<Pcm, kClipCount> clips_;
};

}  // namespace sound
