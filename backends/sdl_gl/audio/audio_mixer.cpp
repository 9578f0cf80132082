// How the mixer sits on SDL2_mixer:
//
// Every voice owns one mixer channel for its whole life. The channel loops a silent carrier chunk
// (Mix_QuickLoad_RAW over a buffer of zeros that lives as long as the mixer), and an effect registered
// on the channel overwrites the carrier's silence with the voice's own rendering (VoiceRenderer).
// SDL_mixer mixes the channels and converts for the hardware; each voice reads its clip itself: at
// any pitch, from the start after a restart, with a short crossfade instead of a click.
//
// The global volume and pause are applied by the voices too, not by Mix_MasterVolume and Mix_Pause:
// those step from one buffer to the next, which clicks on the sound toggle and the pause panel, and
// Mix_PlayChannel unpauses a channel, which would let a sound started while paused be heard.
//
// Threads: the effect runs on SDL's audio thread with SDL's audio lock held, and takes `mutex` to read
// the voices. The main thread takes `mutex` only to change voices and never calls into SDL_mixer
// while holding it, since most Mix_ calls take the audio lock: the other order would deadlock.
#include "backends/sdl_gl/audio/audio_mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "backends/sdl_gl/audio/voice_renderer.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/base/log.hpp"

namespace sdlgl {

namespace {

constexpr int kFirstChannels = 16;
constexpr int kCarrierFrames = 4096;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

// SDL_mixer has one device per process.
std::atomic<bool> g_deviceTaken{false};

// What the audio thread shares with the main thread.
struct Shared {
    std::mutex mutex;
    VoiceRenderer::Bus bus;  // under mutex
    int rate = 0;
    int channels = 0;
};

struct VoiceSlot {
    Shared* shared = nullptr;
    int channel = -1;
    VoiceRenderer renderer;  // under shared->mutex
};

struct ClipSlot {
    std::unique_ptr<ClipData> data;
};

void SDLCALL renderVoice(int, void* stream, int len, void* udata) {
    auto* slot = static_cast<VoiceSlot*>(udata);
    Shared& shared = *slot->shared;
    const auto bytes = static_cast<std::size_t>(len);
    const std::size_t frames = bytes / (sizeof(std::int16_t) * static_cast<std::size_t>(shared.channels));
    std::lock_guard lock(shared.mutex);
    slot->renderer.render(static_cast<std::int16_t*>(stream), frames, shared.channels, shared.rate, shared.bus);
}

}  // namespace

struct AudioMixer::Impl {
    explicit Impl(eng::Log& l) : log(l) {}

    eng::Log& log;
    bool open = false;     // the device is open and ours
    bool sdlAudio = false; // we hold a reference on SDL's audio subsystem
    bool ownsDevice = false;
    Shared shared;
    VoiceRenderer::Bus bus;  // the main thread's copy of shared.bus
    int allocatedChannels = 0;
    std::vector<std::int16_t> carrierPcm;
    Mix_Chunk* carrier = nullptr;
    eng::SlotPool<ClipSlot, AudioClipHandle> clips;
    // Each voice's address is its channel effect's user data, so it stays put when the pool grows.
    eng::SlotPool<std::unique_ptr<VoiceSlot>, VoiceHandle> voices;

    void reportSilent(const std::string& reason) {
        log.infof("audio: no sound device ({}); the game runs silent", reason);
    }

