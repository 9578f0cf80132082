/*
 * Collects SDL events between frames and hands their outcome to the engine in one go. Pointer
 * presses and focus moves reach the UI system inside handle(), while driving keys, pad axes, lane
 * and shortcut presses are only recorded in members. beforeFrame() then copies the held state into
 * the input system, refreshes the rumble, fires the recorded bindings and settles on one source
 * for the acceleration. Losing the focus clears the held state at once through letGo(), but its
 * callback waits for the next beforeFrame().
 */
#include "backends/sdl_gl/bridge/input_bridge.hpp"

#include <algorithm>
#include <cmath>

#include "backends/sdl_gl/draw_list.hpp"

namespace sdlgl {

// w and h have to be in the same units as x and y, since the viewport is built from them.
eng::Vec2 windowToReference(float x, float y, int w, int h) { return uiViewport(w, h).toReference({x, y}); }

namespace {

// Maps a raw stick value to -1..1. With a dead zone of 0.15, a raw 3277 (0.1) gives 0 and a raw
// 16384 (0.5) gives (0.5 - 0.15) / 0.85, about 0.41. deadZone has to stay below 1, because 1 -
// deadZone is the divisor.
float axis(Sint16 v, float deadZone) {
    // The lowest Sint16, -32768, divides to slightly less than -1, so the clamp is needed to keep
    // the range exact.
    const float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(f) < deadZone) return 0;
    // Rescaled past the dead zone, so a light touch starts from zero instead of jumping.
    return (f - std::copysign(deadZone, f)) / (1 - deadZone);
}

// Triggers get no dead zone: a raw 16384 gives about 0.5, and a negative value counts as not
// pulled.
float trigger(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, 0.0f, 1.0f); }

}  // namespace

InputBridge::InputBridge(InputOptions options) : options_(std::move(options)) {}

