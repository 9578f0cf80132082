#pragma once
// Opens the menu's level buttons up to the stored progress each time the level panel is shown. It
// sits on LevelPanel (or on an object inside it that is shown whenever the panel is). It only ever
// makes buttons pressable: a locked one keeps the unpressable state the scene gave it.
#include "engine/engine.hpp"

class LevelLockImages : public eng::Component {
public:
    // Set in the scene: the buttons of levels 2 upward, in order (element i is level i + 2's button).
    // Level 1's button is always pressable and is not listed.
    eng::RefArray<eng::GameObject> levels{"levels"};

    void onEnable() override;

private:
    // Makes the buttons of levels 2 to a pressable, as far as the array reaches.
    void unlock(int a);
};
