#pragma once
// The look of a button as its state changes: its face and caption colours while it can be pressed,
// darker while a finger holds it, grey with the lock mark shown while it cannot be pressed. Scripts only
// flip Button::interactable (the level unlocks do); this keeps the picture in step, every frame, so
// whatever changed the flag the player sees it at once.
#include <cstdint>

#include "engine/engine.hpp"

namespace content::ui {

enum class Look : std::uint8_t {
    Primary,    // the main action of a screen: the game's orange-gold, dark caption
    Secondary,  // other actions: blue
    Danger,     // leaving or ending: red
    Success,    // going on: green
    Quiet,      // toggles and small controls: slate
};

struct LookColors {
    eng::Color face, pressed, caption;
};
LookColors colorsOf(Look look);

class ButtonStyle : public eng::Component {
public:
    eng::Color face, pressed, caption;
    eng::Color disabledFace = eng::Color::rgb(0x6b7380);
    eng::Color disabledCaption = eng::Color::rgb(0xc3c9d1);

    // Parts of the button, set where it is built: the face is the image on the button's own object; the
    // caption and the lock mark may be absent.
    eng::Ref<eng::Image> faceImage{"faceImage"};
    eng::Ref<eng::Text> captionText{"captionText"};
    eng::Ref<eng::GameObject> lockMark{"lockMark"};

    void setLook(Look look);
    // Brings the picture in line with the button's state now.
    void refresh();

    void onEnable() override { refresh(); }
    void update() override { refresh(); }
};

}  // namespace content::ui
