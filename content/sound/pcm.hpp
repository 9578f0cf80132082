#pragma once
// A synthesized clip: signed 16-bit PCM, interleaved when it has two channels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

// Every clip of the game is rendered at this rate: the mixer's own rate, so nothing is resampled
// unless a voice is pitched.
inline constexpr int kSampleRate = 44100;

struct Pcm {
    std::vector<std::int16_t> samples;  // frames() * channels values, channel by channel within a frame
    int rate = kSampleRate;
    int channels = 1;
    bool loop = false;  // made to repeat: the last frame runs on into the first without a seam

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

}  // namespace sound
