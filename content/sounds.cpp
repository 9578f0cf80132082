#include "content/sounds.hpp"

#include <array>

namespace content {

namespace {
// The clips' lengths in seconds, as the synthesizer makes them (a test keeps the two in step).
constexpr std::array<float, sound::kClipCount> kLengths = {0.06f, 0.6f, 1.3f, 0.9f, 0.07f, 2.0f,
                                                            2.0f,  1.85f, 1.8f, 2.2f, 10.0f, 2.0f};
}  // namespace

std::shared_ptr<eng::AudioClip> clip(sound::Clip which) {
    static std::array<std::shared_ptr<eng::AudioClip>, sound::kClipCount> clips;
    auto& c = clips[static_cast<std::size_t>(which)];
    if (!c) c = std::make_shared<eng::AudioClip>(std::string(sound::clipName(which)), kLengths[static_cast<std::size_t>(which)]);
    return c;
}

eng::AudioSource& addSound(eng::GameObject& o, sound::Clip which, bool loopWhileShown, float volume) {
    auto& s = o.addComponent<eng::AudioSource>();
    s.clip = clip(which);
    s.loop = loopWhileShown;
    s.playOnAwake = loopWhileShown;
    s.volume = volume;
    return s;
}

}  // namespace content
