#pragma once
// How the engine hum follows the truck: the hum loop is played on a voice whose pitch and volume come
// from the truck's speed. At pitch 1 the loop sounds the idle note.
namespace sound {

// The hum loop's fundamental at pitch 1. The loop holds a whole number of its periods, which is what
// makes it repeat without a seam.
inline constexpr int kEngineIdleHz = 42;
// The speed, in metres per second, at which the engine reaches its top note; faster changes nothing.
inline constexpr float kEngineTopSpeed = 25.0f;
inline constexpr float kEngineTopPitch = 2.2f;

struct EngineTone {
    float pitch = 1.0f;   // playback-rate factor for the hum loop
    float volume = 1.0f;  // 0 to 1, for the hum's voice
};

// The tone for a truck moving at `speed` metres per second, forward or backward. The pitch rises
// quickly off idle and more slowly towards the top, as an engine under load does. A speed that is
// not a number counts as standing still.
EngineTone engineTone(float speed);

}  // namespace sound
