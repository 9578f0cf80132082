#pragma once
// The mission briefing: the level's text typed into the mission panel one character (code point) at a
// time with a typing sound; the panel closes 2 seconds after the text is complete and the level's own
// sound comes on. Sits on an object that is always active, not on the panel the HUD can close.
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

class WriteText : public eng::Component, public WriteTextStatics {
public:
    eng::Ref<eng::GameObject> TextPanel{"TextPanel"};
    eng::Ref<eng::GameObject> mysound{"mysound"};
    eng::Ref<eng::GameObject> typeWriterSoud{"typeWriterSoud"};
    eng::Ref<eng::Text> textArea{"textArea"};
    std::vector<std::string> strings;  // the mission texts, indexed by stringIndex
    float speed = 0.1f;                // seconds between two typing steps

    int characterIndex = 0;
    int myLength = 0;

    void selectStringMethod();
    eng::Routine DisplayTimer();
    eng::Routine loadLevel_afterText();

    void start() override;
    void update() override;

private:
    const std::string& chosen() const;
    std::string text_;  // the chosen text, fixed at start-up
};
