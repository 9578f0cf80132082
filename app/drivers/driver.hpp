#pragma once
// A driver: what drives the truck in place of a person's hands, called before every frame. Each one acts
// only as a player could: it writes a drive command (engine/input/drive_command.hpp) to its seat, or it
// presses the player's keys (app/player_keys: what the window's keyboard would give) and the buttons on
// the screen.
//
//   autopilot      follows the level's route from the game's state, a script's command (app/drivers/autopilot)
//   state driver   reads the game's exact state, limited as a person is, and presses the player's keys
//                  (app/drivers/state_driver)
//
// A driver that reads only the drawn frame belongs here too: it presses the player's keys through a
// PlayerKeys of its own, as the state driver does.
#include <memory>

#include "engine/engine.hpp"

namespace hr {

class Driver {
public:
    virtual ~Driver() = default;
    // Before every frame while it drives (after the window's own input, so what it holds is what counts).
    virtual void beforeFrame(eng::Application& app) = 0;
    // Lets go of everything it holds.
    virtual void release(eng::Application& app) = 0;
};

// The drivers a run can be given on the command line.
enum class DriverKind : unsigned char { None, Autopilot, State };
// A fresh driver of that kind; nullptr for None.
std::unique_ptr<Driver> makeDriver(DriverKind kind);

}  // namespace hr
