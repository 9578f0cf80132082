#pragma once
// The keyboard focus: the one button a keyboard or a gamepad's d-pad has picked, drawn with a ring, that
// Enter (or A) presses as a pointer would. It only ever rests on a button a pointer could press now (shown,
// interactable, not covered at its centre), so no ring shows through a panel that came up over it.
//
// A window backend turns keys into the navigation calls below; the UiSystem that owns the focus settles it at
// the start of every frame (a button that went hands it on, one that got covered gives it up).
#include <string>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace eng {

class Button;

class KeyboardFocus {
public:
    const Button* focused() const { return focus_.get(); }
    Button* focused() { return focus_.get(); }
    // Puts the focus on b (a test, or a screen that picks its first button).
    void focusOn(Button& b);
    // A pointer is in use: the ring goes.
    void clear() { focus_.reset(); }

    // Tab (+1) and Shift+Tab (-1): the next button in reading order (rows from the top, each from the left).
    void cycle(Application& app, int step);
    // An arrow: the nearest reachable button that way (dx, dy of -1, 0, 1), or the first when none has it.
    void move(Application& app, int dx, int dy);
    // Left or right where a screen steps a choice that way with a button of its own (the showcase's arrows):
    // that button is pressed, as a pointer would, when it is reachable, and the focus stays; otherwise (or
    // without one) the focus moves.
    void sideways(Application& app, int dx, Button* sideStep);
    // Enter: presses the focused button as a pointer would; with none picked (or it went) the first press
    // only shows where the focus is.
    void press(Application& app);
    // A focused button that cannot be pressed now: one covered by a panel that came up over it gives the
    // focus up; one that went hands it to the reachable button nearest to where it was.
    void settle(Application& app);

    // The buttons the keyboard can reach now: shown, pressable and not covered at their centre, in draw order.
    static std::vector<Button*> reachable(Application& app);
    // Presses the first reachable button with this binding, as a pointer would; false when none is.
    static bool pressBinding(Application& app, const std::string& binding);

private:
    Ref<Button> focus_{"focus"};
    Vec2 focusAt_{};  // where the focused button was, for handing the focus on
};

}  // namespace eng
