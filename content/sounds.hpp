#pragma once
// The game's sounds as engine clip handles, named after the synthesized clips, shared by every scene.
// A window backend fills each handle from the clip of the same name; headless runs keep the handles only.
#include <memory>

#include "content/sound/clips.hpp"
#include "engine/audio/audio.hpp"

namespace content {

std::shared_ptr<eng::AudioClip> clip(sound::Clip which);
// A source on o playing the clip: once when asked, or looping while o is shown.
eng::AudioSource& addSound(eng::GameObject& o, sound::Clip which, bool loopWhileShown, float volume = 1);

}  // namespace content