    bool openDevice(const AudioMixerOptions& options);
    void closeDevice();
    bool live(AudioClipHandle h) const { return clips.valid(h); }
    ClipSlot* clip(AudioClipHandle h) { return clips.get(h); }
    VoiceSlot* voice(VoiceHandle h) const {
        const std::unique_ptr<VoiceSlot>* v = voices.get(h);
        return v != nullptr ? v->get() : nullptr;
    }
    bool startChannel(VoiceSlot& slot);
};

bool AudioMixer::Impl::openDevice(const AudioMixerOptions& options) {
    if (g_deviceTaken.exchange(true)) {
        reportSilent("another mixer holds it");
        return false;
    }
    ownsDevice = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reportSilent(SDL_GetError());
        return false;
    }
    sdlAudio = true;
    // No changes allowed: SDL converts to whatever the hardware wants, and the effect always sees
    // 16-bit stereo at our rate.
    if (Mix_OpenAudioDevice(options.sampleRate, AUDIO_S16SYS, 2, options.bufferFrames, nullptr, 0) != 0) {
        reportSilent(Mix_GetError());
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || channels < 1 || channels > 8 || rate <= 0) {
        Mix_CloseAudio();
        reportSilent("the device does not take 16-bit samples");
        return false;
    }
    shared.rate = rate;
    shared.channels = channels;
    carrierPcm.assign(static_cast<std::size_t>(kCarrierFrames) * static_cast<std::size_t>(channels), 0);
    carrier = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(carrierPcm.data()),
                                static_cast<Uint32>(carrierPcm.size() * sizeof(std::int16_t)));
    if (carrier == nullptr) {
        Mix_CloseAudio();
        reportSilent(Mix_GetError());
        return false;
    }
    allocatedChannels = Mix_AllocateChannels(kFirstChannels);
    open = true;
    log.infof("audio: {} at {} Hz, {} channels", SDL_GetCurrentAudioDriver(), rate, channels);
    return true;
}

void AudioMixer::Impl::closeDevice() {
    if (open) {
        Mix_CloseAudio();  // stops the audio thread: no effect runs after this
        Mix_FreeChunk(carrier);
        carrier = nullptr;
        open = false;
    }
    if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio = false;
    if (ownsDevice) g_deviceTaken.store(false);
    ownsDevice = false;
}

bool AudioMixer::Impl::startChannel(VoiceSlot& slot) {
    if (slot.channel >= allocatedChannels) {
        const int want = std::max(allocatedChannels * 2, slot.channel + 1);
        allocatedChannels = Mix_AllocateChannels(want);
        if (slot.channel >= allocatedChannels) return false;
    }
    Mix_Volume(slot.channel, MIX_MAX_VOLUME);
    if (Mix_PlayChannel(slot.channel, carrier, -1) != slot.channel) return false;
    if (Mix_RegisterEffect(slot.channel, renderVoice, nullptr, &slot) == 0) {
        Mix_HaltChannel(slot.channel);
        return false;
    }
    return true;
}

AudioMixer::AudioMixer(eng::Log& log, AudioMixerOptions options) : impl_(std::make_unique<Impl>(log)) {
    options.sampleRate = std::clamp(options.sampleRate, kMinRate, kMaxRate);
    options.bufferFrames = std::clamp(options.bufferFrames, 64, 16384);
    if (!impl_->openDevice(options)) impl_->closeDevice();
}

AudioMixer::~AudioMixer() { impl_->closeDevice(); }

bool AudioMixer::silent() const { return !impl_->open; }
int AudioMixer::sampleRate() const { return impl_->open ? impl_->shared.rate : 0; }

AudioClipHandle AudioMixer::loadClip(std::span<const std::int16_t> samples, int sampleRate, int channels) {
    const char* fault = nullptr;
    if (channels != 1 && channels != 2) {
        fault = "it must have 1 or 2 channels";
    } else if (sampleRate < kMinRate || sampleRate > kMaxRate) {
        fault = "its rate must be 8000 to 192000 Hz";
    } else if (samples.empty()) {
        fault = "it has no samples";
    } else if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        fault = "its samples do not make whole frames";
    }
    if (fault != nullptr) {
        impl_->log.errorf("audio: clip refused ({} channels, {} Hz, {} samples): {}", channels, sampleRate,
                          samples.size(), fault);
        return {};
    }
    auto data = std::make_unique<ClipData>();
    data->rate = sampleRate;
    data->channels = channels;
    if (impl_->open) data->samples.assign(samples.begin(), samples.end());  // silent: nothing will read them
    const AudioClipHandle handle = impl_->clips.acquire();
    impl_->clips.get(handle)->data = std::move(data);
    return handle;
}

