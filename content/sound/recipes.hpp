#pragma once
// One function per clip; clips.cpp dispatches to them. Grouped by file: ui_sounds.cpp (click,
// typewriter), pickup_sounds.cpp (coin, checkpoint, timer), jingles.cpp (fail, success),
// event_sounds.cpp (fire, gate), loops.cpp (ambient, engine, rumble).
#include "content/sound/pcm.hpp"

namespace sound::recipes {

Pcm click();
Pcm typewriterKey();
Pcm typewriterLoop();
Pcm coin();
Pcm checkpoint();
Pcm timerPickup();
Pcm failSting();
Pcm successFanfare();
Pcm fireBurst();
Pcm gateOpen();
Pcm ambient();
Pcm engineHum();
Pcm edgeRumble();

}  // namespace sound::recipes
