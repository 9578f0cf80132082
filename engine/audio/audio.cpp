/*
 * Keeps the play state in the sources and the system, and passes it on to a backend when one is
 * set. A source opens its voice at the first play that has both a backend and a clip, reuses it
 * for later plays and closes it when destroyed.
 */
#include "engine/audio/audio.hpp"

namespace eng {

AudioSystem& audio() { return Application::current().service<AudioSystem>("eng::audio()"); }

void AudioSystem::setVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (backend_) backend_->setGlobal(volume_, paused_);
}

void AudioSystem::setPaused(bool p) {
    paused_ = p;
    if (backend_) backend_->setGlobal(volume_, paused_);
}

// A new backend is told the current volume and pause at once, so settings made before it existed
// still apply.
void AudioSystem::setBackend(AudioBackend* b) {
    backend_ = b;
    if (backend_) backend_->setGlobal(volume_, paused_);
}

// The state and both counters change even without a backend or clip, so headless runs count plays
// the same way.
void AudioSource::Play() {
    AudioSystem& sys = audio();
    playing_ = true;
    startedAt_ = app().time().unscaledTime;
    ++plays_;
    sys.countPlay();
    if (AudioBackend* b = sys.backend(); b != nullptr && clip) {
        if (voice_ == 0) voice_ = b->openVoice();
        b->play(voice_, *clip, loop, volume, pitch);
    }
}

void AudioSource::Stop() {
    playing_ = false;
    if (AudioBackend* b = audio().backend(); b != nullptr && voice_ != 0) b->stop(voice_);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    // The device decides once a voice is open, because playing_ stays true after a one-shot runs
    // out.
    if (AudioBackend* b = audio().backend(); b != nullptr && voice_ != 0) return b->playing(voice_);
    // Headless: a one-shot plays for its clip's length of real time.
    if (loop || !clip) return playing_;
    // Unscaled time is used, so a 2 second clip started at 10.0 ends at 12.0 even while game time
    // is paused.
    return app().time().unscaledTime - startedAt_ < clip->length;
}

void AudioSource::apply() {
    if (AudioBackend* b = audio().backend(); b != nullptr && voice_ != 0) b->setVoice(voice_, volume, pitch);
}

void AudioSource::onEnable() {
    if (playOnAwake) Play();
}

void AudioSource::onDisable() {
    if (playing_) Stop();
}

void AudioSource::onDestroy() {
    if (AudioBackend* b = audio().backend(); b != nullptr && voice_ != 0) {
        b->closeVoice(voice_);
        voice_ = 0;
    }
}

}  // namespace eng
