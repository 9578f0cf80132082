#pragma once
// The window's input as the engine's: SDL events in, eng::ui() presses and eng::input() state out.
//
//   mouse, fingers       UI presses (pointerDown/Move/Up), each its own pointer (the mouse 0, each finger
//                        down 1 and up), and the pointers held for dragging the wheel, in reference
//                        pixels (the window's pixels through the renderer's uiViewport); SDL's mouse
//                        events made from touches are left out
//   arrows, WASD         the driving keys (and, while not driving, moving the keyboard focus)
//   Escape, Android back, a gamepad's B or Back   the back key, while held
//   a gamepad            left stick steers by its position, right trigger is the gas and left trigger the
//                        brake by their travel, the d-pad works as the driving keys, the right stick
//                        tilts, A presses the focused button, the shoulders change lanes, and its
//                        shortcut buttons press their bindings as the shortcut keys do
//   the accelerometer    SDL's sensor where there is one; otherwise Q and E (or the right stick) tilt
//   Z / X or , / .       press the lane-change buttons, when they are shown and nothing covers them
//   shortcut keys        press the button of their binding in the same way (the game's: P pauses, C the
//                        camera)
//   Tab, Shift+Tab       move the keyboard focus over the buttons that can be pressed now; Enter (or
//                        Space while not driving) presses the focused one, as a pointer would; Left and
//                        Right step a screen's choice where it has one (the truck showcase)
//   any key, button or touch going down   counts as "any key down" for the frame
//   the game's rumble (eng::input().rumble())   played on every pad with motors
//
// Events are taken as they come (handle) and given to the engine once a frame, before it runs
// (beforeFrame): presses are queued for the frame's input phase, held states are set.
// Losing the window's focus lets go of everything held and calls onFocusLost before the next frame.
#include <SDL.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

namespace sdlgl {

// Window pixels (w x h) to reference pixels, the way the renderer lays the UI out.
eng::Vec2 windowToReference(float x, float y, int w, int h);

struct InputOptions {
    // The bindings of the two lane buttons ("" for none): the lane keys press them.
    std::string laneLeftBinding, laneRightBinding;
    // Keys that press the shown button of a binding, as a pointer would.
    std::vector<std::pair<SDL_Scancode, std::string>> shortcuts;
    // A gamepad's buttons that do the same (the game's: Start pauses, Y the camera).
    std::vector<std::pair<SDL_GameControllerButton, std::string>> padShortcuts;
    float tiltG = 0.55f;           // how far Q and E (or the stick at its end) tilt, in g
    float tiltPerSecond = 4.0f;    // how fast the emulated tilt follows
    float stickDeadZone = 0.15f;
};

class InputBridge {
public:
    explicit InputBridge(InputOptions options = {});
    ~InputBridge();
    InputBridge(const InputBridge&) = delete;
    InputBridge& operator=(const InputBridge&) = delete;

    // Opens SDL's game controller and sensor subsystems and whatever is plugged in (call once SDL's
    // video is up). Without them the keyboard and mouse still work.
    void openDevices();

    // One event from the window; w x h is the window's size in the units of its mouse coordinates.
    void handle(const SDL_Event& e, eng::Application& app, int w, int h);
    // Before the frame runs, with the real time since the last one.
    void beforeFrame(eng::Application& app, double dt);

    // Whether the arrow keys drive now (the game says so) rather than move the keyboard focus.
    std::function<bool(eng::Application&)> driving;
    // The window lost the focus (called before the next frame, after everything held was let go).
    std::function<void(eng::Application&)> onFocusLost;
    // While not driving, Left and Right (and the d-pad's) first ask this for a button that steps the
    // screen's choice that way (-1 left, +1 right), such as the showcase's arrows: a reachable one is
    // pressed, as a pointer would, and the focus stays where it is. nullptr: they move the focus.
    std::function<eng::Button*(eng::Application&, int dx)> sideStep;
    // Where a full-screen ad's close button is, when one is up: Enter, Escape or A close it.
    std::function<std::optional<eng::Vec2>(eng::Application&)> adCloseButton;
    // The device's tilt across the screen in g, where the platform reports it outside SDL's sensors (a
    // browser's orientation events); nothing: Q and E or the right stick tilt.
    std::function<std::optional<float>()> deviceTilt;

    eng::Vec3 acceleration() const { return accel_; }

private:
    struct Held {
        bool up = false, down = false, left = false, right = false;
        bool back = false, tiltLeft = false, tiltRight = false;
        bool shift = false;
    };
    void key(const SDL_KeyboardEvent& k, eng::Application& app);
    // The keyboard focus is the UI's (eng::KeyboardFocus); these turn keys into its moves.
    void moveFocus(eng::Application& app, int dx, int dy);
    // Left or right while not driving: the side step when there is one, else the focus moves.
    void sideways(eng::Application& app, int dx);
    // Enter or A: closes a full-screen ad when one is up, else presses the focused button.
    void pressFocus(eng::Application& app);
    bool isDriving(eng::Application& app) { return driving ? driving(app) : true; }
    void letGo(eng::Application& app);
    // The pointer a finger down is (-1: none).
    int fingerPointer(SDL_FingerID finger) const;
    void openController(int index);
    void closeControllers();

    InputOptions options_;
    Held keys_;
    bool anyDown_ = false;
    // The pointers by id: the mouse, then the fingers; `used` once one has been seen.
    struct Pointer {
        eng::Vec2 at{};
        bool held = false;
        bool used = false;
    };
    std::array<Pointer, eng::kMaxPointers> pointers_{};
    std::vector<std::pair<SDL_FingerID, int>> fingers_;  // the fingers down and their pointers
    bool focusLost_ = false;
    int lane_ = 0;
    std::vector<std::string> shortcutPresses_;  // bindings to press before the next frame
    // Gamepad.
    std::vector<SDL_GameController*> pads_;
    float rumbleSent_ = 0;  // the strength last sent to the pads
    double rumbleAge_ = 0;  // seconds since it was sent
    float padSteer_ = 0, padGas_ = 0, padBrake_ = 0, padTilt_ = 0;
    bool padUp_ = false, padDown_ = false, padLeft_ = false, padRight_ = false, padBack_ = false;
    // The accelerometer, or its stand-in.
    SDL_Sensor* sensor_ = nullptr;
    eng::Vec3 accel_{0, 0, -1};
    float tilt_ = 0;
    bool subsystems_ = false;
};

}  // namespace sdlgl
