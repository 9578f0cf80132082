#include "backends/sdl_gl/bridge/input_bridge.hpp"

#include <algorithm>
#include <cmath>

#include "backends/sdl_gl/draw_list.hpp"

namespace sdlgl {

eng::Vec2 windowToReference(float x, float y, int w, int h) { return uiViewport(w, h).toReference({x, y}); }

namespace {

float axis(Sint16 v, float deadZone) {
    const float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(f) < deadZone) return 0;
    // Rescaled past the dead zone, so a light touch starts from zero instead of jumping.
    return (f - std::copysign(deadZone, f)) / (1 - deadZone);
}

float trigger(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, 0.0f, 1.0f); }

eng::Vec2 centreOf(const eng::Button& b) {
    const auto* r = b.gameObject().getComponent<eng::UiRect>();
    return r != nullptr ? r->screenRect().center() : eng::Vec2{};
}

}  // namespace

InputBridge::InputBridge(InputOptions options) : options_(std::move(options)) {}

InputBridge::~InputBridge() {
    closeControllers();
    if (sensor_ != nullptr) SDL_SensorClose(sensor_);
    if (subsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

void InputBridge::openDevices() {
    if (subsystems_) return;
    // Touches are handled as touches; SDL's mouse events made from them would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) return;
    subsystems_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            sensor_ = SDL_SensorOpen(i);
            if (sensor_ != nullptr) break;
        }
}

void InputBridge::openController(int index) {
    if (!SDL_IsGameController(index)) return;
    // A pad present at start-up is announced again by an added event: it is opened once.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    for (SDL_GameController* c : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(index)) pads_.push_back(c);
}

void InputBridge::closeControllers() {
    for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
    pads_.clear();
}

void InputBridge::letGo(eng::Application& app) {
    keys_ = {};
    padUp_ = padDown_ = padLeft_ = padRight_ = padBack_ = false;
    padSteer_ = padGas_ = padBrake_ = padTilt_ = 0;
    if (pointerHeld_) {
        // The press in progress is dropped, not completed: nothing gets pressed by leaving the window.
        if (auto* ui = app.system<eng::UiSystem>()) ui->cancelPress();
    }
    pointerHeld_ = false;
    finger_ = -1;
}

void InputBridge::handle(const SDL_Event& e, eng::Application& app, int w, int h) {
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                if (e.type == SDL_MOUSEBUTTONDOWN) anyDown_ = true;
                break;
            }
            pointer_ = windowToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y), w, h);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                anyDown_ = true;
                pointerHeld_ = true;
                focus_.reset();  // the pointer is in use: no keyboard ring
                if (ui) ui->pointerDown(pointer_);
            } else if (pointerHeld_) {
                pointerHeld_ = false;
                if (ui) ui->pointerUp(pointer_);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer_ = windowToReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), w, h);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const eng::Vec2 p = windowToReference(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h), w, h);
            const auto id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                anyDown_ = true;
                // The first finger down is the pointer; others only count as a touch (the UI follows one
                // pointer at a time).
                if (finger_ >= 0 || pointerHeld_) break;
                finger_ = id;
                pointer_ = p;
                pointerHeld_ = true;
                focus_.reset();
                if (ui) ui->pointerDown(p);
            } else if (id == finger_) {
                pointer_ = p;
                if (e.type == SDL_FINGERUP) {
                    finger_ = -1;
                    pointerHeld_ = false;
                    if (ui) ui->pointerUp(p);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(e.key, app);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            openController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    break;
                }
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
                    if (down) lane_ = -1;
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    if (down) lane_ = 1;
                    break;
                default:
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
    const bool fresh = down && k.repeat == 0;
    if (fresh) anyDown_ = true;
    const bool navigate = fresh && !isDriving(app);
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
            keys_.up = down;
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
            if (down && k.repeat == 0) keys_.back = true;
            if (!down) keys_.back = false;
            break;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            keys_.shift = down;
            break;
        case SDL_SCANCODE_TAB:
            if (fresh) cycleFocus(app, keys_.shift || (k.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (fresh) pressFocus(app);
            break;
        case SDL_SCANCODE_SPACE:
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
            if (fresh)
                for (const auto& [code, binding] : options_.shortcuts)
                    if (code == k.keysym.scancode) shortcutPresses_.push_back(binding);
            break;
    }
}

std::vector<eng::Button*> InputBridge::reachableButtons(eng::Application& app) {
    std::vector<eng::Button*> out;
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return out;
    for (eng::GameObject* o : ui->drawOrder(app)) {
        auto* b = o->getComponent<eng::Button>();
        if (b == nullptr || !b->isActiveAndEnabled() || !b->interactable) continue;
        // The same test a pointer press makes: what is drawn on top at the button's centre takes it.
        if (ui->hitTest(app, centreOf(*b)).button == b) out.push_back(b);
    }
    return out;
}

void InputBridge::cycleFocus(eng::Application& app, int step) {
    std::vector<eng::Button*> all = reachableButtons(app);
    if (all.empty()) {
        focus_.reset();
        return;
    }
    // Reading order: rows from the top, each from the left.
    std::stable_sort(all.begin(), all.end(), [](eng::Button* a, eng::Button* b) {
        const eng::Vec2 p = centreOf(*a), q = centreOf(*b);
        const int ra = static_cast<int>(std::floor(p.y / 48)), rb = static_cast<int>(std::floor(q.y / 48));
        return ra != rb ? ra < rb : p.x < q.x;
    });
    auto it = std::find(all.begin(), all.end(), focus_.get());
    long i = it == all.end() ? (step > 0 ? -1 : 0) : it - all.begin();
    const long n = static_cast<long>(all.size());
    i = ((i + step) % n + n) % n;
    focus_ = all[static_cast<std::size_t>(i)];
    focusAt_ = centreOf(*all[static_cast<std::size_t>(i)]);
}

void InputBridge::moveFocus(eng::Application& app, int dx, int dy) {
    std::vector<eng::Button*> all = reachableButtons(app);
    eng::Button* current = focus_.get();
    if (current == nullptr || std::find(all.begin(), all.end(), current) == all.end()) {
        focus_.reset();
        cycleFocus(app, 1);
        return;
    }
    const eng::Vec2 c = centreOf(*current);
    eng::Button* best = nullptr;
    float bestScore = 0;
    for (eng::Button* b : all) {
        if (b == current) continue;
        const eng::Vec2 p = centreOf(*b);
        const float along = (p.x - c.x) * static_cast<float>(dx) + (p.y - c.y) * static_cast<float>(dy);
        const float across = std::fabs((p.x - c.x) * static_cast<float>(dy) - (p.y - c.y) * static_cast<float>(dx));
        if (along <= 1) continue;
        const float score = along + 2 * across;
        if (best == nullptr || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    if (best != nullptr) {
        focus_ = best;
        focusAt_ = centreOf(*best);
    }
}

void InputBridge::sideways(eng::Application& app, int dx) {
    if (sideStep) {
        if (eng::Button* b = sideStep(app, dx)) {
            const std::vector<eng::Button*> all = reachableButtons(app);
            if (std::find(all.begin(), all.end(), b) != all.end()) {
                if (auto* ui = app.system<eng::UiSystem>()) ui->click(centreOf(*b));
                return;
            }
        }
    }
    moveFocus(app, dx, 0);
}

void InputBridge::settleFocus(eng::Application& app) {
    eng::Button* f = focus_.get();
    if (f == nullptr) return;
    const std::vector<eng::Button*> all = reachableButtons(app);
    if (std::find(all.begin(), all.end(), f) != all.end()) {
        focusAt_ = centreOf(*f);
        return;
    }
    if (f->isActiveAndEnabled() && f->interactable) {
        // Still there, but a panel came up over it: the ring goes, and the next key shows it on that
        // panel (so Enter on a prompt that just opened presses nothing by itself).
        focus_.reset();
        return;
    }
    // It went (its panel closed, or another took its place): the nearest button that can be pressed now
    // takes the focus, as the next truck's select button takes the last one's.
    eng::Button* best = nullptr;
    float bestDistance = 0;
    for (eng::Button* b : all) {
        const eng::Vec2 p = centreOf(*b);
        const float d = (p.x - focusAt_.x) * (p.x - focusAt_.x) + (p.y - focusAt_.y) * (p.y - focusAt_.y);
        if (best == nullptr || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    focus_.reset();
    if (best != nullptr) {
        focus_ = best;
        focusAt_ = centreOf(*best);
    }
}

void InputBridge::pressFocus(eng::Application& app) {
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return;
    if (adCloseButton) {
        if (const auto close = adCloseButton(app)) {
            ui->click(*close);
            return;
        }
    }
    eng::Button* b = focus_.get();
    const std::vector<eng::Button*> all = reachableButtons(app);
    if (b == nullptr || std::find(all.begin(), all.end(), b) == all.end()) {
        // Nothing picked (or it went): the first press shows where the focus is instead of pressing.
        focus_.reset();
        cycleFocus(app, 1);
        return;
    }
    ui->click(centreOf(*b));
}

bool InputBridge::pressBinding(eng::Application& app, const std::string& binding) {
    if (binding.empty()) return false;
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return false;
    for (eng::Button* b : reachableButtons(app))
        if (b->binding == binding) {
            ui->click(centreOf(*b));
            return true;
        }
    return false;
}

void InputBridge::beforeFrame(eng::Application& app, double dt) {
    eng::InputSystem* in = app.system<eng::InputSystem>();
    if (in == nullptr) return;
    if (focusLost_) {
        focusLost_ = false;
        if (onFocusLost) onFocusLost(app);
    }
    settleFocus(app);

    eng::InputSystem::DriveKeys k;
    k.up = keys_.up || padUp_;
    k.down = keys_.down || padDown_;
    k.left = keys_.left || padLeft_;
    k.right = keys_.right || padRight_;
    in->setDriveKeys(k);
    in->setGamepad({padGas_, padSteer_, padBrake_});
    in->setBackKey(keys_.back || padBack_);
    in->setPointer(pointer_);
    in->setPointerHeld(pointerHeld_);
    if (anyDown_) in->keyDown();
    anyDown_ = false;

    // The rumble the game asks for, sent again before the last request runs out while it lasts.
    rumbleAge_ += dt;
    const float rumble = in->rumble();
    if (rumble != rumbleSent_ || (rumble > 0 && rumbleAge_ > 0.2)) {
        const auto low = static_cast<Uint16>(rumble * 0xFFFF), high = static_cast<Uint16>(rumble * 0x9FFF);
        for (SDL_GameController* c : pads_) SDL_GameControllerRumble(c, low, high, rumble > 0 ? 300 : 0);
        rumbleSent_ = rumble;
        rumbleAge_ = 0;
    }

    for (const std::string& binding : shortcutPresses_) pressBinding(app, binding);
    shortcutPresses_.clear();
    if (lane_ != 0) {
        in->setLaneKey(lane_);
        pressBinding(app, lane_ < 0 ? options_.laneLeftBinding : options_.laneRightBinding);
        lane_ = 0;
    }

    // The accelerometer: the device's own, else Q/E or the right stick, eased like a hand tilting.
    float data[3];
    if (sensor_ != nullptr && SDL_SensorGetData(sensor_, data, 3) == 0) {
        // SDL gives m/s^2 with gravity pointing up the device (portrait axes); the game reads g with a phone
        // lying flat as (0, 0, -1), held in landscape with its top to the left: screen right is the
        // device's -y.
        const float g = SDL_STANDARD_GRAVITY;
        accel_ = {data[1] / g, -data[0] / g, -data[2] / g};
    } else if (std::optional<float> x = deviceTilt ? deviceTilt() : std::nullopt) {
        const float t = std::clamp(*x, -1.0f, 1.0f);
        accel_ = {t, 0, -std::sqrt(1 - t * t)};
        tilt_ = t;
    } else {
        float target = 0;
        if (keys_.tiltLeft) target -= 1;
        if (keys_.tiltRight) target += 1;
        if (target == 0) target = padTilt_;
        target = std::clamp(target, -1.0f, 1.0f) * options_.tiltG;
        const float step = static_cast<float>(std::max(dt, 0.0)) * options_.tiltPerSecond * options_.tiltG;
        tilt_ += std::clamp(target - tilt_, -step, step);
        accel_ = {tilt_, 0, -std::sqrt(std::max(0.0f, 1 - tilt_ * tilt_))};
    }
    in->setAcceleration(accel_);
}

}  // namespace sdlgl
