/*
 * Picks a button's colours from its look and repaints its face, caption and lock mark from the
 * state of the Button on the same object. setLook only stores colours; refresh puts them on
 * screen.
 */
#include "content/ui/button_style.hpp"

#include "content/ui/style.hpp"

namespace content::ui {

LookColors colorsOf(Look look) {
    switch (look) {
        case Look::Primary:
            return {palette::accent, eng::Color::rgb(0xc9850f), palette::textDark};
        case Look::Secondary:
            return {eng::Color::rgb(0x2f8fe0), eng::Color::rgb(0x1f68a8), palette::text};
        case Look::Danger:
            return {palette::bad, eng::Color::rgb(0xb33530), palette::text};
        case Look::Success:
            return {palette::good, eng::Color::rgb(0x26914c), palette::text};
        case Look::Quiet:
            break;
    }
    // Quiet lands here, as would a value outside the enum.
    return {eng::Color::rgb(0x3c4a5c), eng::Color::rgb(0x2a3440), palette::text};
}

void ButtonStyle::setLook(Look look) {
    const LookColors c = colorsOf(look);
    face = c.face;
    pressed = c.pressed;
    caption = c.caption;
}

void ButtonStyle::refresh() {
    const auto* button = gameObject().getComponent<eng::Button>();
    // Without a Button the picture stays as it is.
    if (button == nullptr) return;
    const bool locked = !button->interactable;
    // Locked wins over held.
    if (eng::Image* img = faceImage.get()) img->color = locked ? disabledFace : (button->held ? pressed : face);
    if (eng::Text* t = captionText.get()) t->color = locked ? disabledCaption : caption;
    // Runs every frame, so setActive is called only when the state differs.
    if (eng::GameObject* lock = lockMark.get(); lock != nullptr && lock->activeSelf() != locked) lock->setActive(locked);
}

}  // namespace content::ui
