/*
 * Mixes at most two read positions into each block: the sound being played and the one fading out
 * behind it. The control calls only set targets and hand the playing head over to the tail;
 * render() does the gliding and carries gain, pitch and bus level on to the next block. Clips are
 * borrowed pointers, so drop() has to run before a clip's samples go away. Nothing here locks, so
 * the caller must keep control calls and render() from overlapping.
 */
#include "backends/sdl_gl/audio/voice_renderer.hpp"

#include <algorithm>
#include <cmath>

namespace sdlgl {

void VoiceRenderer::play(const ClipData* clip) {
    // Comes first because it copies main_ into the tail before main_ is overwritten; with no
    // usable clip it amounts to a stop.
    fadeOut(kRestartFadeFrames);
    if (clip == nullptr || clip->frames() == 0 || clip->rate <= 0) return;
    // With a tail still sounding, taking the bus level in one jump would be heard in that tail, so
    // only a start without one may do it.
    fresh_ = tailLeft_ == 0;
    main_ = Head{clip, 0.0, loop_, volume_, pitch_};
    on_ = true;
}

void VoiceRenderer::stop() { fadeOut(kStopFadeFrames); }

void VoiceRenderer::fadeOut(int frames) {
    if (!on_) return;
    on_ = false;
    if (busGain_ == 0.0f) {  // held by the pause: nothing is heard, so nothing needs to fade
        tailLeft_ = 0;
        return;
    }
    // A tail still fading from before is cut: it is already most of the way down.
    tail_ = main_;
    // render() refreshes main_.loop once a block, so a setLoop() made since the last block would
    // otherwise be missed.
    tail_.loop = loop_;
    tailLeft_ = tailFrames_ = frames;
}

void VoiceRenderer::setVolume(float volume) {
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // While a sound plays, main_.gain keeps the level last reached, which is where the next
    // block's glide begins.
    if (!on_) main_.gain = volume_;
}

void VoiceRenderer::setPitch(float pitch) {
    if (std::isnan(pitch)) return;
    pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (!on_) main_.pitch = pitch_;
}

void VoiceRenderer::reset() {
    // Must precede the resets below: the tail takes its loop flag, gain and pitch from the old
    // state.
    stop();
    loop_ = false;
    volume_ = pitch_ = 1.0f;
    main_.gain = main_.pitch = 1.0f;
}

// Cuts without a fade, since a fade would go on reading the samples. After a restart both heads
// can hold the same clip, so both are checked.
void VoiceRenderer::drop(const ClipData* clip) {
    if (main_.clip == clip) {
        on_ = false;
        main_.clip = nullptr;
    }
    if (tail_.clip == clip) {
        tailLeft_ = 0;
        tail_.clip = nullptr;
    }
}

void VoiceRenderer::read(const Head& h, float& left, float& right) {
    const ClipData& c = *h.clip;
    const std::size_t n = c.frames();
    const auto i0 = static_cast<std::size_t>(h.pos);
    const auto frac = static_cast<float>(h.pos - static_cast<double>(i0));
    // From the last frame a looping clip blends into frame 0, any other into index n, which at()
    // reads as silence.
    const std::size_t i1 = i0 + 1 < n ? i0 + 1 : (h.loop ? 0 : n);
    const auto ch = static_cast<std::size_t>(c.channels);
    auto at = [&](std::size_t frame, std::size_t k) {
        return frame < n ? static_cast<float>(c.samples[frame * ch + k]) : 0.0f;
    };
    left = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * frac;
    if (ch == 1) {
        right = left;
    } else {
        right = at(i0, 1) + (at(i1, 1) - at(i0, 1)) * frac;
    }
}

bool VoiceRenderer::advance(Head& h, double step) {
    h.pos += step;
    const auto n = static_cast<double>(h.clip->frames());
    if (h.pos < n) return true;
    if (!h.loop) return false;
    // Keeps the overshoot so the loop stays in time: in a 10-frame clip, 9.5 plus a step of 1
    // gives 10.5, then 0.5. A step longer than the clip wraps as well.
    h.pos = std::fmod(h.pos, n);
    return true;
}

void VoiceRenderer::render(std::int16_t* out, std::size_t frames, int channels, int rate, Bus bus) {
    if (frames == 0 || channels <= 0 || rate <= 0) return;
    const auto outCh = static_cast<std::size_t>(channels);
    const float busTarget = bus.paused ? 0.0f : std::clamp(bus.volume, 0.0f, 1.0f);
    if (fresh_) {
        busGain_ = busTarget;
        fresh_ = false;
    }
    if (!on_ && tailLeft_ == 0) {  // an idle voice, the usual case: nothing to read
        busGain_ = busTarget;
        main_.gain = volume_;
        main_.pitch = pitch_;
        std::fill(out, out + frames * outCh, std::int16_t{0});
        return;
    }
    // Volume and pitch glide from where they were to their targets across this block.
    const float gain0 = main_.gain, pitch0 = main_.pitch;
    const float dGain = (volume_ - gain0) / static_cast<float>(frames);
    const float dPitch = (pitch_ - pitch0) / static_cast<float>(frames);
    constexpr float kBusStep = 1.0f / kBusFadeFrames;
    main_.loop = loop_;
    std::size_t i = 0;
    for (; i < frames; ++i) {
        if (busGain_ < busTarget) {
            busGain_ = std::min(busTarget, busGain_ + kBusStep);
        } else if (busGain_ > busTarget) {
            busGain_ = std::max(busTarget, busGain_ - kBusStep);
        }
        // Only a pause holds the position; at volume 0 without a pause the clip runs on unheard.
        if (busGain_ == 0.0f && bus.paused) {
            tailLeft_ = 0;  // held: what was fading out is not wanted after the pause
            break;
        }
        float left = 0.0f, right = 0.0f;
        if (on_) {
            const float g = (gain0 + dGain * static_cast<float>(i + 1)) * busGain_;
            const float p = pitch0 + dPitch * static_cast<float>(i + 1);
            float l, r;
            read(main_, l, r);
            left += l * g;
            right += r * g;
            // A 22050 Hz clip on a 44100 Hz output at pitch 2 moves 0.5 * 2 = 1 clip frame per
            // output frame.
            if (!advance(main_, static_cast<double>(main_.clip->rate) / rate * p)) on_ = false;
        }
        if (tailLeft_ > 0) {
            const float g = tail_.gain * busGain_ * static_cast<float>(tailLeft_) / static_cast<float>(tailFrames_);
            float l, r;
            read(tail_, l, r);
            left += l * g;
            right += r * g;
            --tailLeft_;
            if (!advance(tail_, static_cast<double>(tail_.clip->rate) / rate * tail_.pitch)) tailLeft_ = 0;
        }
        auto to16 = [](float v) {
            // Clamped before the narrowing, as the old and new sound together can exceed 16 bits
            // during a crossfade.
            return static_cast<std::int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
        };
        std::int16_t* frame = out + i * outCh;
        if (outCh == 1) {
            frame[0] = to16(0.5f * (left + right));
        } else {
            frame[0] = to16(left);
            frame[1] = to16(right);
            for (std::size_t k = 2; k < outCh; ++k) frame[k] = 0;
        }
    }
    std::fill(out + i * outCh, out + frames * outCh, std::int16_t{0});
    main_.gain = volume_;
    main_.pitch = pitch_;
}

}  // namespace sdlgl