void AudioMixer::unloadClip(AudioClipHandle clip) {
    ClipSlot* slot = impl_->clip(clip);
    if (slot == nullptr) return;
    std::unique_ptr<ClipData> data = std::move(slot->data);
    {
        std::lock_guard lock(impl_->shared.mutex);
        for (std::uint32_t i = 0; i < impl_->voices.slotCount(); ++i) impl_->voices[i]->renderer.drop(data.get());
    }
    impl_->clips.release(clip);
    // `data` is freed here, after no voice can reach it.
}

bool AudioMixer::valid(AudioClipHandle clip) const { return impl_->live(clip); }

VoiceHandle AudioMixer::createVoice() {
    const VoiceHandle handle = impl_->voices.acquire();
    std::unique_ptr<VoiceSlot>& slot = impl_->voices[handle.index];
    if (slot) {
        // A channel of a destroyed voice keeps running, so it is taken over as it is.
        std::lock_guard lock(impl_->shared.mutex);
        slot->renderer.reset();
    } else {
        slot = std::make_unique<VoiceSlot>();
        slot->shared = &impl_->shared;
        slot->channel = static_cast<int>(handle.index);
        if (impl_->open && !impl_->startChannel(*slot))
            impl_->log.errorf("audio: no mixer channel for voice {} ({}); it stays silent", handle.index, Mix_GetError());
    }
    return handle;
}

void AudioMixer::destroyVoice(VoiceHandle voice) {
    VoiceSlot* slot = impl_->voice(voice);
    if (slot == nullptr) return;
    {
        std::lock_guard lock(impl_->shared.mutex);
        slot->renderer.reset();
    }
    impl_->voices.release(voice);
}

bool AudioMixer::valid(VoiceHandle voice) const { return impl_->voice(voice) != nullptr; }

bool AudioMixer::play(VoiceHandle voice, AudioClipHandle clip) {
    VoiceSlot* v = impl_->voice(voice);
    ClipSlot* c = impl_->clip(clip);
    if (v == nullptr || c == nullptr) return false;
    if (impl_->open) {
        std::lock_guard lock(impl_->shared.mutex);
        v->renderer.play(c->data.get());
    }
    return true;
}

void AudioMixer::stop(VoiceHandle voice) {
    if (VoiceSlot* v = impl_->voice(voice)) {
        std::lock_guard lock(impl_->shared.mutex);
        v->renderer.stop();
    }
}

void AudioMixer::setLoop(VoiceHandle voice, bool loop) {
    if (VoiceSlot* v = impl_->voice(voice)) {
        std::lock_guard lock(impl_->shared.mutex);
        v->renderer.setLoop(loop);
    }
}

void AudioMixer::setVolume(VoiceHandle voice, float volume) {
    if (VoiceSlot* v = impl_->voice(voice)) {
        std::lock_guard lock(impl_->shared.mutex);
        v->renderer.setVolume(volume);
    }
}

void AudioMixer::setPitch(VoiceHandle voice, float pitch) {
    if (VoiceSlot* v = impl_->voice(voice)) {
        std::lock_guard lock(impl_->shared.mutex);
        v->renderer.setPitch(pitch);
    }
}

bool AudioMixer::playing(VoiceHandle voice) const {
    VoiceSlot* v = impl_->voice(voice);
    if (v == nullptr || !impl_->open) return false;
    std::lock_guard lock(impl_->shared.mutex);
    return v->renderer.sounding();
}

void AudioMixer::setGlobalVolume(float volume) {
    if (std::isnan(volume)) return;
    impl_->bus.volume = std::clamp(volume, 0.0f, 1.0f);
    std::lock_guard lock(impl_->shared.mutex);
    impl_->shared.bus = impl_->bus;
}

float AudioMixer::globalVolume() const { return impl_->bus.volume; }

void AudioMixer::setGlobalPause(bool paused) {
    impl_->bus.paused = paused;
    std::lock_guard lock(impl_->shared.mutex);
    impl_->shared.bus = impl_->bus;
}

bool AudioMixer::globalPaused() const { return impl_->bus.paused; }

}  // namespace sdlgl
