#pragma once
// On a panel shown over the running level: while it is shown, the mission panel is hidden and all
// audio is paused.
#include "engine/engine.hpp"

class SoundController : public eng::Component {
public:
    eng::Ref<eng::GameObject> WritingPanel{"WritingPanel"};

    void onEnable() override;
    void onDisable() override;
};
