#include "content/sound/engine_tone.hpp"

#include <algorithm>
#include <cmath>

namespace sound {

EngineTone engineTone(float speed) {
    const float s = std::isnan(speed) ? 0.0f : std::min(std::fabs(speed), kEngineTopSpeed);
    const float u = s / kEngineTopSpeed;
    EngineTone tone;
    // A square-root-like rise: most of the pitch change is in the first half of the speed range.
    tone.pitch = 1.0f + (kEngineTopPitch - 1.0f) * std::pow(u, 0.7f);
    tone.volume = 0.55f + 0.45f * u;
    return tone;
}

}  // namespace sound
