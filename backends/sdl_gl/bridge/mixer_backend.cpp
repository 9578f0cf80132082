/*
 * Plays named clips on mixer voices through three maps: clip names to mixer clips, voice ids to
 * mixer voices, and voice ids to the name of a loop still lacking its sound. play starts the sound
 * or, for a loop, records the wait; addClip settles it later with the loop flag, volume and pitch
 * already set on the voice. Stopping, closing or replaying a voice withdraws its wait, so a late
 * sound cannot start on it.
 */
#include "backends/sdl_gl/bridge/mixer_backend.hpp"

namespace sdlgl {

// Voices go before the clips they may be playing. The mixer is held by reference and must outlive
// this object.
MixerBackend::~MixerBackend() {
    for (auto& [id, v] : voices_) mixer_.destroyVoice(v);
    for (auto& [name, c] : clips_) mixer_.unloadClip(c);
}

bool MixerBackend::addClip(const std::string& name, std::span<const std::int16_t> samples, int rate, int channels) {
    // Loaded before the old clip is touched, so refused data leaves the earlier sound in place.
    const AudioClipHandle h = mixer_.loadClip(samples, rate, channels);
    if (!h) return false;
    auto it = clips_.find(name);
    if (it != clips_.end()) {
        mixer_.unloadClip(it->second);
        it->second = h;
    } else {
        clips_.emplace(name, h);
    }
    for (auto w = waiting_.begin(); w != waiting_.end();) {
        if (w->second != name) {
            ++w;
            continue;
        }
        if (const VoiceHandle v = find(w->first)) mixer_.play(v, h);
        // erase returns the next entry, so this path must not advance again.
        w = waiting_.erase(w);
    }
    return true;
}

VoiceHandle MixerBackend::find(std::uint32_t voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? VoiceHandle{} : it->second;
}

std::uint32_t MixerBackend::openVoice() {
    const std::uint32_t id = next_++;
    voices_.emplace(id, mixer_.createVoice());
    return id;
}

void MixerBackend::closeVoice(std::uint32_t voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    mixer_.destroyVoice(it->second);
    voices_.erase(it);
    waiting_.erase(voice);
}

void MixerBackend::play(std::uint32_t voice, const eng::AudioClip& clip, bool loop, float volume, float pitch) {
    const VoiceHandle v = find(voice);
    if (!v) return;
    waiting_.erase(voice);
    mixer_.setLoop(v, loop);
    mixer_.setVolume(v, volume);
    mixer_.setPitch(v, pitch);
    auto it = clips_.find(clip.name);
    if (it == clips_.end()) {
        mixer_.stop(v);  // no sound for it (yet): a restart still ends what the voice played
        // A one-shot is not remembered, as it would sound long after its cause.
        if (loop) waiting_[voice] = clip.name;
        return;
    }
    mixer_.play(v, it->second);
}

void MixerBackend::stop(std::uint32_t voice) {
    waiting_.erase(voice);
    if (const VoiceHandle v = find(voice)) mixer_.stop(v);
}

void MixerBackend::setVoice(std::uint32_t voice, float volume, float pitch) {
    const VoiceHandle v = find(voice);
    if (!v) return;
    mixer_.setVolume(v, volume);
    mixer_.setPitch(v, pitch);
}

bool MixerBackend::playing(std::uint32_t voice) const {
    const VoiceHandle v = find(voice);
    return v && mixer_.playing(v);
}

void MixerBackend::setGlobal(float volume, bool paused) {
    mixer_.setGlobalVolume(volume);
    mixer_.setGlobalPause(paused);
}

}  // namespace sdlgl