// Devices are closed before their subsystems are shut down. SDL counts subsystem starts, so the
// quit is made only when openDevices() succeeded; an extra one could take the subsystem from
// another user.
InputBridge::~InputBridge() {
    closeControllers();
    if (sensor_ != nullptr) SDL_SensorClose(sensor_);
    if (subsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

// After a success further calls do nothing; after a failed start subsystems_ stays false, so a
// later call tries again.
void InputBridge::openDevices() {
    if (subsystems_) return;
    // Touches are handled as touches; SDL's mouse events made from them would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) return;
    subsystems_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            // A sensor that fails to open leaves null here and the loop goes on to the next
            // accelerometer; the first that opens is kept.
            sensor_ = SDL_SensorOpen(i);
            if (sensor_ != nullptr) break;
        }
}

// The index is SDL's device index, which shifts as devices come and go, so a pad is recognised by
// its instance id instead.
void InputBridge::openController(int index) {
    // A joystick SDL has no controller mapping for is skipped, as its axes and buttons would have
    // no known meaning.
    if (!SDL_IsGameController(index)) return;
    // A pad present at start-up is announced again by an added event: it is opened once.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    for (SDL_GameController* c : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    // A pad that can't be opened is not stored, so pads_ holds no null pointers.
    if (SDL_GameController* c = SDL_GameControllerOpen(index)) pads_.push_back(c);
}

void InputBridge::closeControllers() {
    for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
    pads_.clear();
}

// Drops the held state so that nothing stays pressed if its release is not delivered. Pointers
// keep their position and their used flag, so the next beforeFrame() still reports them, now as
// not held.
void InputBridge::letGo(eng::Application& app) {
    keys_ = {};
    padUp_ = padDown_ = padLeft_ = padRight_ = padBack_ = false;
    // The axes stay at 0 until the pad sends its next axis event, even if the stick is still
    // pushed over.
    padSteer_ = padGas_ = padBrake_ = padTilt_ = 0;
    bool pressing = false;
    for (Pointer& p : pointers_) {
        pressing = pressing || p.held;
        p.held = false;
    }
    // With the pairs gone, later motion or lift events of these fingers find no pointer and are
    // ignored.
    fingers_.clear();
    if (pressing) {
        // The presses in progress are dropped, not completed: nothing gets pressed by leaving the window.
        if (auto* ui = app.system<eng::UiSystem>()) ui->cancelPress();
    }
}

int InputBridge::fingerPointer(SDL_FingerID finger) const {
    for (const auto& [f, id] : fingers_)
        if (f == finger) return id;
    return -1;
}

void InputBridge::handle(const SDL_Event& e, eng::Application& app, int w, int h) {
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other mouse buttons, and mouse events made from a touch, count only as "any key
            // down" and never reach the UI.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                if (e.type == SDL_MOUSEBUTTONDOWN) anyDown_ = true;
                break;
            }
            Pointer& mouse = pointers_[eng::kMousePointer];
            mouse.at = windowToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y), w, h);
            mouse.used = true;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                anyDown_ = true;
                mouse.held = true;
                if (ui) ui->focus().clear();  // the pointer is in use: no keyboard ring
                if (ui) ui->pointerDown(eng::kMousePointer, mouse.at);
            } else if (mouse.held) {
                // Only a press still held is completed. After letGo() has dropped it, the button's
                // release does nothing here.
                mouse.held = false;
                if (ui) ui->pointerUp(eng::kMousePointer, mouse.at);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            // SDL's mouse made from a touch is the finger's own events over again.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Pointer& mouse = pointers_[eng::kMousePointer];
            mouse.at = windowToReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), w, h);
            mouse.used = true;
            // Movement without a held button updates the position for beforeFrame() but is not
            // sent to the UI.
            if (mouse.held && ui) ui->pointerMove(eng::kMousePointer, mouse.at);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger positions as 0..1 of the window, so they are scaled to window units
            // first: 0.5 across a width of 1280 is 640.
            const eng::Vec2 p = windowToReference(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h), w, h);
            // Every finger is a pointer of its own (1 and up, the lowest free while it is down), so one holds
            // the gas while another steers.
            int id = fingerPointer(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                anyDown_ = true;
                if (id >= 0) break;  // told twice
                // The search starts at 1 because 0 is the mouse. With fingers on 1 and 2, lifting
                // the first frees 1 for the next finger while the other keeps 2.
                for (int i = 1; i < eng::kMaxPointers && id < 0; ++i)
                    if (!pointers_[static_cast<std::size_t>(i)].held) id = i;
                if (id < 0) break;  // more fingers than pointers: the extra ones only count as a touch
                fingers_.emplace_back(e.tfinger.fingerId, id);
                // The values follow the order of Pointer's fields: at, held, used.
                pointers_[static_cast<std::size_t>(id)] = {p, true, true};
                if (ui) ui->focus().clear();
                if (ui) ui->pointerDown(id, p);
            } else if (id >= 0) {
                Pointer& f = pointers_[static_cast<std::size_t>(id)];
                f.at = p;
                if (e.type == SDL_FINGERUP) {
                    f.held = false;
                    // The pair is removed on lift because SDL may use the same finger id for a
                    // later touch, which would otherwise be taken for one told twice.
                    std::erase_if(fingers_, [&](const auto& fp) { return fp.second == id; });
                    if (ui) ui->pointerUp(id, p);
                } else if (ui) {
                    ui->pointerMove(id, p);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(e.key, app);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index; for a removed one, below, it is an
            // instance id. The two must not be mixed up.
            openController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    // erase() has invalidated the iterator, so the loop must end here.
                    break;
                }
            // All pads write to one shared set of fields. With the last pad gone no event would
            // reset them, so a held trigger would stay on.
            if (pads_.empty()) {
                padUp_ = padDown_ = padLeft_ = padRight_ = padBack_ = false;
                padSteer_ = padGas_ = padBrake_ = padTilt_ = 0;
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    padSteer_ = axis(e.caxis.value, options_.stickDeadZone);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    padTilt_ = axis(e.caxis.value, options_.stickDeadZone);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    padGas_ = trigger(e.caxis.value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    padBrake_ = trigger(e.caxis.value);
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (down) anyDown_ = true;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    padUp_ = down;
                    // The d-pad's state is recorded in either case, but the focus moves only while
                    // not driving. Without a `driving` hook isDriving() is true, and the d-pad and
                    // arrows then never move the focus.
                    if (down && !isDriving(app)) moveFocus(app, 0, -1);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    padDown_ = down;
                    if (down && !isDriving(app)) moveFocus(app, 0, 1);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    padLeft_ = down;
                    if (down && !isDriving(app)) sideways(app, -1);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    padRight_ = down;
                    if (down && !isDriving(app)) sideways(app, 1);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK:
                    padBack_ = down;
                    break;
                case SDL_CONTROLLER_BUTTON_A:
                    if (down) pressFocus(app);
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    // One lane press is kept per frame: a second before beforeFrame() replaces the
                    // first.
                    if (down) lane_ = -1;
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    if (down) lane_ = 1;
                    break;
                default:
                    // Buttons with a case above never get here, so a pad shortcut bound to one of
                    // them has no effect. A button listed with several bindings queues each of
                    // them.
                    if (down)
                        for (const auto& [button, binding] : options_.padShortcuts)
                            if (button == e.cbutton.button) shortcutPresses_.push_back(binding);
                    break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                letGo(app);
                focusLost_ = true;
            }
            break;
        // A switch away may bring both this event and the focus loss; the flag folds them into one
        // onFocusLost call if they come before the same frame.
        case SDL_APP_WILLENTERBACKGROUND:
            letGo(app);
            focusLost_ = true;
            break;
        default:
            break;
    }
}

