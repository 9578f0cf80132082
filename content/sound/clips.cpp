#include "content/sound/clips.hpp"

#include <system_error>
#include <thread>

#include "content/sound/recipes.hpp"

namespace sound {

std::string_view clipName(Clip clip) {
    switch (clip) {
        case Clip::Click: return "click";
        case Clip::Coin: return "coin";
        case Clip::Checkpoint: return "checkpoint";
        case Clip::TimerPickup: return "timer";
        case Clip::TypewriterKey: return "typewriter-key";
        case Clip::TypewriterLoop: return "typewriter";
        case Clip::FailSting: return "fail";
        case Clip::SuccessFanfare: return "success";
        case Clip::FireBurst: return "fire";
        case Clip::GateOpen: return "gate";
        case Clip::Ambient: return "ambient";
        case Clip::EngineHum: return "engine";
        case Clip::EdgeRumble: return "rumble";
        case Clip::Count: break;
    }
    return "";
}

Pcm synthesize(Clip clip) {
    switch (clip) {
        case Clip::Click: return recipes::click();
        case Clip::Coin: return recipes::coin();
        case Clip::Checkpoint: return recipes::checkpoint();
        case Clip::TimerPickup: return recipes::timerPickup();
        case Clip::TypewriterKey: return recipes::typewriterKey();
        case Clip::TypewriterLoop: return recipes::typewriterLoop();
        case Clip::FailSting: return recipes::failSting();
        case Clip::SuccessFanfare: return recipes::successFanfare();
        case Clip::FireBurst: return recipes::fireBurst();
        case Clip::GateOpen: return recipes::gateOpen();
        case Clip::Ambient: return recipes::ambient();
        case Clip::EngineHum: return recipes::engineHum();
        case Clip::EdgeRumble: return recipes::edgeRumble();
        case Clip::Count: break;
    }
    return {};
}

SoundBank SoundBank::synthesizeAll() {
    SoundBank bank;
    // The ambient loop takes about as long as all the other clips together, so it gets a thread of
    // its own. Each clip depends on nothing but its recipe: the result is the same either way.
    const auto ambient = static_cast<std::size_t>(Clip::Ambient);
    std::thread worker;
    try {
        worker = std::thread([&bank] { bank.clips_[static_cast<std::size_t>(Clip::Ambient)] = synthesize(Clip::Ambient); });
    } catch (const std::system_error&) {
        bank.clips_[ambient] = synthesize(Clip::Ambient);  // no thread to be had: do it here
    }
    for (std::size_t i = 0; i < kClipCount; ++i)
        if (i != ambient) bank.clips_[i] = synthesize(static_cast<Clip>(i));
    if (worker.joinable()) worker.join();
    return bank;
}

}  // namespace sound
