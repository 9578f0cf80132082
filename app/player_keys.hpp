#pragma once
// The game's keys as a desktop player presses them, without a window: what the window's input bridge makes
// of each key, fed to the engine before each frame. Scenario key steps and the human-model driver press
// keys through this, so they take the same path a person's keyboard takes:
//
//   up, down, left, right (and w, s, a, d)   the driving keys, held
//   z, x (and comma, period)                 press the shown lane button, as a pointer would, on going down
//   q, e                                     tilt the stand-in accelerometer, eased like a hand tilting
//   escape                                   the back key, while held
//   p, c                                     press the pause (or, on the pause panel, the resume) and camera
//                                            buttons (the window's shortcuts)
//   f                                        presses the failure replay's SKIP
//
// A key that goes down while it is already held is a repeat: it presses nothing again.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"

namespace hr {

enum class PlayerKey { Up, Down, Left, Right, W, A, S, D, Z, X, Comma, Period, Q, E, Escape, P, C, F, Count };

// Key names as scenarios write them ("up", "comma").
const std::vector<std::string>& playerKeyNames();
std::optional<PlayerKey> playerKeyByName(std::string_view name);

class PlayerKeys {
  public:
    void down(PlayerKey k);
    void up(PlayerKey k);
    bool held(PlayerKey k) const { return held_[index(k)]; }
    // Lets go of every key, as losing the window's focus does.
    void releaseAll();

    // Before each frame, with the frame's time: held keys, the accelerometer stand-in, and the presses of
    // the keys that went down since the last frame. Returns what each press reached, for a scenario's log.
    std::vector<std::string> beforeFrame(eng::Application& app, double dt);

  private:
    static std::size_t index(PlayerKey k) { return static_cast<std::size_t>(k); }
    std::array<bool, static_cast<std::size_t>(PlayerKey::Count)> held_{};
    std::vector<PlayerKey> fresh_;  // went down since the last frame
    bool backHeld_ = false;
    float tilt_ = 0;
    bool touchedTilt_ = false;  // leave the accelerometer alone until a tilt key is used
    // Leave the keys' inputs alone until a key is pressed here: a recorded run sets them itself.
    bool used_ = false;
};

// The first shown, pressable button with this binding whose centre is not covered, pressed as a pointer
// would (down and up at its centre, in the next input phase). Returns its path, or nullopt when none is.
std::optional<std::string> pressReachableBinding(eng::Application& app, std::string_view binding);

}  // namespace hr
