#include "app/player_keys.hpp"

#include <algorithm>
#include <cmath>

#include "app/scenario/ui_paths.hpp"

namespace hr {

namespace {

// As the window's input bridge has them (backends/sdl_gl/bridge/input_bridge.hpp, InputOptions).
constexpr float kTiltG = 0.55f;
constexpr float kTiltPerSecond = 4.0f;
constexpr std::string_view kLaneLeft = "ChangeLane.LeftBtn", kLaneRight = "ChangeLane.RightBtn";
// P resumes on the pause panel as it paused: the first of its buttons that is there to press.
constexpr std::string_view kPause = "GamePlay.Pause", kResume = "GamePlay.Resume", kCamera = "CamChange.ChangeCam";
constexpr std::string_view kSkip = "FailureReplay.Skip";

}  // namespace

const std::vector<std::string>& playerKeyNames() {
    static const std::vector<std::string> names{"up", "down", "left", "right", "w",     "a",      "s", "d", "z",
                                                "x",  "comma", "period", "q", "e", "escape", "p", "c", "f"};
    return names;
}

std::optional<PlayerKey> playerKeyByName(std::string_view name) {
    const auto& names = playerKeyNames();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return static_cast<PlayerKey>(it - names.begin());
}

void PlayerKeys::down(PlayerKey k) {
    used_ = true;
    if (held_[index(k)]) return;  // a repeat
    held_[index(k)] = true;
    fresh_.push_back(k);
}

// The key stays in fresh_, so a lane key tapped and let go between two frames still presses its
// button.
void PlayerKeys::up(PlayerKey k) { held_[index(k)] = false; }

// Drops the presses not yet delivered too, which up() does not. used_ stays set, so the next
// beforeFrame() writes the released state to the engine.
void PlayerKeys::releaseAll() {
    held_.fill(false);
    fresh_.clear();
}

std::optional<std::string> pressReachableBinding(eng::Application& app, std::string_view binding) {
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return std::nullopt;
    for (eng::GameObject* o : ui->drawOrder(app)) {
        auto* b = o->getComponent<eng::Button>();
        if (b == nullptr || b->binding != binding || !b->isActiveAndEnabled() || !b->interactable) continue;
        const eng::Vec2 c = o->getComponent<eng::UiRect>()->screenRect().center();
        // A button under a panel is passed over and the search goes on, as another button may
        // carry the same binding.
        if (ui->hitTest(app, c).button != b) continue;
        ui->click(c);
        return scenario::snapshotPath(app, *o);
    }
    return std::nullopt;
}

std::vector<std::string> PlayerKeys::beforeFrame(eng::Application& app, double dt) {
    std::vector<std::string> notes;
    eng::InputSystem* in = app.system<eng::InputSystem>();
    if (in == nullptr || !used_) return notes;
    auto h = [&](PlayerKey a, PlayerKey b) { return held(a) || held(b); };
    // The keys of the player's command; a gamepad's part of it stays as the window left it.
    eng::DriveCommand c = in->drive(eng::DriveSeat::Player);
    c.up = h(PlayerKey::Up, PlayerKey::W);
    c.down = h(PlayerKey::Down, PlayerKey::S);
    c.left = h(PlayerKey::Left, PlayerKey::A);
    c.right = h(PlayerKey::Right, PlayerKey::D);
    in->setDrive(eng::DriveSeat::Player, c);
    // Only a change of Escape is written, so a scenario's `back N` holds the back key undisturbed.
    if (held(PlayerKey::Escape) != backHeld_) {
        backHeld_ = held(PlayerKey::Escape);
        in->setBackKey(backHeld_);
    }

    for (PlayerKey f : fresh_) {
        in->keyDown();
        std::string_view binding, otherwise;
        switch (f) {
            case PlayerKey::Z:
            case PlayerKey::Comma:
                binding = kLaneLeft;
                break;
            case PlayerKey::X:
            case PlayerKey::Period:
                binding = kLaneRight;
                break;
            case PlayerKey::P:
                binding = kPause;
                otherwise = kResume;
                break;
            case PlayerKey::C:
                binding = kCamera;
                break;
            case PlayerKey::F:
                binding = kSkip;
                break;
            default:
                break;
        }
        if (binding.empty()) continue;
        const std::string name = playerKeyNames()[index(f)];
        std::optional<std::string> path = pressReachableBinding(app, binding);
        if (!path && !otherwise.empty()) path = pressReachableBinding(app, otherwise);
        if (path)
            notes.push_back("key " + name + " presses " + *path);
        else
            notes.push_back("key " + name + " presses nothing (no " + std::string(binding) +
                            (otherwise.empty() ? "" : " or " + std::string(otherwise)) + " button is shown)");
    }
    fresh_.clear();

    // The accelerometer's stand-in, as the window has it where the device has none.
    float target = 0;
    if (held(PlayerKey::Q)) target -= 1;
    if (held(PlayerKey::E)) target += 1;
    if (target != 0) touchedTilt_ = true;
    if (touchedTilt_) {
        target *= kTiltG;
        const float step = static_cast<float>(std::max(dt, 0.0)) * kTiltPerSecond * kTiltG;
        tilt_ += std::clamp(target - tilt_, -step, step);
        in->setAcceleration({tilt_, 0, -std::sqrt(std::max(0.0f, 1 - tilt_ * tilt_))});
        // Back at rest: a scenario's `tilt` step may hold the accelerometer again.
        if (tilt_ == 0 && target == 0) touchedTilt_ = false;
    }
    return notes;
}

}  // namespace hr