void InputBridge::key(const SDL_KeyboardEvent& k, eng::Application& app) {
    const bool down = k.type == SDL_KEYDOWN;
    // SDL repeats the down event while a key is held. One-shot actions use `fresh`, so holding an
    // arrow moves the focus a single step.
    const bool fresh = down && k.repeat == 0;
    if (fresh) anyDown_ = true;
    const bool navigate = fresh && !isDriving(app);
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
            keys_.up = down;
            // W shares the driving state with Up but does not move the focus; the same split holds
            // for S, A and D.
            if (navigate && k.keysym.scancode == SDL_SCANCODE_UP) moveFocus(app, 0, -1);
            break;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S:
            keys_.down = down;
            if (navigate && k.keysym.scancode == SDL_SCANCODE_DOWN) moveFocus(app, 0, 1);
            break;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_A:
            keys_.left = down;
            if (navigate && k.keysym.scancode == SDL_SCANCODE_LEFT) sideways(app, -1);
            break;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_D:
            keys_.right = down;
            if (navigate && k.keysym.scancode == SDL_SCANCODE_RIGHT) sideways(app, 1);
            break;
        case SDL_SCANCODE_Q:
            keys_.tiltLeft = down;
            break;
        case SDL_SCANCODE_E:
            keys_.tiltRight = down;
            break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            if (fresh && adCloseButton) {
                if (const auto close = adCloseButton(app)) {
                    // Closing the ad is all this press does; the back key waits for the next one.
                    if (auto* ui = app.system<eng::UiSystem>()) ui->click(*close);
                    break;
                }
            }
            // Repeats of a press that closed an ad must not turn into a back key, so only a fresh
            // press sets it.
            if (down && k.repeat == 0) keys_.back = true;
            if (!down) keys_.back = false;
            break;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            keys_.shift = down;
            break;
        case SDL_SCANCODE_TAB:
            // Shift is taken from the tracked key or from the event's own modifiers, and either
            // one turns the step to -1.
            if (fresh)
                if (auto* ui = app.system<eng::UiSystem>())
                    ui->focus().cycle(app, keys_.shift || (k.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (fresh) pressFocus(app);
            break;
        case SDL_SCANCODE_SPACE:
            // Unlike Enter, Space is ignored while driving.
            if (navigate) pressFocus(app);
            break;
        case SDL_SCANCODE_Z:
        case SDL_SCANCODE_COMMA:
            if (fresh) lane_ = -1;
            break;
        case SDL_SCANCODE_X:
        case SDL_SCANCODE_PERIOD:
            if (fresh) lane_ = 1;
            break;
        default:
            // As with the pad, a key that has a case above can't also serve as a shortcut.
            if (fresh)
                for (const auto& [code, binding] : options_.shortcuts)
                    if (code == k.keysym.scancode) shortcutPresses_.push_back(binding);
            break;
    }
}

void InputBridge::sideways(eng::Application& app, int dx) {
    if (auto* ui = app.system<eng::UiSystem>()) ui->focus().sideways(app, dx, sideStep ? sideStep(app, dx) : nullptr);
}

void InputBridge::moveFocus(eng::Application& app, int dx, int dy) {
    if (auto* ui = app.system<eng::UiSystem>()) ui->focus().move(app, dx, dy);
}

// The ad comes first and ends the call, so the focused button is not pressed by the same key.
void InputBridge::pressFocus(eng::Application& app) {
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return;
    if (adCloseButton) {
        if (const auto close = adCloseButton(app)) {
            ui->click(*close);
            return;
        }
    }
    ui->focus().press(app);
}

// Without an input system it returns before touching anything, so recorded presses and a pending
// focus loss wait for a later frame.
void InputBridge::beforeFrame(eng::Application& app, double dt) {
    eng::InputSystem* in = app.system<eng::InputSystem>();
    if (in == nullptr) return;
    if (focusLost_) {
        // Cleared before the callback, so a loss noted during the call is kept for the next frame.
        focusLost_ = false;
        if (onFocusLost) onFocusLost(app);
    }
    // The player's hands: the keys (or the d-pad) and the pad's stick and triggers, as one command.
    eng::DriveCommand c;
    c.throttle = padGas_;
    c.brake = padBrake_;
    c.steer = padSteer_;
    c.up = keys_.up || padUp_;
    c.down = keys_.down || padDown_;
    c.left = keys_.left || padLeft_;
    c.right = keys_.right || padRight_;
    in->setDrive(eng::DriveSeat::Player, c);
    in->setBackKey(keys_.back || padBack_);
    // Slots never used are left out. A lifted finger's slot is still sent, which is how the input
    // system learns of its release.
    for (std::size_t i = 0; i < pointers_.size(); ++i)
        if (pointers_[i].used) in->setPointer(static_cast<int>(i), pointers_[i].at, pointers_[i].held);
    if (anyDown_) in->keyDown();
    anyDown_ = false;

    // The rumble the game asks for, sent again before the last request runs out while it lasts.
    rumbleAge_ += dt;
    const float rumble = in->rumble();
    // Each request lasts 300 ms and is renewed after 200 ms, which leaves about 100 ms for a late
    // frame. A drop to 0 differs from rumbleSent_, so it is sent once, with no duration, to stop
    // the motors.
    if (rumble != rumbleSent_ || (rumble > 0 && rumbleAge_ > 0.2)) {
        // The strength has to lie in 0..1 to fit a Uint16. The high-frequency motor gets less: 0.5
        // gives 32767 for low and 20479 for high.
        const auto low = static_cast<Uint16>(rumble * 0xFFFF), high = static_cast<Uint16>(rumble * 0x9FFF);
        for (SDL_GameController* c : pads_) SDL_GameControllerRumble(c, low, high, rumble > 0 ? 300 : 0);
        rumbleSent_ = rumble;
        rumbleAge_ = 0;
    }

    for (const std::string& binding : shortcutPresses_) eng::KeyboardFocus::pressBinding(app, binding);
    shortcutPresses_.clear();
    if (lane_ != 0) {
        eng::KeyboardFocus::pressBinding(app, lane_ < 0 ? options_.laneLeftBinding : options_.laneRightBinding);
        lane_ = 0;
    }

    // The accelerometer: the device's own, else Q/E or the right stick, eased like a hand tilting.
    float data[3];
    // A failed read falls through to the other sources for this frame.
    if (sensor_ != nullptr && SDL_SensorGetData(sensor_, data, 3) == 0) {
        // SDL gives m/s^2 with gravity pointing up the device (portrait axes); the game reads g with a phone
        // lying flat as (0, 0, -1), held in landscape with its top to the left: screen right is the
        // device's -y.
        const float g = SDL_STANDARD_GRAVITY;
        // Lying flat and face up, the sensor reads about (0, 0, 9.81), which becomes (0, 0, -1).
        accel_ = {data[1] / g, -data[0] / g, -data[2] / g};
    } else if (std::optional<float> x = deviceTilt ? deviceTilt() : std::nullopt) {
        // The clamp keeps the root's argument from going negative. A tilt of 0.6 gives z = -0.8,
        // so the vector keeps a length of 1 g.
        const float t = std::clamp(*x, -1.0f, 1.0f);
        accel_ = {t, 0, -std::sqrt(1 - t * t)};
        // Kept in step so that the emulated tilt carries on from here if the readings stop.
        tilt_ = t;
    } else {
        float target = 0;
        if (keys_.tiltLeft) target -= 1;
        if (keys_.tiltRight) target += 1;
        // The stick counts only when the keys give nothing, which includes Q and E held together.
        if (target == 0) target = padTilt_;
        target = std::clamp(target, -1.0f, 1.0f) * options_.tiltG;
        // With the defaults the tilt moves at 4 * 0.55 = 2.2 g per second, so it goes from level
        // to full in a quarter of a second. A negative dt is taken as 0, because the clamp below
        // needs -step to be no greater than step.
        const float step = static_cast<float>(std::max(dt, 0.0)) * options_.tiltPerSecond * options_.tiltG;
        tilt_ += std::clamp(target - tilt_, -step, step);
        // The max guards the root when tiltG is set above 1.
        accel_ = {tilt_, 0, -std::sqrt(std::max(0.0f, 1 - tilt_ * tilt_))};
    }
    in->setAcceleration(accel_);
}

}  // namespace sdlgl
